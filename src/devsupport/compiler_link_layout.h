#pragma once
// The two shared blocks through which the script compiler hands its files to the
// engine at start-up, as both sides see them. Numbers are u32 little-endian.
//
// Control block, 512 bytes, made and zeroed by the engine:
//   0    u32  compiler: 1 = compilation finished, the fields below are final
//   4    u32  engine: 1 = the file block has been made
//   8    u32  reserved
//   12   u8   compiler: result, 1 = success
//   16   u32  compiler: number of files in the file block
//   20   u32  compiler: size of the file block in bytes (0 counts as 16)
//   128  u32  engine: format version, 466
//   132  260  engine: the game folder (UTF-8 host path, ending in '/', zero-terminated);
//             the compiler may replace it with the folder the game is to run in
//             (the game folder or a folder inside it)
//
// File block, of the size the compiler asked for, made and zeroed by the engine and
// filled by the compiler: the files back to back, each
//   u32 N, N bytes of name with its terminating zero (a relative Shift-JIS path such
//   as "tmbin\tmc.tbn"), u32 S, S bytes of contents.
//
// Each run gives the blocks names of their own: the base names below followed by
// the same suffix, which the compiler finds in its environment.

#include <cstdint>

namespace tamsel {

constexpr const char* kLinkControlBaseName = "/TAMSELCompilerFileMapObject";
constexpr const char* kLinkFileBlockBaseName = "/TAMSELCompilerFileMapObject2";
// Environment variable of the compiler's process: the suffix of both names.
constexpr const char* kLinkSuffixVariable = "TAMSEL_COMPILER_LINK";

constexpr uint32_t kLinkControlSize = 512;
constexpr uint32_t kLinkFinishedOffset = 0;
constexpr uint32_t kLinkFileBlockReadyOffset = 4;
constexpr uint32_t kLinkResultOffset = 12;
constexpr uint32_t kLinkFileCountOffset = 16;
constexpr uint32_t kLinkFileBlockSizeOffset = 20;
constexpr uint32_t kLinkVersionOffset = 128;
constexpr uint32_t kLinkFolderOffset = 132;
constexpr uint32_t kLinkFolderSize = 260;

constexpr uint32_t kLinkVersion = 466;
constexpr uint32_t kLinkEmptyFileBlockSize = 16;
// Larger file blocks are refused: no game's compiled files come near it, and a
// wrong number must not make the engine copy gigabytes.
constexpr uint32_t kLinkMaxFileBlockSize = 1u << 30;

// The compiler's program inside the game folder, and its one argument.
constexpr const char* kCompilerProgramName = "system\\VUVor\\VUVor";
constexpr const char* kCompilerWindowsProgramName = "system\\VUVor\\VUVor.exe";
constexpr const char* kCompilerArgument = "tm";

}  // namespace tamsel
