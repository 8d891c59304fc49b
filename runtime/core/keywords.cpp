// Statement keywords, system variables, built-in defines and macros, and
// the SETMAX words.
#include "runtime/core/tables.h"

#include <strings.h>

// The extra slot holds a closing nullptr, so a scan can stop there without knowing the count. The
// spelling "Gobal" has to match the text that the "Global" define below expands to; changing one
// alone would break that link.
const char* const keywords[kKeywordCount + 1] = {
    "Print", "If", "EndIf", "Rem", "For", "Next", "Goto", "Gosub", "Return", "Pop",
    "Else", "Do", "Loop", "End", "Stop", "OnErrorGoto", "OnErrorGosub",
    "OnErrorContinue", "Input", "Define", "Include", "Restore", "Data", "Read",
    "Clear", "OnBreakGoto", "OnBreakGosub", "Run", "Dim", "Repeat", "Until",
    "DefFn", "Gobal", "Procedure", "EndProc", "PopProc", "PopFor", "PopLoop",
    "PopRepeat", "Switch", "EndSwitch", "Case", "EndCase", "PopCase",
    "DefaultCase", "Polygon", "Lprint", "Polyline", "Struct", "GlobalStruct", "Cadd",
    nullptr,
};

// "Param" stands here three times and only the second field (0, 2, 1) tells the entries apart, so
// a search by name alone stops at the first.
const SysVariable sysvariables[kSysVariableCount] = {
    {"Err_No", 0}, {"Err_Ln", 0}, {"MaxBank", 0}, {"PcodeBase", 0},
    {"Var_Base", 0}, {"Param", 0}, {"Param", 2}, {"Param", 1},
};

// Values are replacement text, not numbers: "Svga" ends in an operator, so `Svga 3` reads as 9+3.
// The r_ values must stay equal to the register numbers of SetReg and ReadReg, and the F_ values
// to the channel modes of Open, where 1 creates or truncates the file.
const SysDefine sysdefines[kSysDefineCount] = {
    {"On", "1"}, {"Off", "0"}, {"Flash", "128"}, {"Version", "191"}, {"Mod", "~"},
    {"F_Read", "0"}, {"F_Write", "1"}, {"F_Append", "2"},
    {"r_AL", "0"}, {"r_CL", "1"}, {"r_DL", "2"}, {"r_BL", "3"},
    {"r_AH", "4"}, {"r_CH", "5"}, {"r_DH", "6"}, {"r_BH", "7"},
    {"r_AX", "8"}, {"r_CX", "9"}, {"r_DX", "10"}, {"r_BX", "11"},
    {"r_SP", "12"}, {"r_BP", "13"}, {"r_SI", "14"}, {"r_DI", "15"},
    {"r_EAX", "16"}, {"r_ECX", "17"}, {"r_EDX", "18"}, {"r_EBX", "19"},
    {"r_ESP", "20"}, {"r_EBP", "21"}, {"r_ESI", "22"}, {"r_EDI", "23"},
    {"r_ES", "24"}, {"r_CS", "25"}, {"r_SS", "26"}, {"r_DS", "27"},
    {"r_FS", "28"}, {"r_GS", "29"},
    {"Pi", "3.141592"}, {"Float", "\xEE"}, {"Int", "\xF7"},
    {"Global", "Gobal"}, {"Pen", "Ink"},
    {"A_Anim", "0"}, {"A_MoveWall", "1"}, {"A_MoveFloor", "2"}, {"A_ObjectTurn", "3"},
    {"A_ObjectMove", "4"}, {"A_ObjectAnim", "5"}, {"A_ObjectSeek", "6"},
    {"A_ObjectWatch", "7"},
    {"A_Once", "0"}, {"A_Return", "1"}, {"A_Loop", "2"}, {"A_Repeat", "3"},
    {"Svga", "9+"}, {"Compiled", "0"}, {"QelWin", "0"},
};

// A row's position is what `find_setmax_word` returns, so reordering rows changes its results.
const SetMaxWord setmax_words[kSetMaxCount] = {
    {"SETMAXSAM", "total_sam", 64},        {"SETMAXMOD", "total_mod", 24},
    {"SETMAXSPRITE", "total_sprites", 64}, {"SETMAXBANK", "max_mem_bank", 24},
    {"SETMAXANIM", "total_anim", 20},      {"SETMAXOBJECT", "total_object", 100},
};

// Compares whole words without regard to case: "setmaxbank" gives 3, while "SETMAX" alone gives
// -1. Row 0 is a valid match, so test the result against -1, not for zero.
int find_setmax_word(const char* word) {
    for (int k = 0; k < kSetMaxCount; ++k)
        if (strcasecmp(setmax_words[k].word, word) == 0) return k;
    return -1;
}

// Macros share the name and text form of the defines; both bodies are assignments that write their
// result back to A.
const SysDefine sysdeffns[kSysDefFnCount] = {
    {"Inc", "A=A+1"},
    {"Dec", "A=A-1"},
};
