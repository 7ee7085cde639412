#pragma once
// Inflating a zlib stream held whole in memory into a buffer of known size, with
// libdeflate: several times faster than zlib's inflate for data that is all there.
// Code that inflates piece by piece keeps zlib.

#include <cstddef>
#include <cstdint>

namespace tamsel {

// Inflates the zlib stream at the start of in[0, inSize) into out[0, capacity) and
// sets `produced` to the bytes it wrote; bytes after the stream's end are ignored.
// True only when the stream is whole and valid, its Adler-32 matches and it fits.
// False says nothing more: callers that must tell damage from lack of room ask zlib.
bool inflateWholeZlib(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, size_t& produced);

}  // namespace tamsel
