#pragma once
// Save data: SAVE builds blocks (one variable, one variable element or one layer
// image each) in the staging slots 1..1024 and writes every staged block into a save
// file; LOAD reads one block of a file back into a variable or a layer;
// MEMSAVECLEAR drops the staged blocks. The file format is in save/save_format.h,
// the folder and the name rules in save/save_files.h.
//
// A save file is never changed in place: the new file is written next to it under a
// temporary name, flushed to the disk and renamed over it, so a failed write (a full
// disk, a crash) leaves the old file as it was. After a failed write the staged
// blocks stay staged; after a successful one they are dropped.
//
// Messages carry the script location and stop the script:
//   100230 / 101250  the layer path's group / the layer is missing (command, path)
//   102160 / 102150  a file name of more than 32 bytes / with a folder (command, name)
//   102170  the block number is staged already (command, argument 1's name, number)
//   101000  SAVE's block number outside 1..1024 (command, argument 1's name, number, 1, 1024)
//   102140  the file cannot be written (command, name, error number, its text)
//   108030 / 108040  not a save file (or a damaged one) / another version (command, name)
//   102100  LOAD cannot open the file (command, argument 0's name, name)
//   102110  the file has no such block (command, argument 1's name)
//   108050 / 108100  a layer block into a variable / a variable block into a layer (command)
//   108110  a layer block with a record of another size (command)
//   102120  a block of another type (command, INTDEF, REALDEF or STRDEF for the variable)
//   900000  a stored type or dimension count that no variable has (command)
//   108070  more data than 40000000 bytes, or than the variable holds from the element on (command)
//   108080 / 108090  another dimension count / dimension size (command)
//   108010  no variable record (plain)
//   100010  out of memory; with the size text for layers wider than 8192
//   104030  no memory for the layer's pixels (with its text)
// Plain messages, after which the command just ends: "Compress Error." (SAVE could
// not compress a block), "Load Error." (a damaged block) and
// an out-of-memory text in the player's language (no memory for a block).

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/evaluator_state.h"

namespace tamsel {

struct Runtime;

// Names for the messages, from the command definitions.
struct SaveCommandNames {
  std::string_view command;
  std::string_view fileArgument;   // argument 0
  std::string_view blockArgument;  // argument 1
};

// The arguments of SAVE and LOAD (absent ones empty).
struct SaveArguments {
  SaveCommandNames names;
  std::optional<std::string_view> fileName;   // 0: Shift-JIS, as the script gives it
  std::optional<int64_t> block;               // 1: block number
  VariableRef variable;                       // 2: variable 0, element 0 when absent; a
                                              //    whole-variable reference stores all elements
  std::optional<std::string_view> layerPath;  // 3: a layer instead of the variable
};

// SAVE: stages the block when a block number is given, then writes every staged
// block into the file when a name is given. 0, or -1 after a message.
int saveData(Runtime& rt, const SaveArguments& arguments);

// LOAD: fills the variable or, with a layer path, replaces the layer by a new one at
// the same path, priority and kind (image or group layer), at 0, 0 with the saved
// size and pixels and the other attributes at their defaults. The layer is only
// replaced once the block has been read and checked and its pixels allocated.
// 0, or -1 after a message.
int loadData(Runtime& rt, const SaveArguments& arguments);

// MEMSAVECLEAR: drops every staged block.
void clearStagedBlocks(Runtime& rt);

}  // namespace tamsel
