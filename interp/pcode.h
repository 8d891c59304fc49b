// The p-code: one byte string of ASCII opcodes with decimal operands that the
// compiler appends to and the engine executes. This file owns the buffer, the
// operand writers and readers, and the opcode table shared by both sides.
#pragma once

#include <cstdint>

// Every opcode, with its operands (N: decimal digits ended by 'z'; D: one
// digit; S: scope digit '1' global, '0' local; T: type digit '0' int,
// '1' string, '2' real) and its effect.
enum Opcode : uint8_t {
    op_end = 0,             // end of program: stop with status 2
    op_line = 'L',          // N: current line = N, offset 0; clear accumulators, integer mode
    op_stmt = 'O',          // N: statement offset = N; clear accumulators, integer mode
    op_nop = 'z',           // nothing
    op_if_mark = 'I',       // If nesting marker; nothing
    op_join = '+',          // string joining; nothing
    op_mode = 'f',          // X: '0' integer mode, '1' fixed-point, '2' acc /= scale, '3' acc *= scale
    op_operator = 'm',      // X: pending operator = X (& * + - / ^ | ~)
    op_number = 'n',        // N ['.' N]: literal; acc = apply(pending, acc, value)
    op_fraction = '.',      // N: a stray fraction operand, read and ignored
    op_var = 'v',           // S T N: numeric variable, converted to the mode; then as 'n'
    op_strvar = 'V',        // S N: append the string variable to the string accumulator
    op_literal = '"',       // N: append string literal N to the string accumulator
    op_assign = 's',        // S N: numeric variable N = acc; accumulators cleared
    op_strassign = 'S',     // S N: string variable N takes over the string accumulator
    op_open = '(',          // push an expression frame
    op_call_open = '[',     // as '(' and also save the argument slots in the frame
    op_close = ')',         // X [Y]: '1' close bracket; '2' Y call result ('1' /scale, '2' *scale, '0')
    op_arg = 'p',           // D: arg_int[D] = acc
    op_strarg = 'P',        // D: arg_str[D] = string accumulator
    op_argcount = 'B',      // D: arg_count = D
    op_command = 'c',       // N: status = run_sysproc(N)
    op_compare = 'F',       // saved left operand = accumulators; accumulators cleared
    op_numtest = 'e',       // X Y: numeric comparison X (1 = 2 < 3 > 4 <= 5 >= 6 <>), link Y (1 Or 2 And 3 Then 0)
    op_strtest = 'E',       // X Y: string comparison ('6' <>, anything else =), link Y
    op_cond_end = 'q',      // end of an If condition; accumulators cleared
    op_else = 'w',          // Else: skip forward to the matching 'Q'
    op_branch_end = 'Q',    // end of a branch (EndIf, Else, end of a one-line If); accumulators cleared
    op_goto = 'G',          // N: jump to label N
    op_gosub = 'g',         // N: push the return position, jump to label N
    op_return = 'R',        // pop the return position (none: status 4)
    op_pop = 'r',           // drop the top return position (none: status 5)
    op_for_first = 'H',     // N: mark For N as in its first pass
    op_for_top = 'h',       // N S N: limit test of For N on its control variable
    op_for_step = 'X',      // N S N: step the control variable of For N
    op_next = 'x',          // N: jump to the loop top of For N
    op_leave = 'K',         // X N: '1' leave Repeat N; '2' top of Do N; '3' leave For N; '4' leave Do N
    op_until = 'l',         // X ...: 'l2' N save left operand; 'l3' X N string test; 'l4' X N numeric test
    op_switch = 'Z',        // X [N]: '1' '2' '3' set value; 'a' 'b' 'c' Case; 'v' Default; 'x' 'z' leave; 's' boundary
    op_handler = 'j',       // X Y [N]: X '1' error, '2' break handler; Y 'G' Goto, 'g' Gosub, 'c' continue
    op_proc = 'y',          // X ...: 'y0' N skip body; 'y3' N call; 'y1' X PopProc; 'y2' X EndProc
    op_array = 'M',         // X ...: 'M1' N Dim ... 'M9' N D combine indexes
    op_data = 'D',          // X ...: '"' N, 'n' N, '-n' N items; 'D0' 'D1' S N Read; 'Dd' N Restore
    op_input = 'J',         // X T S N: '1' file channel, '0' keyboard; read type T into variable N
    op_print = 'k',         // X Y: X 'a' channel, 'A' screen; Y 'a' select 'b' tab 'c' newline 'd' number 'i' string
    op_polygon = 'Y',       // X: '1' add point; '2' fill; '5' outline; '3' printer on; '4' printer off
    op_stop = 'o',          // X: '2' Clear; '3' Run; other: stop with status 2
};

// The buffer: `pcode_size` bytes of capacity in a block of `pcode_size` + 2.
extern uint8_t* pcode_buf;
extern int32_t pcode_len;
extern int32_t pcode_size;
// The engine's program counter, a byte index into the buffer.
extern int32_t pcode_pc;
// Current source line (marker value) and statement offset of the engine.
extern int32_t pcode_line;
extern int32_t pcode_offset;

// The fixed-point scale: 10 to the power of `fixed_decimals` (1 to 8, default 6).
extern int32_t fixed_scale;
extern int32_t fixed_decimals;
// fixed_scale = 10 to the power of fixed_decimals; returns the decimals.
int32_t set_fixed_scale();

// Create the buffer (capacity 1000) or enlarge it by 1000; 0, or 1 when out
// of memory (the buffer is then gone).
int grow_pcode();
// Append one byte; 0 or 1 (out of memory).
int emit_byte(int byte);
// Append a number in decimal followed by 'z'; 0 or 1 (out of memory).
int emit_number(uint32_t value);
// Free the buffer.
void free_pcode();

// Read the digits at `pcode_pc` up to and including the next 'z'.
int32_t read_pcode_number();
// Read fraction digits up to and including 'z' as a fixed-point fraction.
int32_t read_pcode_fraction();
// Step over 'L' and 'O' markers, taking their numbers as line and offset.
void skip_line_marks();
// Step over 'L' and 'O' markers without changing line or offset (DATA reads).
void skip_line_marks_quiet();
