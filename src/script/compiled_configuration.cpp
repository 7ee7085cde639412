/*
 * Converts the compiled configuration between its byte layout and ConfigurationFile. Reading and
 * writing walk the fields in the same order, so a field added or moved in one function must change
 * in the other too. Reserved bytes are carried through, so a file that is read and written again
 * keeps them.
 */
#include "script/compiled_configuration.h"

#include <algorithm>

#include "shared/byte_writer.h"

namespace tamsel {
namespace {

template <size_t N>
void readBytes(ByteReader& in, std::array<uint8_t, N>& out) {
  // A null result means the bytes could not be taken; out then keeps what it held.
  const uint8_t* p = in.take(N);
  if (p) std::copy(p, p + N, out.begin());
}

}  // namespace

bool readConfiguration(const uint8_t* data, size_t size, ConfigurationFile& out, std::string& problem) {
  ByteReader in(data, size);
  readBytes(in, out.header.tag);
  out.header.version = in.u32();
  readBytes(in, out.reserved8);
  out.screenWidth = in.i32();
  out.screenHeight = in.i32();
  out.visible = in.u32();
  readBytes(in, out.imageOrder);
  readBytes(in, out.reserved32);
  readBytes(in, out.soundOrder);
  out.framesOnOwnThread = in.u32();
  out.debugMode = in.u32();
  out.soundEnabled = in.u32();
  out.resizable = in.u32();
  out.windowFrame = in.u32();
  out.reserved60 = in.u32();
  const uint16_t titleLength = in.u16();
  out.title = std::string(in.bytes(titleLength));
  // One check after the last read covers them all; on false, out may be partly filled.
  if (in.failed) {
    problem = "the configuration ends before its title";
    return false;
  }
  return true;
}

std::vector<uint8_t> writeConfiguration(const ConfigurationFile& file) {
  ByteWriter out;
  out.raw(file.header.tag.data(), 4);
  out.u32(file.header.version);
  out.raw(file.reserved8.data(), file.reserved8.size());
  out.i32(file.screenWidth);
  out.i32(file.screenHeight);
  out.u32(file.visible);
  out.raw(file.imageOrder.data(), 4);
  out.raw(file.reserved32.data(), 4);
  out.raw(file.soundOrder.data(), 4);
  out.u32(file.framesOnOwnThread);
  out.u32(file.debugMode);
  out.u32(file.soundEnabled);
  out.u32(file.resizable);
  out.u32(file.windowFrame);
  out.u32(file.reserved60);
  // The length field has 16 bits, so a title of 70000 bytes is cut to 65535.
  const size_t length = std::min<size_t>(file.title.size(), 0xFFFF);
  out.u16(static_cast<uint16_t>(length));
  out.raw(file.title.data(), length);
  return std::move(out.bytes);
}

}  // namespace tamsel
