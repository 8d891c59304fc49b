// What the parts of the compiler share among themselves: the scanners over
// the line buffer and their results, the p-code emitters that turn a failed
// growth into "Out of Memory", and the expression, call and statement
// compilers that call one another.
#pragma once

#include <cstdint>

#include "interp/report.h"

struct Array;

// Return the error of a step that failed.
#define QEL_TRY(expr)                          \
    do {                                       \
        if (int qel_err_ = (expr)) return qel_err_; \
    } while (0)

// ------------------------------------------------------------------ scanners

// The line being compiled (preprocessed in place) and the position of the
// next character to compile; the scanners below read and advance them.
extern char line_buf[];
extern int32_t line_pos;

// The last word read: at most 255 characters are kept.
inline constexpr int kWordMax = 255;
extern char word_buf[kWordMax + 1];

// Result of classify_word: the keyword's or command's index, or the found
// variable's slot; the found variable's global flag and type.
extern int32_t cur_id;
extern uint8_t cur_global;
extern uint8_t cur_type;

// The fraction of the last number read: its digits as written (at most 25
// kept), whether a point was seen, and its value.
inline constexpr int kFractionMax = 25;
extern char frac_text[kFractionMax + 1];
extern bool frac_seen;
extern uint32_t frac_value;

// Code of the last comparison (1..6) or link word (1 Or, 2 And, 3 Then).
extern int cmp_code;
// The last expression stopped before the word To; the For limit ended at Step.
extern bool to_found;
extern bool step_found;

enum WordClass : int { wcKeyword = 1, wcCommand = 2, wcVariable = 3, wcNew = 4, wcProcedure = 5 };
enum CharClass : int { ccBracket = 0, ccOperator = 1, ccWord = 2, ccNumber = 3, ccEnd = 4, ccOther = 5 };

// The character at the line position (0 at the end of the line).
unsigned char peek(int ahead = 0);
bool is_blank(unsigned char c);
bool is_letter(unsigned char c);
bool is_digit(unsigned char c);
bool is_word_start(unsigned char c);
bool is_word_char(unsigned char c);
bool is_type_marker(unsigned char c);
bool is_operator(unsigned char c);
bool at_statement_end();
// Move the position over spaces and tabs.
void skip_blanks();
// Class of the character at the position, after skipping blanks.
int char_class();
// Read a decimal or hexadecimal number; its integer part (wrapping at 32 bits).
uint32_t read_number();
// Read a word into the word buffer.
void read_word();
// Type of the suffix character at the position: 1 '$', 2 '#', else 0.
uint8_t suffix_type();
// Step over a '$' or '#' suffix.
void skip_suffix();
// Read and classify a word (keyword, command, variable, new name, procedure).
int classify_word();
// The string literal after an opening double quote: literal table and p-code.
int compile_string_literal();
// The word To at the position, followed by a blank or tab (or a double
// quote when `quote` is set).
bool at_to_word(bool quote);
// The word Step at the position, followed by a blank, a tab or '-'.
bool at_step_word();
// A comparison operator (mode 1) or link word (mode 2) at the position:
// its length (0 when none) and the code in cmp_code.
int match_comparison(int mode);
// To, Step, Then, Or or And followed by a blank: 1 to 5, else 0.
int end_word();
// Append the fraction digits of the last number, as written, ended by 'z'.
int emit_fraction();
// Guess the type of the expression at the position: 1 string, 2 real, 0 integer.
int guess_type(bool stop_at_blank);

// ------------------------------------------------------------------ emitters

// Append one byte, two bytes, a number operand; 0 or ceOutOfMemory.
int put(int byte);
int put2(int a, int b);
int put_num(uint32_t n);
// Append an opcode followed by a number operand.
int put_op_num(int op, uint32_t n);
// Append the digit that encodes a small value (slot numbers, counts).
int put_digit(int value);

// --------------------------------------------------------------- compilers

// Contexts of an expression: free-standing, inside brackets or an argument
// list, inside a procedure's argument list.
inline constexpr int kCtxFree = 0;
inline constexpr int kCtxBracket = 1;
inline constexpr int kCtxProcArgs = 2;

// A numeric expression into the accumulator (mode 0 integer, 1 fixed point).
int compile_num_expr(int context, bool print, int cmp_mode, int for_mode, bool to_flag, int mode);
// A string expression into the string accumulator.
int compile_str_expr(int context, bool print, int cmp_mode, bool to_flag);
// An expression of a value type (0 integer, 1 string, 2 real) in context 0.
int compile_typed_expr(int type, int context, int cmp_mode);
// The indexes of an element of array `a` from its '(' up to and including
// ')', with the index opcodes; fixes or checks the array's dimension count.
int compile_array_indexes(Array* a);

// The call of a user procedure; `known` when the classification found it
// (found_proc), else a record is created for `name` with result `type`.
int compile_proc_call(const char* name, bool known, uint8_t type, int mode, bool statement);
// The call of the built-in command cur_id (context 9 statement, 0 numeric, 1 string).
int compile_command_call(int context, int mode);

// A keyword statement and a declaration (Int, Float, String).
int compile_keyword(int keyword);
int compile_declaration(uint8_t type);
// The keywords of data, input/output and declarations.
int compile_print(bool lprint);
int compile_input();
int compile_define(bool deffn);
int compile_include();
int compile_data();
int compile_read();
int compile_dim();
int compile_gobal();
int compile_polygon(bool outline);

// ------------------------------------------------------------- preprocessor

// Add a macro (0 plain define, 1 DefFn with parameters, 2 built-in) with its
// parameter letters; non-zero when memory runs out.
int add_macro(int kind, const char* name, const char* text, const char* params);
// Free the structure table.
void free_structures();
