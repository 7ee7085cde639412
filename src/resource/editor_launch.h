#pragma once
// The command that opens a script in the author's editor at a given line.

#include <string>
#include <vector>

namespace tamsel {

// argv for `editor` (a program name or path, possibly followed by its own options,
// as $VISUAL and $EDITOR are written) opening `path` at `line`. Known editors get
// their line option; any other gets the path alone.
std::vector<std::string> editorCommand(const std::string& editor, const std::string& path, int line);

}  // namespace tamsel
