/*
 * Hands the command line to runProgram, whose result becomes the exit code.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return tamsel::runProgram(argc, argv); }
