// Print, Print #, Lprint, Input and Input # of translated programs, one
// call per item, over the runtime's console output and input. Numbers
// print as 32-bit integers or as floats; every screen print and every
// successful read ends with a Ctrl+Break poll. The keyboard editor keeps a
// 255th character typed over the last one, and a Ctrl+Break while it waits
// ends the program at once.
#include "compiled/entry.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/core/files.h"
#include "runtime/core/printer.h"

using namespace compiled;

namespace {

// The last number keyboard or file input read, as an integer and a float.
long last_input_int = 0;
float last_input_float = 0;

// Keep a scanned number as the last numeric input.
void keep_number(const ScannedNumber& n) {
    last_input_int = scanned_int(n);
    last_input_float = scanned_float(n);
}

// Print a text on the screen, then poll Ctrl+Break.
void screen_print(const char* s) {
    print_item(PrintDest::screen, s);
    check_break();
}

// Print a text to channel `cur_file`: 12 when no channel has that number,
// 13 when it has no open file, 14 when the write fails.
void file_print(const char* s) {
    const int found = find_open_channel(cur_file);
    if (found == kOutOfRange) {
        error(found);
        check_break();
        return;
    }
    if (failed(found) || failed(print_item(PrintDest::file, s))) return;
    check_break();
}

// Send a text to the printer (71 out of paper, 72 printer error).
bool printer_print(const char* s) { return !failed(lprint_text(s)); }

// A Ctrl+Break taken while the keyboard editor waits ends the program.
void break_during_input() { prog_end2(); }

// Read a line from the keyboard with echo, clearing the numeric results first.
void keyboard_input(char* line) {
    last_input_int = 0;
    last_input_float = 0;
    keyboard_line(line, LineOverflow::overwrite_last, break_during_input);
}

// Look up channel `cur_file` for reading: 0, or the failed status after
// error() (12: no such channel, 13: not open).
int file_input_channel() {
    const int s = find_open_channel(cur_file);
    if (s != kOk) error(s);
    return s;
}

// A numeric read from channel `cur_file`; after error 13 the number is 0,
// after error 12 the previous numeric input stands.
ScannedNumber file_number(bool with_fraction, bool* ok) {
    *ok = false;
    const int s = file_input_channel();
    if (s == kFileNotOpen) {
        last_input_int = 0;
        last_input_float = 0;
    }
    if (s != kOk) return ScannedNumber{};
    *ok = true;
    return read_file_number(cur_channel->file, with_fraction, 1);
}

}  // namespace

extern "C" {

void s_print_i(long v) {
    char t[kNumberPrintSize];
    int_to_text(i32(v), t, sizeof t);
    screen_print(t);
}
void s_print_s(const char* s) { screen_print(s); }
void s_print_f(float v) {
    char t[kNumberPrintSize];
    float_to_text(v, t, sizeof t);
    screen_print(t);
}
void s_print_tab(void) {
    print_tab(PrintDest::screen);
    check_break();
}
void s_print_newline(void) {
    print_newline(PrintDest::screen);
    check_break();
}

void f_print_i(long v) {
    char t[kNumberPrintSize];
    int_to_text(i32(v), t, sizeof t);
    file_print(t);
}
void f_print_s(const char* s) { file_print(text(s)); }
void f_print_f(float v) {
    char t[kNumberPrintSize];
    float_to_text(v, t, sizeof t);
    file_print(t);
}
void f_print_tab(void) { file_print("\t"); }
void f_print_newline(void) { file_print("\n"); }

void s_lprint_i(long v) {
    char t[kNumberPrintSize];
    int_to_text(i32(v), t, sizeof t);
    if (printer_print(t)) check_break();
}
void s_lprint_s(const char* s) { printer_print(s); }
void s_lprint_f(float v) {
    char t[kNumberPrintSize];
    float_to_text(v, t, sizeof t);
    if (printer_print(t)) check_break();
}
void s_lprint_tab(void) { printer_print("\t"); }
void s_lprint_newline(void) { printer_print("\n"); }

char* s_input_str(void) {
    char line[kInputLineMax + 1];
    keyboard_input(line);
    char* result = give_str(line);
    check_break();
    return result;
}
float s_input_float(void) {
    char line[kInputLineMax + 1];
    keyboard_input(line);
    keep_number(scan_number_text(line, true, 1));
    check_break();
    return last_input_float;
}
long s_input_int(void) {
    char line[kInputLineMax + 1];
    keyboard_input(line);
    keep_number(scan_number_text(line, false, 1));
    check_break();
    return last_input_int;
}

char* f_input_str(void) {
    if (file_input_channel() != kOk) return no_str();
    char line[kInputLineMax + 1];
    const int n = read_file_line(cur_channel->file, line);
    char* result = give_bytes(line, static_cast<size_t>(n));
    check_break();
    return result;
}
float f_input_float(void) {
    bool ok;
    const ScannedNumber n = file_number(true, &ok);
    if (!ok) return last_input_float;
    keep_number(n);
    check_break();
    return last_input_float;
}
long f_input_int(void) {
    bool ok;
    const ScannedNumber n = file_number(false, &ok);
    if (!ok) return last_input_int;
    keep_number(n);
    check_break();
    return last_input_int;
}

}  // extern "C"
