// The language's shared tables: the built-in commands, statement keywords,
// system variables, built-in defines and macros, and the run-time messages.
// The interpreter's compiler and dispatchers, the translator and the compiled
// runtime all read these; nothing else defines a command or a message.
#pragma once

#include <cstdint>

#include "runtime/core/commands.h"

// One built-in command. Its number is its index in `sysprocs`.
struct SysProc {
    const char* name;       // as programs write it, mixed case
    const char* signature;  // '0' int, '1' string, '2' real, '+' may end here, '-' To or ','
    int32_t kind;           // result kind: 9 none (a statement), 0 int, 1 string, 2 real
};

inline constexpr int kResultNone = 9;
inline constexpr int kResultInt = 0;
inline constexpr int kResultString = 1;
inline constexpr int kResultReal = 2;

// 429 commands and a final all-zero record.
extern const SysProc sysprocs[kSysprocCount + 1];

// Statement keywords; a keyword's number is its index.
inline constexpr int kKeywordCount = 51;
extern const char* const keywords[kKeywordCount + 1];

enum Keyword : int {
    kwPrint, kwIf, kwEndIf, kwRem, kwFor, kwNext, kwGoto, kwGosub, kwReturn, kwPop,
    kwElse, kwDo, kwLoop, kwEnd, kwStop, kwOnErrorGoto, kwOnErrorGosub,
    kwOnErrorContinue, kwInput, kwDefine, kwInclude, kwRestore, kwData, kwRead,
    kwClear, kwOnBreakGoto, kwOnBreakGosub, kwRun, kwDim, kwRepeat, kwUntil,
    kwDefFn, kwGobal, kwProcedure, kwEndProc, kwPopProc, kwPopFor, kwPopLoop,
    kwPopRepeat, kwSwitch, kwEndSwitch, kwCase, kwEndCase, kwPopCase,
    kwDefaultCase, kwPolygon, kwLprint, kwPolyline, kwStruct, kwGlobalStruct, kwCadd,
};

// System variables, registered as global variables in this order.
struct SysVariable {
    const char* name;
    int32_t type;  // 0 integer, 1 string, 2 real
};
inline constexpr int kSysVariableCount = 8;
extern const SysVariable sysvariables[kSysVariableCount];

// Built-in plain defines, registered in this order at the start of a compile.
struct SysDefine {
    const char* name;
    const char* text;
};
inline constexpr int kSysDefineCount = 58;
extern const SysDefine sysdefines[kSysDefineCount];

// The type markers that the defines Float and Int expand to.
inline constexpr char kRealMarker = static_cast<char>(0xEE);
inline constexpr char kIntMarker = static_cast<char>(0xF7);

// Built-in macros, each with the single parameter A.
inline constexpr int kSysDefFnCount = 2;
extern const SysDefine sysdeffns[kSysDefFnCount];

// The SETMAX words, each with the limit it sets: the name of that limit in
// the settings block of a translated program and its default. Listed in the
// order of the settings block.
struct SetMaxWord {
    const char* word;
    const char* setting;
    int32_t default_value;
};
enum SetMaxIndex : int { kSetMaxSam, kSetMaxMod, kSetMaxSprite, kSetMaxBank, kSetMaxAnim, kSetMaxObject };
inline constexpr int kSetMaxCount = 6;
extern const SetMaxWord setmax_words[kSetMaxCount];
// The index of a SETMAX word (letter case ignored), or -1.
int find_setmax_word(const char* word);

// Run-time messages: message n is entry n-1; a null pointer ends the table.
inline constexpr int kErrorTextCount = 91;
extern const char* const error_text[kErrorTextCount + 1];

// The compiled runtime's messages: the interpreter's first 82, message 62
// spelt "Element Must be > 0".
inline constexpr int kCompiledErrorTextCount = 82;
extern const char* const compiled_error_text[kCompiledErrorTextCount + 1];

// Number of the command with this name (letter case ignored) whose result
// kind is `kind` or 9, as the compiler finds it; -1 when there is none.
int find_sysproc(const char* name, int kind);
