#pragma once
// Handlers of the file commands:
//   FILEOP (15)   in this order: 14, 15 load file 0 into memory cache group value - 1;
//                 10 export that layer to file 0 (11 BMP, 13 JPEG, else PNG; 9 the
//                 level or quality); 3 create folder 2; 4 copy file 0 to 1; 5 delete
//                 save file 0 (".sd" added) and the empty folder 2; 6 open file 0
//                 with its program (8 its parameters); 7 the same, waiting until it
//                 ends
//   FILEGET (16)  the last of 0 folder, 1 game file, 2 image, 3 sound names what is
//                 asked; 4 existence, 5 size of a game file on disk, 6 the program
//                 that opens it; the answer goes to 7's variable
//
// Paths come from game scripts: they may reach only the game folder and the save
// folder. An absolute path, a drive letter or a ".." is refused with 101390 and
// the operation is skipped. Only save files (".sd") inside the save folder can be
// deleted. Opening and running programs is what the command is for: a URL or a
// file of the game folder is handed to the desktop's opener, an executable file of
// the game folder is started with the parameters as its arguments; no shell ever
// sees them.
// Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

int commandFileOp(Runtime& rt);
int commandFileGet(Runtime& rt);

}  // namespace tamsel
