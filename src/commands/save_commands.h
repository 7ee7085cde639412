#pragma once
// The save commands: SAVE builds blocks of save files and writes them, LOAD reads
// one block back, MEMSAVECLEAR drops the blocks built but not written
// (save/save_data.h has the rules and the messages).
//
//   SAVE (69)          0 file name; 1 block number to build (1..1024); 2 the
//                      variable: `&name` stores the whole variable, an element
//                      reference that element; 3 path of a layer to store instead
//   LOAD (40)          0 file name; 1 block number; 2 the variable to fill, by the
//                      same rules; 3 path of a layer to replace instead
//   MEMSAVECLEAR (70)  no arguments
//
// A fatal message stops the script; after a plain one ("Load Error." and the like)
// the command has done nothing and the script goes on.

namespace tamsel {

struct Runtime;

int commandSave(Runtime& rt);
int commandLoad(Runtime& rt);
int commandMemSaveClear(Runtime& rt);

}  // namespace tamsel
