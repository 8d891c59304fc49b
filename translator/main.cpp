// Entry of qel2c: translates a Qel Basic source file into a C file for the
// compiled runtime and writes the build script MAKEIT.BAT.
#include <cstdio>

#include "translator/qel2c.h"

// Runs the translator on the command line.
int main(int argc, char** argv) { return qel2c::run(argc, argv, stdout); }
