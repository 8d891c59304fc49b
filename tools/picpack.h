// picpack: build an object texture library NAME.qtt for the Td engine (or,
// with the library switch off, a picture pack NAME.qt) from an object
// definition NAME.tex and the picture files NAME.pic it names, printing
// the definition as it goes.
#pragma once

#include <cstdio>
#include <string>

// The settings fixed when the program is built.
struct PicpackSettings {
    std::string picture_folder;  // in front of every picture name ("" the current directory)
    bool library = true;         // NAME.qtt with the library header, else NAME.qt
    bool listing = true;         // print the cells, actions, names, mirrors and pictures
};

// The program's settings: its built-in ones, with the picture folder taken
// from QEL_PICDIR when that is set.
PicpackSettings picpack_settings();

// Pack the object `name` (without extension) as the settings say, writing
// the console text to `out`; the exit status: 0, 1 when the definition
// does not open or is damaged or a picture is missing or damaged (the
// library is still written without it), -1 when the output cannot be
// created or written.
int picpack(const std::string& name, const PicpackSettings& settings, FILE* out);
