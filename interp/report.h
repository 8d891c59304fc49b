// The interpreter's reports: compile errors, blocks left open and the end of
// a run, all on standard output.
#pragma once

#include <cstdint>

#include "runtime/td/latch.h"

enum ReportKind : int {
    kReportCompile = 0,    // a compile error
    kReportRun = 1,        // the end of a run
    kReportOpenBlock = 2,  // a block left open at the end of compilation
};

// Compile error texts 1..44 (entry n-1), and open-block texts 1..8.
inline constexpr int kCompileErrorCount = 44;
extern const char* const compile_error_text[kCompileErrorCount];
inline constexpr int kOpenBlockCount = 8;
extern const char* const open_block_text[kOpenBlockCount];

// Compile error codes by name, for the compiler's return values.
enum CompileError : int {
    ceNone = 0, ceSyntax = 1, ceOutOfMemory = 2, ceMissingBracket = 3, ceTypeMismatch = 4,
    ceNoValue = 5, ceTooManyParams = 6, ceMissingParam = 7, ceLabelUsed = 8, ceLineTooLong = 9,
    ceEndifWithoutIf = 10, ceElseWithoutIf = 11, ceNextWithoutFor = 12, ceDoWithoutLoop = 13,
    ceLoopWithoutDo = 14, ceSetSysVar = 15, ceCannotOpenFile = 16, ceInvalidFileName = 17,
    ceNumberRequired = 18, ceUntilWithoutRepeat = 19, ceFnMissingParam = 20,
    ceFnTooManyParams = 21, ceFnParamsAtoH = 22, ceTooManyDims = 23, ceVariableUsed = 24,
    ceNotInProc = 25, ceInProc = 26, ceParamMismatch = 27, ceProcDefined = 28,
    ceProcNoValue = 29, cePopForNotInFor = 30, cePopLoopNotInDo = 31,
    cePopRepeatNotInRepeat = 32, ceTooManyDims2 = 33, ceDimCountMismatch = 34,
    ceNotInSwitch = 35, ceOutOfCase = 36, cePolygonCoords = 37, ceLabelInUse = 38,
    ceLprintToFile = 39, ceNotStructElement = 40, ceStructMissingElement = 41,
    ceStructNotArray = 42, ceArrayStructBracket = 43, ceStructNotDefined = 44,
};

// Open-block kinds, in the order the driver checks them.
enum OpenBlock : int {
    obIf = 1, obFor = 2, obLabel = 3, obDo = 4, obRepeat = 5,
    obUndefinedProc = 6, obProcWithoutEnd = 7, obSwitch = 8,
};

// Print one report. `line` is the marker value (printed minus one); for an
// open block of kind 3 `text` is the label's name, for a compile error the
// line text; `in_include` selects the include-file form.
void report_error(int code, int kind, int32_t line, int32_t offset, int32_t pos,
                  const char* source_name, const char* text, bool in_include);

// The message of run-time status 93..100 (a latched Td error).
const char* td_error_text(int status);
