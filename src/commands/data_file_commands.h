#pragma once
// Reading comma-separated data files into text arrays, and counting their lines and
// fields (the rules are in commands/csv_text.h).
//
// Arguments (descriptor index):
//   CSVREAD (7)   0 file name; 1 line number (1-based; below 1: every line);
//                 2 the text array the fields go to, from element 0 on
//   CSVCOUNT (8)  0 file name; 1 lines switch, or the line whose fields are
//                 counted; 2 fields switch; 3 result variable
//
// CSVREAD reads the file with a line end added, so that after the fields of the
// last line it stores one more empty element: a script that reads every line finds
// an empty element after the last field, and the fields before it are exactly the
// number CSVCOUNT answers for the same file. Fields past the array's last element
// are dropped.
//
// CSVCOUNT with the fields switch counts the fields of the line given in
// argument 1 (1-based; below 1 or absent: of every line); with only argument 1 it
// answers the number of lines, that is the line ends plus 1; with neither it does
// nothing.

namespace tamsel {

struct Runtime;

int commandCsvRead(Runtime& rt);
int commandCsvCount(Runtime& rt);

}  // namespace tamsel
