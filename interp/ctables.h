// The compile-time tables: procedures, variables, arrays, labels, string
// literals, the open blocks (If, For, Do, Repeat, Switch and the case stack)
// and the parameter-name slots. The compiler creates and finds entries; the
// engine reads several of them at run time, because jump targets and run-time
// state (For direction, Repeat operand, Switch value) live in their records.
//
// Every table is a singly linked list of counted heap records, newest first.
// Names compare without regard to letter case. Ids count from 0 (procedures
// from 1) and appear as p-code operands.
#pragma once

#include <cstdint>

// Value types: the suffix none, '$', '#'.
inline constexpr uint8_t kTypeInt = 0;
inline constexpr uint8_t kTypeString = 1;
inline constexpr uint8_t kTypeReal = 2;

inline constexpr int kMaxProcParams = 8;

struct Procedure {
    uint8_t undefined;          // 1 while only called, 0 once its Procedure statement compiled
    int32_t line, offset;       // first call, then the Procedure statement
    uint8_t type;               // result type
    char* name;
    int32_t id;                 // from 1
    char param_types[10];       // '0' int, '1' string, '2' real; 0-terminated (at most 8)
    int32_t end_address;        // p-code position after the EndProc instruction
    int32_t body_address;       // position after the 'y0' instruction
    int32_t local_strings;      // local counts, stored by EndProc
    int32_t local_numerics;
    Procedure* link;
};

struct Variable {
    int32_t slot;
    char* name;
    uint8_t type;
    uint8_t global;             // 1 global
    int32_t scope;              // id of the declaring procedure, 0 the main program
    Variable* link;
};

struct Array {
    int32_t* ints;              // integer or real elements (type 0 or 2)
    char** texts;               // string elements (type 1)
    char* name;
    uint8_t type;
    int32_t count;              // element count, 0 until the first Dim
    int32_t id;
    int32_t size[3];            // bound + 1 of each dimension
    uint8_t dims;               // fixed by the first use
    Array* link;
};

struct Label {
    int32_t scope;              // procedure id, 0 for the main program
    int32_t id;
    int32_t address;            // p-code position
    uint8_t defined;
    char* name;
    int32_t line, offset;       // where it was created
    Label* link;
};

struct Literal {
    int32_t number;
    char* text;
    Literal* link;
};

struct IfRecord {
    int32_t line, offset;
    uint8_t one_line;           // 1 one-line If, 0 block If
    IfRecord* link;
};

struct ForRecord {
    int32_t var_slot;
    uint8_t scope_digit;        // 1 global, 0 local
    int32_t line, offset;
    int32_t exit_address;       // 0 while open
    int32_t top_address;
    int8_t state;               // run time: -1 first pass, 1 counting up, 0 counting down
    int32_t id;
    char* var_name;
    uint8_t var_type;
    ForRecord* link;
};

struct DoRecord {
    int32_t line, offset;
    int32_t id;
    int32_t top_address;
    int32_t exit_address;       // 0 while open
    DoRecord* link;
};

struct RepeatRecord {
    int32_t line, offset;
    int32_t left_value;         // run time: the saved left operand of Until
    char* left_text;            // run time
    int32_t id;
    int32_t top_address;
    int32_t exit_address;       // 0 while open
    RepeatRecord* link;
};

struct SwitchRecord {
    int32_t line, offset;
    int32_t id;
    int16_t in_case;
    int16_t type;               // 0 integer, 1 string, 2 real
    int16_t closed;
    int16_t matched;            // run time
    int32_t end_address;
    int32_t value;              // run time
    char* text;                 // run time
    SwitchRecord* link;
};

struct CaseEntry {
    int32_t switch_id;
    CaseEntry* link;
};

struct ParamName {
    char* name;
    uint8_t type;
};

// List heads and counters.
extern Procedure* procedures;
extern Procedure* current_proc;     // the procedure being defined, or none
extern int32_t current_scope;       // its id, 0 in the main program
extern Variable* variables;
extern int32_t global_string_count, global_numeric_count;
extern int32_t local_string_count, local_numeric_count;
extern Array* arrays;
extern Label* labels;
extern int32_t label_count;
extern Literal* literals;
extern IfRecord* if_stack;
extern ForRecord* for_list;
extern DoRecord* do_list;
extern RepeatRecord* repeat_list;
extern SwitchRecord* switch_list;
extern CaseEntry* case_stack;
extern ParamName param_names[10];

// The slot of Err_No among the global numerics (MaxBank, PcodeBase,
// Var_Base and the two numeric Params follow it) and the string slot of Param$.
extern int32_t sysvar_index;
extern int32_t sysvar_param_str;

// The DATA start position prepared by the compiler (-1 when the program has no Data).
extern int32_t data_start;

// Run-time lookups by id (the engine builds id-indexed arrays from these
// lists after compiling, so the fetch loop never walks a list).
Procedure* find_procedure_by_id(int32_t id);
Array* find_array_by_id(int32_t id);
ForRecord* find_for(int32_t id);
DoRecord* find_do(int32_t id);
RepeatRecord* find_repeat(int32_t id);
SwitchRecord* find_switch(int32_t id);
const char* find_literal(int32_t number);
