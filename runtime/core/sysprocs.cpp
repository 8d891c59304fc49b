// The command table and the run-time message tables, made from the command
// list and the status list, and the lookup of a command by name.
#include "runtime/core/tables.h"

#include <strings.h>

#include "runtime/core/status.h"

const SysProc sysprocs[kSysprocCount + 1] = {
#define QEL_SYSPROC_ROW(n, name, sig, kind, group, reach) {#name, sig, kind},
    QEL_COMMANDS(QEL_SYSPROC_ROW)
#undef QEL_SYSPROC_ROW
    {nullptr, nullptr, 0},
};

// Each row's number is its index: the list is in number order with no gaps.
namespace {
constexpr int32_t kListedNumbers[] = {
#define QEL_LISTED_NUMBER(n, name, sig, kind, group, reach) n,
    QEL_COMMANDS(QEL_LISTED_NUMBER)
#undef QEL_LISTED_NUMBER
};
constexpr bool numbered_in_order() {
    for (int i = 0; i < kSysprocCount; ++i)
        if (kListedNumbers[i] != i) return false;
    return sizeof kListedNumbers / sizeof kListedNumbers[0] == kSysprocCount;
}
static_assert(numbered_in_order(), "the command list must hold numbers 0 to 428 in order");
}  // namespace

#define QEL_STATUS_TEXT(n, name, text) text,
const char* const error_text[kErrorTextCount + 1] = {
    QEL_SHARED_STATUSES(QEL_STATUS_TEXT) QEL_INTERP_STATUSES(QEL_STATUS_TEXT) nullptr,
};
#undef QEL_STATUS_TEXT

// Translated programs have the messages of statuses 1 to 82 only, with
// message 62 spelt their own way.
#define QEL_COMPILED_TEXT(n, name, text) (n == kElementMustBePositive ? QEL_COMPILED_TEXT_62 : text),
const char* const compiled_error_text[kCompiledErrorTextCount + 1] = {
    QEL_SHARED_STATUSES(QEL_COMPILED_TEXT) nullptr,
};
#undef QEL_COMPILED_TEXT

int find_sysproc(const char* name, int kind) {
    for (int i = 0; i < kSysprocCount; ++i) {
        const SysProc& p = sysprocs[i];
        if ((p.kind == kind || p.kind == kResultNone) && strcasecmp(p.name, name) == 0) return i;
    }
    return -1;
}
