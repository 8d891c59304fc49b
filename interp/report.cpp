// Compile-error, open-block and end-of-run reports, and the Td error latch.
#include "interp/report.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_stdio.h"
#include "runtime/core/tables.h"
#include "runtime/td/latch.h"

// Turns numeric status codes into message text on standard output, with the place in the source
// behind each message. The report kind picks one of three layouts, and each layout bounds its code
// before using it to index a table. Codes count from 1 and tables from 0, so the order of the
// entries here must stay in step with the CompileError values.
const char* const compile_error_text[kCompileErrorCount] = {
    /*  1 */ "Syntax Error",
    /*  2 */ "Out of Memory",
    /*  3 */ "Missing Bracket",
    /*  4 */ "Type Mismatch",
    /*  5 */ "Does Not Return a Value",
    /*  6 */ "Too Many Paramaters",
    /*  7 */ "Missing Parameter",
    /*  8 */ "Label Already Used",
    /*  9 */ "Line Too Long",
    /* 10 */ "Endif Without If",
    /* 11 */ "Else Without If",
    /* 12 */ "Next without matching For",
    /* 13 */ "Do Without Loop",
    /* 14 */ "Loop Without Do",
    /* 15 */ "Cannot set system varible",
    /* 16 */ "Cannot Open File",
    /* 17 */ "Invalid FileName",
    /* 18 */ "Number Required",
    /* 19 */ "Until Without Repeat",
    /* 20 */ "Function: Missing Parameter",
    /* 21 */ "Function: Too Many Parameters",
    /* 22 */ "Function: Parameters A to H",
    /* 23 */ "Too Many Dimensions",
    /* 24 */ "Variable Already Used",
    /* 25 */ "Not In Procedure",
    /* 26 */ "In Procedure",
    /* 27 */ "Parameter Mismatch",
    /* 28 */ "Procedure Already Defined",
    /* 29 */ "Procedures Dont Return Value",
    /* 30 */ "PopFor not in For Loop",
    /* 31 */ "PopLoop not in Do Loop",
    /* 32 */ "PopRepeat not in Repeat Loop",
    /* 33 */ "Too Many Dimensions",
    /* 34 */ "Dimension Count Mismatch",
    /* 35 */ "Not in Switch",
    /* 36 */ "Out of Case",
    /* 37 */ "Polygon Missing Co-Ordinate(s)",
    /* 38 */ "Label Already in Use",
    /* 39 */ "Cannot Lprint to File",
    /* 40 */ "Element Not Part Of Struct",
    /* 41 */ "Struct Missing Element",
    /* 42 */ "Struct Not Array Type",
    /* 43 */ "Array Struct Missing (",
    /* 44 */ "Struct Not Defined",
};

// Entry 3 holds a %s, so report_error prints that message through its own format call and never
// sends this entry out as plain text.
const char* const open_block_text[kOpenBlockCount] = {
    /* 1 */ "If Without Endif",
    /* 2 */ "For Without Next",
    /* 3 */ "Label %s Not Found",
    /* 4 */ "Do Without Loop",
    /* 5 */ "Repeat Without Until",
    /* 6 */ "Undefined Procedure",
    /* 7 */ "Procedure Without EndProc",
    /* 8 */ "Switch Without EndSwitch",
};

void report_error(int code, int kind, int32_t line, int32_t offset, int32_t pos,
                  const char* source_name, const char* text, bool in_include) {
    const int32_t shown = line - 1;
    // Both pointers may be null; an empty string keeps the %s conversions below valid.
    if (!source_name) source_name = "";
    if (!text) text = "";
    if (kind == kReportOpenBlock) {
        // Code 0 would otherwise read the entry before the table, and code 9 the one past its end.
        if (code < 1 || code > kOpenBlockCount) code = 1;
        if (code == obLabel)
            dos_printf("Label %s Not Found", text);
        else
            dos_puts_stdout(open_block_text[code - 1]);
        if (in_include)
            dos_printf(".\n(In %s):(line %d:offset %d)\n", source_name, shown, offset);
        else
            dos_printf(":(line %d:offset %d)\n", shown, offset);
    } else if (kind == kReportCompile) {
        // Code 0 prints no message, yet the position and the line text still follow.
        if (code != 0) {
            if (code < 1 || code > kCompileErrorCount) code = 1;
            dos_puts_stdout(compile_error_text[code - 1]);
        }
        if (in_include)
            dos_printf(".\n(In %s):(line %d:offset %d:pos %d)\n>%s\n", source_name, shown, offset, pos, text);
        else
            dos_printf(":(line %d:offset %d:pos %d)(%s)\n>%s\n", shown, offset, pos, source_name, text);
    } else {
        dos_puts_stdout("\n");
        // Tested first, because the last branch would turn a negative code into message 1.
        if (code < 0) {
            dos_puts_stdout("Program error:Unknown Cause:SYSTEM BUG!? reportme");
        } else if (code == 2) {
            // Same entry the general branch would pick for code 2, but without the "Error: "
            // prefix.
            dos_puts_stdout(error_text[1]);
        } else if (code >= 92) {
            dos_printf("Error: %s", td_error_text(code));
        } else {
            // Status 1 (an opcode the engine does not know) and 3..91 are messages
            // of the run-time table.
            int n = code >= 1 && code <= kErrorTextCount ? code : 1;
            // Code 35 reads entry 34; code 0 or one past the table shows entry 0.
            dos_printf("Error: %s", error_text[n - 1]);
        }
        // A run report ignores pos, source_name, text and in_include.
        dos_printf(":(line %d:offset %d)\n", shown, offset);
    }
    dos_flush_stdout();
}

// Maps the status back to the latch's negative numbering: 93 becomes -1 and 100 becomes -8.
const char* td_error_text(int status) { return td_error_message(92 - status); }
