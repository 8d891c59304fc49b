// The compiler's scanners, the preprocessor's line rewriting and the records
// the compiler leaves for the engine (addresses, ids, counts, the DATA
// start), plus compiles that run out of memory at every allocation.
#include <span>

#include "interp/compiler_internal.h"
#include "runtime/core/tables.h"
#include "tests/unit/compiler_test_util.h"

using qel_test::compile_source;
using qel_test::Compiled;
using qel_test::LineCompiler;

namespace {

// Make a text the line being compiled, at position 0.
void set_line(const std::string& text) { set_compile_line(text.c_str()); }

// A line and the text the preprocessor makes of it.
struct Rewrite {
    const char* in;
    const char* out;
};

// A line the preprocessor refuses, and the error it gives.
struct Refusal {
    const char* in;
    int error;
};

// Each line preprocesses without error to its text.
void expect_rewrites(std::span<const Rewrite> rows) {
    // Rows run in order on one compiler state, so a row may use what an earlier one defined:
    // P(I).X is accepted because the Struct P row came first.
    for (const auto& r : rows) {
        set_line(r.in);
        EXPECT_EQ(preprocess_line(), 0) << r.in;
        EXPECT_STREQ(line_buf, r.out) << r.in;
    }
}

// Each line is refused with its error; with `unchanged`, it also stays as it was.
void expect_refusals(std::span<const Refusal> rows, bool unchanged) {
    for (const auto& e : rows) {
        set_line(e.in);
        EXPECT_EQ(preprocess_line(), e.error) << e.in;
        if (unchanged) {
            EXPECT_STREQ(line_buf, e.in) << "a refused line stays as it was";
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ scanners

using CompilerLexer = LineCompiler;

TEST_F(CompilerLexer, KeywordsIgnoreLetterCase) {
    for (const char* w : {"PRINT", "print", "Print"}) {
        set_line(w);
        EXPECT_EQ(classify_word(), wcKeyword) << w;
        EXPECT_EQ(cur_id, kwPrint) << w;
    }
}

// The type sign is part of a function's name: Left$ is command 19, the c19z of the p-code, while
// Left is a new word.
TEST_F(CompilerLexer, CommandsAreFoundByTheirSuffix) {
    set_line("Left$(A$,1)");
    EXPECT_EQ(classify_word(), wcCommand);
    EXPECT_EQ(cur_id, 19);
    EXPECT_EQ(peek(), '$');  // the suffix is left for the caller
    set_line("Left(A$,1)");
    EXPECT_EQ(classify_word(), wcNew);
    // A statement command matches whatever the suffix.
    set_line("Cls#");
    EXPECT_EQ(classify_word(), wcCommand);
    EXPECT_EQ(cur_id, 81);
}

// The compiled line creates what the lookups find: an integer A, a string A$ and, by a mere call,
// the procedure F. A# stays new because the type is part of a variable's identity.
TEST_F(CompilerLexer, VariablesAndProceduresAreFoundByNameAndType) {
    ASSERT_EQ(line("A = 1 : A$ = \"x\" : F[2]"), 0);
    set_line("a");
    EXPECT_EQ(classify_word(), wcVariable);
    EXPECT_EQ(cur_type, kTypeInt);
    set_line("A$");
    EXPECT_EQ(classify_word(), wcVariable);
    EXPECT_EQ(cur_type, kTypeString);
    set_line("A#");
    EXPECT_EQ(classify_word(), wcNew);
    set_line("f");
    EXPECT_EQ(classify_word(), wcProcedure);
    set_line("Err_No");
    EXPECT_EQ(classify_word(), wcVariable);
    EXPECT_EQ(cur_global, 1);
}

// The position moves past all 300 letters although 255 are kept, so the rest is not taken for a
// second word.
TEST_F(CompilerLexer, ALongWordIsReadWholeButNamedByIts255Letters) {
    std::string word(300, 'q');
    set_line(word + "=1");
    read_word();
    EXPECT_EQ(line_pos, 300);
    EXPECT_EQ(std::strlen(word_buf), 255u);
    EXPECT_EQ(peek(), '=');
}

TEST_F(CompilerLexer, Numbers) {
    const struct {
        const char* text;
        uint32_t value;
        bool fraction;
        const char* digits;
        int end;
    } rows[] = {
        {"$FF", 255, false, "", 3},     {"0xff", 255, false, "", 4},  {"255", 255, false, "", 3},
        {"0X1a+", 26, false, "", 4},    {"12x", 12, false, "", 2},    {"1.5", 1, true, "5", 3},
        {"3.050)", 3, true, "050", 5},  {"1.2.3", 1, true, "2", 3},   {"7.", 7, true, "", 2},
        {"4294967296", 0, false, "", 10},
    };
    for (const auto& r : rows) {
        set_line(r.text);
        EXPECT_EQ(read_number(), r.value) << r.text;
        EXPECT_EQ(frac_seen, r.fraction) << r.text;
        EXPECT_STREQ(frac_text, r.digits) << r.text;
        EXPECT_EQ(line_pos, r.end) << r.text;
    }
    // Only 25 fraction digits are kept.
    set_line("0." + std::string(30, '9'));
    read_number();
    EXPECT_EQ(std::strlen(frac_text), 25u);
}

// The guess leaves line_pos at 0, so the expression can still be compiled from its start. A string
// or real operand decides the type, but a function counts by its own: Len(A$) is integer. Reading
// ends at a comma or =, so A = B# is integer. The byte \xEE is what the preprocessor puts for
// Float.
TEST_F(CompilerLexer, TypeGuesses) {
    const struct {
        const char* text;
        int type;
    } rows[] = {
        {"\"x\"", kTypeString},  {"12", kTypeInt},         {"1.5", kTypeReal},      {"$FF.", kTypeReal},
        {"A$ + B$", kTypeString}, {"A + B#", kTypeReal},   {"A = B#", kTypeInt},    {"Len(A$)", kTypeInt},
        {"Chr$(65)", kTypeString}, {"X#", kTypeReal},      {"A, B$", kTypeInt},     {"-2.5", kTypeReal},
        {"(\xEE)A", kTypeReal},  {"A\xF7", kTypeInt},      {"A\xEE", kTypeReal},    {"", kTypeInt},
    };
    for (const auto& r : rows) {
        set_line(r.text);
        EXPECT_EQ(guess_type(false), r.type) << r.text;
        EXPECT_EQ(line_pos, 0) << r.text;
    }
    // The guess reads only its own expression: a condition ends at a link
    // word, a procedure's argument at the ']' that closes the call.
    const struct {
        const char* text;
        int type;
    } bounded[] = {
        {"A > 1 Then Print \"x\"", kTypeInt}, {"A > 1 Then X# = 1.5", kTypeInt},
        {"A < 1 Or B$ = \"x\"", kTypeInt},   {"A > 1 AND X# > 1", kTypeInt},
        {"X < 0.5 Then", kTypeReal},          {"AFOR B$", kTypeString},
        {"N] * 1.5", kTypeInt},               {"G[A] + 1.5", kTypeReal},
    };
    // AFOR ends in the letters of Or but is one word, so the guess goes on to B$. In G[A] + 1.5
    // the ] closes a bracket opened inside the text, so 1.5 still counts.
    for (const auto& r : bounded) {
        set_line(r.text);
        EXPECT_EQ(guess_type(false), r.type) << r.text;
    }
    set_line("A B#");
    EXPECT_EQ(guess_type(true), kTypeInt);
    EXPECT_EQ(guess_type(false), kTypeReal);
}

// match_comparison returns the matched length and leaves the code in cmp_code, both 0 if nothing
// fits. Two-sign forms count as a whole, so <= gives 4 and not the 2 of <. A link word needs a
// blank or tab behind it: Orange is no Or, and a Then that ends the text is not matched.
TEST_F(CompilerLexer, ComparisonsAndLinks) {
    const struct {
        const char* text;
        int mode, length, code;
    } rows[] = {
        {"=<", 1, 2, 4}, {"<=", 1, 2, 4}, {"=>", 1, 2, 5}, {">=", 1, 2, 5}, {"<>", 1, 2, 6},
        {"=", 1, 1, 1},  {"<", 1, 1, 2},  {">", 1, 1, 3},  {"x", 1, 0, 0},
        {"Or B", 2, 2, 1}, {"AND\tB", 2, 3, 2}, {"then P", 2, 4, 3}, {"Then", 2, 0, 0}, {"Orange", 2, 0, 0},
    };
    for (const auto& r : rows) {
        set_line(r.text);
        EXPECT_EQ(match_comparison(r.mode), r.length) << r.text;
        EXPECT_EQ(cmp_code, r.code) << r.text;
    }
    set_line("To x");
    EXPECT_TRUE(at_to_word(false));
    set_line("To\"x\"");
    EXPECT_FALSE(at_to_word(false));
    EXPECT_TRUE(at_to_word(true));
    set_line("Step-1");
    EXPECT_TRUE(at_step_word());
    set_line("Stepper");
    EXPECT_FALSE(at_step_word());
    set_line("AND x");
    EXPECT_EQ(end_word(), 5);
}

// The position must be behind the opening quote, so the texts here begin without one. A doubled
// quote becomes one, a single one ends the literal, and the end of the line closes it too without
// an error.
TEST_F(CompilerLexer, StringLiteralsJoinDoubledQuotes) {
    set_line("a\"\"b\" + 1");
    ASSERT_EQ(compile_string_literal(), 0);
    EXPECT_STREQ(find_literal(current_literal), "a\"b");
    EXPECT_EQ(peek(), ' ');
    set_line("open to the end");
    ASSERT_EQ(compile_string_literal(), 0);
    EXPECT_STREQ(find_literal(current_literal), "open to the end");
}

// -------------------------------------------------------------- preprocessor

using CompilerPreprocessor = LineCompiler;

// On becomes 1 outside a string and stays inside it, even after a doubled quote. %2 stays because
// 2 is no binary digit. DIR$ becomes SetDir where it is assigned and GetDir$ where it is read.
// Dec(Y(1)) loses its outer brackets but keeps the index. In Define and DefFn lines, On and Inc
// are names being defined and stay.
TEST_F(CompilerPreprocessor, RewritesLines) {
    const Rewrite rows[] = {
        {"Print 'A'", "Print 65"},
        {"X = %1010 + %2", "X = 10 + %2"},
        {"AutoUpdate On: Print \"On\"", "AutoUpdate 1: Print \"On\""},
        {"  ' a comment", ""},
        {"  Print 1", "  Print 1"},
        {"REM THIS IS TEXT: PRINT 1", "REM"},
        {"X = 1 : cadd lots of things", "X = 1 : cadd"},
        {"DIR$ = \"C:\\\"", "SetDir  \"C:\\\""},
        {"A$ = DIR$", "A$ = GetDir$"},
        {"A = B Mod C", "A = B ~ C"},
        {"Global G", "Gobal G"},
        {"Float X", "\xEE X"},
        {"Screen Svga 1", "Screen 9+ 1"},
        {"Inc X", "X=X+1"},
        {"Dec(Y(1))", "Y(1)=Y(1)-1"},
        {"Define On = 5", "Define On = 5"},
        {"DefFn Inc(A) = A", "DefFn Inc(A) = A"},
        {"Print \"it's\" ; 'x'", "Print \"it's\" ; 120"},
        {"Print \"a\"\"On\"", "Print \"a\"\"On\""},
    };
    expect_rewrites(rows);
}

// Arguments are split at commas outside brackets and quotes, so F(1,2) and "a,b" are the two
// arguments of MX. They replace whole words whatever the letter case: A, B and b change, AB and A_
// do not.
TEST_F(CompilerPreprocessor, MacrosWithParameters) {
    ASSERT_EQ(line("DefFn SQ(A) = A*A"), 0);
    ASSERT_EQ(line("DefFn MX(A, b) = Max(A,B) + AB + A_ + b"), 0);
    const Rewrite rows[] = {
        {"Y = SQ(B+1)", "Y = B+1*B+1"},
        {"Y = SQ (3)", "Y = 3*3"},
        {"Y = MX(F(1,2), \"a,b\")", "Y = Max(F(1,2), \"a,b\") + AB + A_ +  \"a,b\""},
        {"Y = sq(2) + SQ(3)", "Y = 2*2 + 3*3"},
    };
    expect_rewrites(rows);
    const Refusal errors[] = {
        {"Y = SQ", ceFnMissingParam},
        {"Y = MX(1)", ceFnMissingParam},
        {"Y = SQ(1", ceMissingBracket},
        {"Inc X)", ceSyntax},
        {"Y = SQ(1,2,3,4,5,6,7,8,9,10)", ceFnTooManyParams},
    };
    expect_refusals(errors, true);
}

TEST_F(CompilerPreprocessor, Structures) {
    const Rewrite rows[] = {
        {"Struct P(10) = X, N$", "Dim _P_X(10),_P_N$(10)"},
        {"P(I).X = P(2).N$", "_P_X(I) = _P_N$(2)"},
        {"GlobalStruct G = A#, B", "Gobal _G_A#,_G_B"},
        {"G.A# = 1", "_G_A# = 1"},
        // Arrays are global already: a global array structure is a plain Dim.
        {"GlobalStruct H(5) = U, V$", "Dim _H_U(5),_H_V$(5)"},
        {"Struct R = C : Print 1", ": Print 1"},
        {"Print r.c", "Print _R_C"},
    };
    expect_rewrites(rows);
    const Refusal errors[] = {
        {"Struct  = A", ceMissingParam},      {"Struct Q(1 = A", ceMissingBracket},
        {"Struct Q A", ceSyntax},             {"Struct Q = A, ", ceStructMissingElement},
        {"Struct Q = A B", ceSyntax},         {"Print P.X", ceArrayStructBracket},
        {"Print R(1).C", ceStructNotArray},   {"Print R", ceStructMissingElement},
        {"Print R.D", ceNotStructElement},    {"Print P(1:2).X", ceMissingBracket},
    };
    expect_refusals(errors, false);
}

// W repeats its argument 32 times with 31 blanks between. With 100 digits the line has 4 + 3200 +
// 31 = 3235 characters and fits; with 200 it would have 6435 and is refused.
TEST_F(CompilerPreprocessor, ALineThatGrowsPastTheBufferIsRefused) {
    ASSERT_EQ(line("DefFn W(A) = A A A A A A A A A A A A A A A A A A A A A A A A A A A A A A A A"), 0);
    const std::string arg(200, '7');
    set_line("X = W(" + arg + ")");
    EXPECT_EQ(preprocess_line(), ceLineTooLong);
    // One that fits the buffer is kept whole.
    set_line("X = W(" + std::string(100, '7') + ")");
    EXPECT_EQ(preprocess_line(), 0);
    EXPECT_EQ(std::strlen(line_buf), 4u + 32u * 101u - 1u);
    // A word longer than 254 characters is refused too.
    set_line(std::string(255, 'w'));
    EXPECT_EQ(preprocess_line(), ceLineTooLong);
}

TEST_F(CompilerPreprocessor, ALaterDefineHidesAnEarlierOne) {
    ASSERT_EQ(lines({"Define Pi = 3", "X = Pi", "Define Pi = 4", "Y = Pi"}), 0);
    EXPECT_EQ(pcode(), "L1zL2zf0n3zs00zL3zL4zf0n4zs01z");
}

// ------------------------------------------------------------------- records

using CompilerRecords = LineCompiler;

TEST_F(CompilerRecords, DataStartsAtTheFirstDataItem) {
    EXPECT_EQ(data_start, -1);
    ASSERT_EQ(lines({"A = 1", "Data 1, 2", "Data 3"}), 0);
    EXPECT_EQ(data_start, after("L2z"));
    EXPECT_EQ(pcode_buf[data_start], 'D');
}

TEST_F(CompilerRecords, ProceduresKeepTheirAddressesCountsAndTypes) {
    ASSERT_EQ(lines({"X = F#[1, \"s\"]", "Procedure F#[N, T$]", "A = N : B$ = T$", "EndProc 1.5", "Y = 2"}), 0);
    Procedure* p = find_procedure("F", kTypeReal);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(p->undefined, 0);
    EXPECT_STREQ(p->param_types, "01");
    EXPECT_EQ(p->line, 2);
    EXPECT_EQ(p->offset, 0);
    EXPECT_EQ(p->body_address, after("y01z"));
    EXPECT_EQ(p->end_address, after("y21"));
    EXPECT_EQ(p->local_numerics, 2);  // N and A
    EXPECT_EQ(p->local_strings, 2);   // T$ and B$
    EXPECT_EQ(find_procedure_by_id(1), p);
    // The main program's locals go on after the procedure: X, then Y.
    EXPECT_EQ(local_numeric_count, 2);
    EXPECT_EQ(current_scope, 0);
    EXPECT_EQ(current_proc, nullptr);
}

TEST_F(CompilerRecords, ProceduresHaveTheirOwnVariablesAndLabels) {
    ASSERT_EQ(lines({"Procedure A", "X = 1 : L:", "EndProc", "Procedure B", "X = 2 : L:", "Goto L", "EndProc",
                     "X = 3"}),
              0);
    // Three variables named X: one per procedure and one in the main program.
    int xs = 0;
    for (Variable* v = variables; v; v = v->link)
        if (std::strcmp(v->name, "X") == 0) ++xs;
    EXPECT_EQ(xs, 3);
    EXPECT_EQ(label_count, 2);
    // Goto L in procedure B finds B's own L, so neither of the two labels is left undefined.
    OpenBlockAt at;
    EXPECT_FALSE(undefined_label(&at));
}

TEST_F(CompilerRecords, StringAndNumericArraysMayShareAName) {
    ASSERT_EQ(lines({"Dim A(3), A$(4)", "A(1) = 2 : A$(1) = \"x\""}), 0);
    Array* n = find_array_by_id(0);
    Array* s = find_array_by_id(1);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(n->name, "A");
    EXPECT_EQ(n->type, kTypeInt);
    EXPECT_EQ(s->type, kTypeString);
    EXPECT_EQ(n->dims, 1);
    EXPECT_EQ(s->dims, 1);
}

// Do and Repeat emit no code, so their top addresses follow the line markers directly, while a
// For's top lies behind H0z, after the start value is stored. Exits lie behind the closing code.
TEST_F(CompilerRecords, LoopsKeepTheirTopAndExitAddresses) {
    ASSERT_EQ(lines({"For I=1 To 3", "Do", "Repeat", "Until I=1", "Loop", "Next", "Switch I", "Case 1", "EndSwitch"}),
              0);
    ForRecord* f = find_for(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->top_address, after("H0z"));
    EXPECT_EQ(f->exit_address, after("x0z"));
    EXPECT_STREQ(f->var_name, "I");
    EXPECT_EQ(f->var_slot, 0);
    EXPECT_EQ(f->scope_digit, 0);
    DoRecord* d = find_do(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->top_address, after("L2z"));
    EXPECT_EQ(d->exit_address, after("K20z"));
    RepeatRecord* r = find_repeat(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->top_address, after("L3z"));
    EXPECT_EQ(r->exit_address, after("l410z"));
    SwitchRecord* s = find_switch(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->end_address, after("L9z"));
    EXPECT_EQ(s->closed, 1);
    // The second argument comes back when no Switch has the id: 0 exists here, 5 does not.
    EXPECT_EQ(switch_end_address(0, -7), s->end_address);
    EXPECT_EQ(switch_end_address(5, -7), -7);
    EXPECT_EQ(case_stack, nullptr);
}

TEST_F(CompilerRecords, LabelsRecordTheirAddressAndFirstUse) {
    ASSERT_EQ(lines({"Goto Later", "Print 1", "Later: Print 2"}), 0);
    ASSERT_EQ(find_label("later"), 1);
    EXPECT_EQ(current_label->address, after("L3z"));
    EXPECT_EQ(current_label->line, 1);
    EXPECT_EQ(current_label->id, 0);
}

// Limit words act during compiling and leave only line markers. The last one wins, so 41 replaces
// 40; $20 is 32.
TEST_F(CompilerRecords, LimitWordsSetTheRunLimits) {
    ASSERT_EQ(lines({"SETMAXBANK 40", "SetMaxSprite $20", "SETMAXSAM 5", "SETMAXMOD 6", "SETMAXOBJECT 7",
                     "SETMAXANIM 8", "SETMAXBANK 41"}),
              0);
    EXPECT_EQ(max_mem_bank, 41);
    EXPECT_EQ(total_sprites, 32);
    EXPECT_EQ(total_sam, 5);
    EXPECT_EQ(total_mod, 6);
    EXPECT_EQ(total_object, 7);
    EXPECT_EQ(total_anim, 8);
    EXPECT_EQ(pcode(), "L1zL2zL3zL4zL5zL6zL7z");
    // The values set above are replaced so that they do not reach tests that run later in this
    // process. A limit word added above needs its line here too.
    max_mem_bank = 24;
    total_sprites = 64;
    total_sam = 64;
    total_mod = 24;
    total_object = 100;
    total_anim = 20;
}

// Comments and empty lines may stand between Switch and Case. EndCase closes the branch, so Print
// 2 is refused until DefaultCase opens another. The refused line leaves the Switch open, and
// compiling goes on.
TEST_F(CompilerRecords, OnlyCaseWordsStandBetweenSwitchAndCase) {
    EXPECT_EQ(lines({"Switch A", "' a comment", "", "Case 1", "Print 1", "EndCase"}), 0);
    EXPECT_EQ(line("Print 2"), ceOutOfCase);
    EXPECT_EQ(line("DefaultCase"), 0);
    EXPECT_EQ(line("Print 3"), 0);
    EXPECT_EQ(line("EndSwitch"), 0);
    EXPECT_EQ(line("Print 4"), 0);
    EXPECT_TRUE(in_case_ok());
}

// -------------------------------------------------- running out of memory

TEST(CompilerMemory, EveryFailedAllocationIsReportedWithoutLeaks) {
    const std::string program =
        "Gobal G\nDim A(3), S$(2)\nStruct P(2) = X\nDefFn SQ(A) = A*A\nFloat F\n"
        "For I=1 To 3 : A(I) = SQ(I) : Next\nIf G=1 Then Print \"x\" : Else Print 2\n"
        "Switch G\nCase 1\nEndSwitch\nData 1, \"d\"\nRead K, T$\nRepeat\nUntil I=3\nDo\nLoop\n"
        "P(1).X = 2\nGosub Sub\nEnd\nSub: Return\nProcedure Q[N, T$]\nEndProc N\n";
    Compiled whole = compile_source(program);
    ASSERT_EQ(whole.report, "");
    ASSERT_TRUE(whole.dumped);
    int failures = 0;
    // Each round makes a later allocation fail, starting with the first. 400 is a bound and not
    // the number of allocations: once n lies past the last one, the rounds compile normally and
    // are compared with the whole p-code.
    for (int32_t n = 1; n < 400; ++n) {
        qel_alloc_fail_after(n);
        Compiled c = compile_source(program);
        // The failure is switched off ahead of the checks because a failed ASSERT leaves the test
        // at once.
        qel_alloc_fail_after(0);
        ASSERT_EQ(c.leaked, 0) << "allocation " << n;
        if (c.report.find("Out of Memory") != std::string::npos) {
            ++failures;
            EXPECT_FALSE(c.dumped) << n;
        } else {
            // Past the last allocation the program compiles as before.
            EXPECT_EQ(c.pcode, whole.pcode) << n << "\n" << c.report;
        }
    }
    // Without this count the test could pass with no allocation failing, merely compiling the same
    // program again and again.
    EXPECT_GT(failures, 100);
}
