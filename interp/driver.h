// The interpreter's driver: reads the source (with its include files) line by
// line from a line source and hands each line to the compiler, which
// preprocesses it and compiles it into p-code; then reports the first compile
// error or open block, runs the engine once and frees every table.
#pragma once

#include <cstdint>
#include <cstdio>

class LineSource;

// A source line holds at most 254 characters; expansion by the preprocessor
// may lengthen it up to the buffer's capacity.
inline constexpr int kSourceLineMax = 254;
inline constexpr int kLineCapacity = 4096;

// Driver state.
extern char source_name[];          // name of the file being read
inline constexpr int kSourceNameMax = 4096;
extern int32_t line_counter;
extern int32_t stmt_offset;
extern bool in_include;
extern bool one_line_if_closed;
// Set only when the driver itself closed a one-line If at the start of the
// current line (an EndIf also sets the flag above, but closes a block If).
extern bool one_line_if_closed_by_driver;

// Compile-time limits (SETMAX words change them while compiling).
extern int32_t total_object;
extern int32_t total_anim;
extern int32_t total_sprites;
extern int32_t total_sam;
extern int32_t total_mod;
extern int32_t max_mem_bank;

// Program arguments and the run mode for the engine.
extern int run_mode;
extern int g_argc;
extern char** g_argv;

// How the last compile_and_run ended, for the entry's exit status.
enum class RunOutcome { NotOpened, CompileError, OpenBlock, Compiled, Ended, RunError };
extern RunOutcome last_outcome;

// Compile the lines of `source` (its main text and the include files it
// names); action 0 compile and run, 9 compile and dump the p-code, other:
// compile only. The source is open only while this runs.
void compile_and_run(LineSource& source, int action, int mode, int argc, char** argv);

// Free every compile-time table in the driver's order, then the p-code.
void free_compile_tables();

// Write the p-code buffer unchanged to "test.c".
void dump_pcode();

// Push an include file named `name` (at most 79 characters): 0, 16 when it
// cannot be opened, 2 when memory runs out.
int push_include(const char* name);
// Pop the include stack: the parent file, name, line and position come back.
void pop_include();
void free_include_stack();
