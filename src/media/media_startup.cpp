#include "media/media_startup.h"

#include "app/runtime.h"

namespace tamsel {

// No movie can play yet.
bool movieCoversScreen(const Runtime&) { return false; }
void stopMovies(Runtime&) {}

}  // namespace tamsel
