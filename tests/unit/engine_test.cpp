// The p-code engine on hand-assembled p-code: arithmetic and fixed-point
// reals, number formatting, control flow, procedures, arrays, Switch, DATA,
// handlers and the file channels. Positions written {name} in the code are
// recorded (not emitted) so records can point at them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/console_output.h"
#include "interp/ctables.h"
#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "platform/extender.h"
#include "platform/printer.h"
#include "runtime/core/alloc.h"
#include "runtime/core/files.h"
#include "runtime/runtime_stubs.h"

namespace {

struct EngineTest : testing::Test {
    std::map<std::string, int32_t> at;  // positions of {name} marks
    std::vector<Label> label_recs;
    std::vector<ForRecord> for_recs;
    std::vector<SwitchRecord> switch_recs;
    std::vector<Literal> literal_recs;
    std::vector<Procedure> proc_recs;
    std::vector<Array> array_recs;
    std::vector<RepeatRecord> repeat_recs;
    std::vector<DoRecord> do_recs;
    int32_t status = 0;
    int32_t counter_before = 0;

    void SetUp() override {
        procedures = nullptr;
        arrays = nullptr;
        labels = nullptr;
        label_count = 0;
        literals = nullptr;
        for_list = nullptr;
        do_list = nullptr;
        repeat_list = nullptr;
        switch_list = nullptr;
        // Err_No, Err_Ln, MaxBank, PcodeBase, Var_Base, Param, Param# and Param$.
        sysvar_index = 0;
        global_numeric_count = 7;
        sysvar_param_str = 0;
        global_string_count = 1;
        local_numeric_count = 8;
        local_string_count = 4;
        data_start = -1;
        printer_set_status(0x90);
        counter_before = malfreecntr;
    }

    void TearDown() override {
        for (Array& a : array_recs) {
            qfree(a.ints);
            if (a.texts) {
                for (int32_t i = 0; i < a.count + 2; ++i) qfree(a.texts[i]);
                qfree(a.texts);
            }
        }
        free_pcode();
        procedures = nullptr;
        arrays = nullptr;
        labels = nullptr;
        literals = nullptr;
        for_list = nullptr;
        do_list = nullptr;
        repeat_list = nullptr;
        switch_list = nullptr;
        EXPECT_EQ(malfreecntr, counter_before) << "the run leaked or double-freed";
    }

    // Assemble code into the p-code buffer, recording {name} positions.
    void assemble(const std::string& code) {
        free_pcode();
        at.clear();
        for (size_t i = 0; i < code.size(); ++i) {
            if (code[i] == '{') {
                size_t j = code.find('}', i);
                at[code.substr(i + 1, j - i - 1)] = pcode_len;
                i = j;
                continue;
            }
            ASSERT_EQ(emit_byte(static_cast<uint8_t>(code[i])), 0);
        }
        ASSERT_EQ(emit_byte(0), 0);
    }

    // Link the record vectors into the compile-time lists.
    void link_records() {
        auto link = [](auto& vec, auto*& head) {
            head = nullptr;
            for (auto& r : vec) {
                r.link = head;
                head = &r;
            }
        };
        link(label_recs, labels);
        label_count = static_cast<int32_t>(label_recs.size());
        link(for_recs, for_list);
        link(switch_recs, switch_list);
        link(literal_recs, literals);
        link(proc_recs, procedures);
        link(array_recs, arrays);
        link(repeat_recs, repeat_list);
        link(do_recs, do_list);
    }

    // Run the assembled p-code; what it printed.
    std::string run() {
        link_records();
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        status = run_pcode();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::string run(const std::string& code) {
        assemble(code);
        return run();
    }

    void add_label(int32_t id, const char* mark) {
        Label l{};
        l.id = id;
        l.defined = 1;
        l.address = at.at(mark);
        label_recs.push_back(l);
    }
    void add_literal(int32_t n, const char* text) {
        Literal l{};
        l.number = n;
        l.text = const_cast<char*>(text);
        literal_recs.push_back(l);
    }
    void add_for(int32_t id) {
        ForRecord f{};
        f.id = id;
        f.top_address = at.at("top" + std::to_string(id));
        f.exit_address = at.at("exit" + std::to_string(id));
        for_recs.push_back(f);
    }
    void add_proc(int32_t id, uint8_t type, const char* params, int32_t nums, int32_t strs) {
        Procedure p{};
        p.id = id;
        p.type = type;
        std::strncpy(p.param_types, params, sizeof p.param_types - 1);
        p.body_address = at.at("body" + std::to_string(id));
        p.end_address = at.at("end" + std::to_string(id));
        p.local_numerics = nums;
        p.local_strings = strs;
        proc_recs.push_back(p);
    }
    void add_array(int32_t id, uint8_t type, uint8_t dims) {
        Array a{};
        a.id = id;
        a.type = type;
        a.dims = dims;
        array_recs.push_back(a);
    }
    void add_switch(int32_t id, int16_t type) {
        SwitchRecord s{};
        s.id = id;
        s.type = type;
        s.end_address = at.at("send" + std::to_string(id));
        switch_recs.push_back(s);
    }
};

// ---- Arithmetic and printing --------------------------------------------------

TEST_F(EngineTest, OperatorsApplyFromLeftToRightAndBracketsGroup) {
    EXPECT_EQ(run("L1zf0n2zm+n3zm*n4zkAdkAcL2zf0n2zm+(n3zm*n4z)1kAdkAc"), "20\n14\n");
    EXPECT_EQ(status, 2);
}

TEST_F(EngineTest, IntegerAndRealDivision) {
    EXPECT_EQ(run("L1zf0n10zm/n4zkAdkAc"
                  "L2zf1n1zm/n3zkAdkAc"
                  "L3zf1n2zm/n3zkAdkAc"
                  "L4zf1n7zm/n2zkAdkAc"
                  "L5zf0n0zm-n7zm~n2zkAdkAc"),
              "2\n0.333333\n0.666666\n3.5\n-1\n");
}

TEST_F(EngineTest, RealLiteralsFollowTheNumberOfDecimals) {
    // 3.14159 with 2 decimals is 3.14; with 6 it prints whole.
    EXPECT_EQ(run("L1zf1n3z.14159zkAdkAcL2zf0n2zp0f0c231zL3zf1n3z.14159zkAdkAc"), "3.14159\n3.14\n");
}

TEST_F(EngineTest, DivisionByZeroEndsTheRunWithStatusNine) {
    EXPECT_EQ(run("L1zf0n7zm~n0zs00zL2zf0n1zkAdkAc"), "");
    EXPECT_EQ(status, 9);
}

TEST_F(EngineTest, AnUnknownOpcodeIsStatusOne) {
    run("L1z!");
    EXPECT_EQ(status, 1);
}

TEST_F(EngineTest, PrintSeparatorsAndTextItems) {
    add_literal(0, "ab");
    assemble("L1zf0\"0zkAif0n1zkAdkAbf0n2zkAdkAcL2zkAc");
    EXPECT_EQ(run(), "ab1       2\n\n");
}

struct OperatorCase {
    int32_t left, right;
    char op;
    bool fixed;
    int32_t result;
    bool div_zero;
};

TEST(ApplyOperator, TableOfCases) {
    fixed_decimals = 6;
    set_fixed_scale();
    const OperatorCase cases[] = {
        {7, 2, '/', false, 3, false},
        {-7, 2, '/', false, -3, false},
        {-7, 2, '~', false, -1, false},
        {7, 0, '~', false, 0, true},
        {7, 0, '/', false, 0, true},
        {INT32_MIN, -1, '/', false, INT32_MIN, false},
        {INT32_MIN, -1, '~', false, 0, false},
        {INT32_MAX, 1, '+', false, INT32_MIN, false},
        {65536, 65536, '*', false, 0, false},
        {12, 10, '&', false, 8, false},
        {12, 10, '|', false, 14, false},
        {12, 10, '^', false, 6, false},
        {5, 9, 0, false, 9, false},
        {1000000, 3000000, '/', true, 333333, false},
        {100000001, 0, '+', true, 100000000, false},
        {2000000000, 2000000000, '+', true, INT32_MIN, false},
        {1500000, 2500000, '*', true, 3750000, false},
        {3500000, 2000000, '^', true, 1000000, false},
        {7000000, 0, '/', true, 0, true},
        {7500000, 2000000, '~', true, 1500000, false},
    };
    for (const auto& c : cases) {
        div_zero_flag = false;
        EXPECT_EQ(apply_operator(c.left, c.right, static_cast<uint8_t>(c.op), c.fixed), c.result)
            << c.left << " " << c.op << " " << c.right << (c.fixed ? " fixed" : "");
        EXPECT_EQ(div_zero_flag, c.div_zero) << c.left << " " << c.op << " " << c.right;
    }
    div_zero_flag = false;
}

TEST(FixedToText, CutsTrailingZerosAndKeepsTheSign) {
    fixed_decimals = 6;
    set_fixed_scale();
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {5000000, "5.0"}, {2500000, "2.5"},  {250000, "0.25"},       {-500000, "-0.5"},
        {-250000, "-0.25"}, {-2500000, "-2.5"}, {333333, "0.333333"}, {0, "0.0"},
        {INT32_MIN, "-2147.483648"}, {1, "0.000001"},
    };
    char buf[40];
    for (const auto& c : cases) {
        fixed_to_text(c.value, fixed_decimals, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.value;
    }
    fixed_decimals = 2;
    set_fixed_scale();
    fixed_to_text(314, fixed_decimals, buf, sizeof buf);
    EXPECT_STREQ(buf, "3.14");
    fixed_decimals = 6;
    set_fixed_scale();
}

// ---- Control flow -----------------------------------------------------------------

TEST_F(EngineTest, ForRunsWithTheValueBeforeTheLimitTest) {
    // For I=1 To 10 Step 4: Print I: Next
    assemble("L1zf0n1zs00zH0z{top0}f0n10zh0z00zf0n4zX0z00zO1zf0v000zkAdkAcO2zx0z{exit0}"
             "L2zf0v000zkAdkAc");
    add_for(0);
    EXPECT_EQ(run(), "1\n5\n9\n13\n13\n");
}

TEST_F(EngineTest, ForCountingDownAndOnce) {
    // For I=10 To 1 Step -3, then For J=5 To 1 (runs once with 5).
    assemble("L1zf0n10zs00zH0z{top0}f0n1zh0z00zf0n0zm-n3zX0z00zO1zf0v000zkAdkAcO2zx0z{exit0}"
             "L2zf0n5zs01zH1z{top1}f0n1zh1z01zf0n1zX1z01zO1zf0v001zkAdkAcO2zx1z{exit1}");
    add_for(0);
    add_for(1);
    EXPECT_EQ(run(), "10\n7\n4\n1\n5\n");
}

TEST_F(EngineTest, IfConditionsBindAndBeforeOr) {
    // If A=1 Or B=2 And C=3 Then Print 1 (one line), for three settings.
    auto program = [](int a, int b, int c) {
        return "L1zf0n" + std::to_string(a) + "zs00zO1zf0n" + std::to_string(b) + "zs01zO2zf0n" + std::to_string(c) +
               "zs02zL2zIf0v000zFf0n1ze11f0v001zFf0n2ze12f0v002zFf0n3ze13qf0n1zkAdkAcQL3zf0n0zkAdkAc";
    };
    EXPECT_EQ(run(program(1, 0, 0)), "1\n0\n");
    EXPECT_EQ(run(program(0, 2, 3)), "1\n0\n");
    EXPECT_EQ(run(program(0, 2, 0)), "0\n");
    EXPECT_EQ(run(program(0, 0, 3)), "0\n");
}

TEST_F(EngineTest, BlockIfWithNestedIfElseInBothBranches) {
    // If A=1 / If B=1 / 11 / Else / 10 / EndIf / Else / If B=1 / 01 / Else / 00 / EndIf / EndIf
    auto program = [](int a, int b) {
        return "L1zf0n" + std::to_string(a) + "zs00zO1zf0n" + std::to_string(b) + "zs01z"
               "L2zIf0v000zFf0n1ze10q"
               "L3zIf0v001zFf0n1ze10qL4zf0n11zkAdkAcL5zQwL6zf0n10zkAdkAcL7zQ"
               "L8zQwL9zIf0v001zFf0n1ze10qL10zf0n1zkAdkAcL11zQwL12zf0n0zkAdkAcL13zQ"
               "L14zQL15zf0n99zkAdkAc";
    };
    EXPECT_EQ(run(program(1, 1)), "11\n99\n");
    EXPECT_EQ(run(program(1, 0)), "10\n99\n");
    EXPECT_EQ(run(program(0, 1)), "1\n99\n");
    EXPECT_EQ(run(program(0, 0)), "0\n99\n");
}

TEST_F(EngineTest, OneLineIfWithElseOnTheNextLine) {
    auto program = [](int a) {
        return "L1zf0n" + std::to_string(a) + "zs00zL2zIf0v000zFf0n1ze13qf0n1zkAdkAcQL3zwf0n2zkAdkAcQL4zf0n3zkAdkAc";
    };
    EXPECT_EQ(run(program(1)), "1\n3\n");
    EXPECT_EQ(run(program(0)), "2\n3\n");
}

TEST_F(EngineTest, GosubReturnsAndReturnWithoutGosubIsStatusFour) {
    assemble("L1zg0zL2zf0n2zkAdkAcL3zo1L4z{sub}f0n1zkAdkAcL5zR");
    add_label(0, "sub");
    EXPECT_EQ(run(), "1\n2\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(run("L1zR"), "");
    EXPECT_EQ(status, 4);
    EXPECT_EQ(run("L1zr"), "");
    EXPECT_EQ(status, 5);
}

TEST_F(EngineTest, RepeatUntilAndDoLoop) {
    // I=0: Repeat: I=I+1: Until I=3 / Do: J=J+1: If J=2 Then PopLoop / Loop
    assemble("L1zf0n0zs00zL2z{rtop}f0v000zm+n1zs00zL3zf0v000zl20zf0n3zl410z{rexit}"
             "L4z{dtop}f0v001zm+n1zs01zL5zIf0v001zFf0n2ze13qK40zQL6zK20z{dexit}L7zf0v000zkAdkAcf0v001zkAdkAc");
    RepeatRecord r{};
    r.id = 0;
    r.top_address = at.at("rtop");
    r.exit_address = at.at("rexit");
    repeat_recs.push_back(r);
    DoRecord d{};
    d.id = 0;
    d.top_address = at.at("dtop");
    d.exit_address = at.at("dexit");
    do_recs.push_back(d);
    EXPECT_EQ(run(), "3\n2\n");
}

// Operands for the comparison table, as the compiler writes them: a negative
// number is 0 minus its magnitude, a real carries its fraction digits.
struct ComparisonRow {
    const char* what;
    const char* mode;   // "f0" integer, "f1" fixed-point
    const char* left;
    const char* right;
    // Whether codes 1 to 6 (= < > <= >= <>) hold for the pair.
    const char* holds;
};

constexpr const char* kLess = "010101";
constexpr const char* kEqual = "100110";
constexpr const char* kGreater = "001011";

const ComparisonRow kComparisonRows[] = {
    {"-5 vs 3", "f0", "n0zm-n5z", "n3z", kLess},
    {"3 vs 3", "f0", "n3z", "n3z", kEqual},
    {"4 vs 3", "f0", "n4z", "n3z", kGreater},
    // The ends of the 32-bit range: a comparison made by subtracting would wrap.
    {"-2147483648 vs 2147483647", "f0", "n0zm-n2147483647zm-n1z", "n2147483647z", kLess},
    {"2147483647 vs -2147483648", "f0", "n2147483647z", "n0zm-n2147483647zm-n1z", kGreater},
    {"1.5 vs 2.25", "f1", "n1z.5z", "n2z.25z", kLess},
    {"-1.5 vs -1.5", "f1", "n0zm-n1z.5z", "n0zm-n1z.5z", kEqual},
    {"-1.25 vs -1.5", "f1", "n0zm-n1z.25z", "n0zm-n1z.5z", kGreater},
};

TEST_F(EngineTest, EveryComparisonCodeInAnIf) {
    // If left <op> right Then Print 1: Else Print 0
    for (const ComparisonRow& row : kComparisonRows) {
        for (char code = '1'; code <= '6'; ++code) {
            const std::string program = std::string("L1zI") + row.mode + row.left + "F" + row.mode + row.right + "e" +
                                        code + "3qf0n1zkAdkAcQwf0n0zkAdkAcQL2z";
            const std::string expected = row.holds[code - '1'] == '1' ? "1\n" : "0\n";
            EXPECT_EQ(run(program), expected) << row.what << ", code " << code;
            EXPECT_EQ(status, 2) << row.what << ", code " << code;
        }
    }
}

TEST_F(EngineTest, EveryComparisonCodeInAnUntil) {
    // N=0: Repeat: N=N+1: If N=2 Then PopRepeat / Until left <op> right / Print N
    // prints 1 when the comparison held at the first test, 2 when it did not.
    for (const ComparisonRow& row : kComparisonRows) {
        for (char code = '1'; code <= '6'; ++code) {
            assemble(std::string("L1zf0n0zs00z{top}O1zf0v000zm+n1zs00zO2zIf0v000zFf0n2ze13qK10zQ") + "L2z" + row.mode +
                     row.left + "l20z" + row.mode + row.right + "l4" + code + "0z{exit}L3zf0v000zkAdkAc");
            repeat_recs.clear();
            RepeatRecord r{};
            r.id = 0;
            r.top_address = at.at("top");
            r.exit_address = at.at("exit");
            repeat_recs.push_back(r);
            const std::string expected = row.holds[code - '1'] == '1' ? "1\n" : "2\n";
            EXPECT_EQ(run(), expected) << row.what << ", code " << code;
            EXPECT_EQ(status, 2) << row.what << ", code " << code;
        }
    }
}

// ---- Handlers ------------------------------------------------------------------------

TEST_F(EngineTest, OnErrorContinueSkipsTheStatementAndSetsErrNo) {
    // OnErrorContinue: A=1/0: Print Err_No: Print Err_Ln
    EXPECT_EQ(run("L1zj1cL2zf0n1zm/n0zs00zf0n5zkAdL3zf0v100zkAdkAcf0v101zkAdkAc"), "9\n1\n");
    EXPECT_EQ(status, 2);
}

TEST_F(EngineTest, OnErrorGosubReturnsInsideTheFailingStatement) {
    // OnErrorGosub H: Print 1/0; 5 / ... H: Print "h"; Return
    add_literal(0, "h");
    assemble("L1zj1g0zL2zf0n1zm/n0zkAdf0n5zkAdkAcL3zo1L4z{h}\"0zkAiL5zR");
    add_label(0, "h");
    EXPECT_EQ(run(), "h05\n");
}

TEST_F(EngineTest, ErrorHandlerTakenInAProcedureReturnsToTheMainProgramsLocals) {
    // Main: A=7: OnErrorGoto H: P[]: End / H: Print A
    // Procedure P: A=99: A=A/0
    assemble("L1zf0n7zs00zO1zj1G0zL2z[f0y31z)20L3zo1L4z{h}f0v000zkAdkAcL5zo1"
             "L6zy01z{body1}L7zf0n99zs00zL8zf0v000zm/n0zs00zL9zy20{end1}");
    add_label(0, "h");
    add_proc(1, kTypeInt, "", 1, 0);
    EXPECT_EQ(run(), "7\n");
    EXPECT_EQ(status, 2);
}

TEST_F(EngineTest, ErrorGosubTakenInAProcedureRunsOnTheMainLocalsAndResumesInsideIt) {
    // Main: A=7: OnErrorGosub H: B=P[]: Print A: Print 8 / H: Print A: Return
    // Procedure P: A=99: A=A/0: Print A: EndProc 1
    assemble("L1zf0n7zs00zO1zj1g0zL2z[f0y31z)20s01zL3zf0v000zkAdkAcf0n8zkAdkAcL4zo1L5z{h}f0v000zkAdkAcL6zR"
             "L7zy01z{body1}L8zf0n99zs00zL9zf0v000zm/n0zs00zL10zf0v000zkAdkAcf0n1zy21{end1}");
    add_label(0, "h");
    add_proc(1, kTypeInt, "", 1, 0);
    EXPECT_EQ(run(), "7\n0\n7\n8\n");
    EXPECT_EQ(status, 2);
}

TEST_F(EngineTest, RepeatedHandledErrorsLeaveNoFramesOpen) {
    // OnErrorGoto H / H: I=I+1: If I<50 Then X=(1+(2/0))  / Print I
    assemble("L1zj1G0zL2z{h}f0v000zm+n1zs00zL3zIf0v000zFf0n50ze23qf0n1zm+(n2zm/n0z)1s01zQL4zf0v000zkAdkAc");
    add_label(0, "h");
    EXPECT_EQ(run(), "50\n");
}

TEST_F(EngineTest, BreakWithoutHandlerIsStatusSeven) {
    // An endless loop, stopped by a Ctrl+Break that arrives while it runs.
    assemble("L1z{top}G0z");
    add_label(0, "top");
    // Raised again until the run ends: a break that lands before the run has
    // reset its break state would otherwise be lost on a loaded machine.
    std::atomic<bool> done{false};
    std::thread breaker([&done] {
        for (int t = 0; t < 400 && !done; ++t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) extender_raise_ctrl_break();
        }
    });
    run();
    done = true;
    breaker.join();
    EXPECT_EQ(status, 7);
}

TEST_F(EngineTest, BreakHandlerTakesTheBreak) {
    // OnBreakGoto B: loop forever / B: Print 7
    assemble("L1zj2G1zL2z{top}G0zL3z{b}f0n7zkAdkAc");
    add_label(0, "top");
    add_label(1, "b");
    // Raised again while the run goes on, a fifth of a second apart: a break
    // that lands before the run has reset its break state is lost, and the
    // handler ends the run long before a second one comes.
    std::atomic<bool> done{false};
    std::thread breaker([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int t = 0; t < 50 && !done; ++t) {
            extender_raise_ctrl_break();
            for (int w = 0; w < 20 && !done; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(run(), "7\n");
    done = true;
    breaker.join();
    EXPECT_EQ(status, 2);
}

// ---- Procedures ------------------------------------------------------------------------

TEST_F(EngineTest, ProcedureWithAParameterReturnsItsValue) {
    // Print Square[5] / Procedure Square[N] / EndProc N*N
    assemble("L1z[f0n5zp0f0y31z)20kAdkAcL2zo1L3zy01z{body1}L4zf0v000zm*v000zy21{end1}");
    add_proc(1, kTypeInt, "0", 1, 0);
    EXPECT_EQ(run(), "25\n");
}

TEST_F(EngineTest, RealProcedureSetsParamRealAndNotParam) {
    // X# = Half#[3] : Print Param#, Param
    assemble("L1z[f1n3zp0f1y31z)20s02zL2zf1v126zkAdkAbf0v105zkAdkAcL3zo1"
             "L4zy01z{body1}L5zf1v020zm/n2zy21{end1}");
    add_proc(1, kTypeReal, "2", 1, 0);
    EXPECT_EQ(run(), "1.5       0\n");
}

TEST_F(EngineTest, MissingArgumentsAreZeroAndEmpty) {
    add_literal(0, "<");
    add_literal(1, ">");
    assemble("L1z[f0y31z)20L2zo1L3zy01z{body1}L4zf0v000zkAd\"0zV00z\"1zkAikAcL5zy20{end1}");
    add_proc(1, kTypeInt, "01", 1, 1);
    EXPECT_EQ(run(), "0<>\n");
}

TEST_F(EngineTest, ComparisonOperandSurvivesACallThatCompares) {
    // A=3: If A = F[3] Then Print 1 Else Print 0 / F[N]: If 100 = N Then / EndProc N
    assemble("L1zf0n3zs00zL2zIf0v000zF[f0n3zp0f0y31z)20e13qf0n1zkAdkAcQwf0n0zkAdkAcQL3zo1"
             "L4zy01z{body1}L5zIf0n100zFf0v000ze13qQL6zf0v000zy21{end1}");
    add_proc(1, kTypeInt, "0", 1, 0);
    EXPECT_EQ(run(), "1\n");
}

TEST_F(EngineTest, EndProcOutsideACallIsStatus49AndUnknownProcedure48) {
    run("L1zy20");
    EXPECT_EQ(status, 49);
    run("L1z[y39z)20");
    EXPECT_EQ(status, 48);
}

// ---- Arrays --------------------------------------------------------------------------------

TEST_F(EngineTest, DimGivesBoundPlusOneElements) {
    // Dim A(3): A(3)=5: Print A(3): Print A(4)
    assemble("L1zf0n3zM10zL2zf0n3z(f0n5zM40zL3z(f0n3zf0M20zkAdkAcL4z(f0n4zf0M20zkAdkAc");
    add_array(0, kTypeInt, 1);
    EXPECT_EQ(run(), "5\n");
    EXPECT_EQ(status, 12);
}

TEST_F(EngineTest, ThreeDimensionsCombineToOneElement) {
    // Dim B(1,2,3): B(1,2,3)=42: Print B(1,2,3)
    assemble("L1zf0n1zM61f0n2zM62f0n3zM10z"
             "L2zf0n1zM70zf0n2zM80z2f0n3zM90z3(f0n42zM40z"
             "L3z(f0n1zM70zf0n2zM80z2f0n3zM90z3f0M20zkAdkAc");
    add_array(0, kTypeInt, 3);
    EXPECT_EQ(run(), "42\n");
    EXPECT_EQ(array_recs[0].count, 24);
    EXPECT_EQ(array_recs[0].ints[23], 42);
}

TEST_F(EngineTest, DimErrors) {
    add_array(0, kTypeInt, 1);
    add_array(1, kTypeInt, 3);
    add_array(2, kTypeInt, 2);
    const struct {
        const char* code;
        int32_t status;
    } cases[] = {
        {"L1zf0n0zM10z", 62},                                  // a last bound of 0
        {"L1zf0n100000zM61f0n100000zM62f0n100000zM11z", 3},    // 10^15 elements
        {"L1zf0n65535zM61f0n65535zM12z", 3},                   // 2^32 elements
        {"L1zf0n2zM61f0n2zM12zL2zf0n3zM61f0n3zM12z", 54},      // Dim again of two dimensions
        {"L1z(f0n0zf0M20z", 46},                               // never dimensioned
    };
    for (const auto& c : cases) {
        assemble(c.code);
        run();
        EXPECT_EQ(status, c.status) << c.code;
    }
    EXPECT_EQ(array_recs[2].count, 9) << "the refused Dim keeps the array as it was";
}

TEST_F(EngineTest, StringArrayKeepsItsTextsWhenDimmedAgain) {
    add_literal(0, "x");
    add_literal(1, "y");
    assemble("L1zf0n3zM10zL2zf0n1z(\"0zM50zL3zf0n3z(\"1zM50zL4zf0n1zM10zL5z(f0n1zf0M30zkAikAc");
    add_array(0, kTypeString, 1);
    EXPECT_EQ(run(), "x\n");
    EXPECT_EQ(array_recs[0].count, 2);
}

// ---- Switch, Data --------------------------------------------------------------------------

TEST_F(EngineTest, SwitchFallsThroughWithoutEndCase) {
    add_literal(0, "one");
    add_literal(1, "two");
    add_literal(2, "three");
    auto program = [](int v) {
        return "L1zf0n" + std::to_string(v) + "zZ10zL2zZsf0n1zZa0zL3z\"0zkAikAcL4zZsf0n2zZa0zL5z\"1zkAikAcL6zZx0z"
               "L7zZsf0n3zZa0zL8z\"2zkAikAcL9zZx0z{send0}L10zkAc";
    };
    assemble(program(1));
    add_switch(0, 0);
    EXPECT_EQ(run(), "one\ntwo\n\n");
    assemble(program(3));
    EXPECT_EQ(run(), "three\n\n");
    assemble(program(4));
    EXPECT_EQ(run(), "\n");
}

TEST_F(EngineTest, DataItemsReadIntoEachType) {
    // Data 1,-2.5,"hi": Read A, B#, C$: Print A: Print B#: Print C$: Read A
    add_literal(0, "hi");
    assemble("L1z{data}Dn1zO1zD-n2z.5zO2zD\"0zL2zf0D000zO1zf1D001zO2zf0D100z"
             "L3zf0v000zkAdkAcL4zf1v021zkAdkAcL5zV00zkAikAcL6zf0D000z");
    data_start = at.at("data");
    EXPECT_EQ(run(), "1\n-2.5\nhi\n");
    EXPECT_EQ(status, 15);
}

TEST_F(EngineTest, DataTypeMismatchesAndRestore) {
    add_literal(0, "t");
    assemble("L1z{d}D\"0zO1zDn2zL2zf0D000z");
    data_start = at.at("d");
    run();
    EXPECT_EQ(status, 16);
    assemble("L1z{d}Dn2zL2zf0D100z");
    data_start = at.at("d");
    run();
    EXPECT_EQ(status, 17);
    // Without a DATA position a Read is out of data; Restore sets one.
    data_start = -1;
    assemble("L1zf0D000zL2zDd0zL3zf0D001zL4zf0v000zkAdf0v001zkAdL5z{d}Dn7z");
    add_label(0, "d");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(status, 15);
    label_recs.clear();
    assemble("L1zDd0zf0D000zL2zDd0zL3zf0D001zL4zf0v000zkAdf0v001zkAdL5z{d}Dn7z");
    add_label(0, "d");
    EXPECT_EQ(run(), "77");
}

// ---- Printer and files ------------------------------------------------------------------------

TEST_F(EngineTest, LprintCutShortByAHandledPrinterErrorPrintsToTheScreenAgain) {
    // OnErrorContinue: Lprint 1 (out of paper): Print 2
    printer_set_status(0x90 | 32);
    EXPECT_EQ(run("L1zj1cL2zY3f0n1zkAdkAcY4L3zf0n2zkAdkAc"), "2\n");
    EXPECT_EQ(status, 2);
    printer_set_status(0x90);
}

TEST_F(EngineTest, LprintGoesToThePrinter) {
    const size_t before = printer_output().size();
    EXPECT_EQ(run("L1zY3f0n12zkAdkAbf1n1z.5zkAdkAcY4L2zf0n3zkAdkAc"), "3\n");
    EXPECT_EQ(printer_output().substr(before), "12\t1.5\n");
}

TEST_F(EngineTest, UnknownChannelIs12AndClosedChannel13) {
    run("L1zf0n21zkaa");
    EXPECT_EQ(status, 12);
    run("L1zf0n1zkaaf0n5zkad");
    EXPECT_EQ(status, 13);
    run("L1zf0n1zkaaJ1000z");
    EXPECT_EQ(status, 13);
}

TEST(FileChannels, NumbersWrittenOnePerLineReadBack) {
    ASSERT_EQ(built_file_tree(), 0);
    ASSERT_EQ(file_file(3), 1);
    cur_channel->file = std::tmpfile();
    ASSERT_NE(cur_channel->file, nullptr);
    lnum = alloc_num_slots(4);
    lnum_size = 6;
    lstr = alloc_str_slots(2);
    lstr_size = 4;
    fixed_decimals = 6;
    set_fixed_scale();
    // Print #3, 12: Print #3, -34: Print #3, "x y": Print #3, 1.25
    acc = 12;
    EXPECT_EQ(print_op('a', 'd'), 0);
    EXPECT_EQ(print_op('a', 'c'), 0);
    acc = -34;
    EXPECT_EQ(print_op('a', 'd'), 0);
    EXPECT_EQ(print_op('a', 'c'), 0);
    str_acc = qstrdup("x y");
    EXPECT_EQ(print_op('a', 'i'), 0);
    EXPECT_EQ(print_op('a', 'c'), 0);
    fixed_mode = true;
    acc = 1250000;
    EXPECT_EQ(print_op('a', 'd'), 0);
    fixed_mode = false;
    std::rewind(cur_channel->file);
    EXPECT_EQ(input_op('1', '0', '0', 0), 0);
    EXPECT_EQ(input_op('1', '0', '0', 1), 0);
    EXPECT_EQ(lnum[0], 12);
    EXPECT_EQ(lnum[1], -34);
    // The line end after -34 is still unread: a text read gives the empty rest first.
    EXPECT_EQ(input_op('1', '1', '0', 0), 0);
    EXPECT_EQ(lstr[0], nullptr);
    EXPECT_EQ(input_op('1', '1', '0', 0), 0);
    EXPECT_STREQ(lstr[0], "x y");
    EXPECT_EQ(input_op('1', '2', '0', 2), 0);
    EXPECT_EQ(lnum[2], 1250000);
    free_str_slots(lstr, lstr_size);
    qfree(lnum);
    lnum = nullptr;
    lstr = nullptr;
    free_close_files();
    free_input_result();
    fixed_mode = false;
}

TEST(FileChannels, LongLinesAreReadIn255CharacterParts) {
    ASSERT_EQ(built_file_tree(), 0);
    ASSERT_EQ(file_file(20), 1);
    EXPECT_EQ(file_file(21), 0);
    ASSERT_EQ(file_file(1), 1);
    cur_channel->file = std::tmpfile();
    std::string line(300, 'q');
    std::fputs((line + "\n12 34").c_str(), cur_channel->file);
    std::rewind(cur_channel->file);
    lnum = alloc_num_slots(4);
    lnum_size = 6;
    lstr = alloc_str_slots(2);
    lstr_size = 4;
    EXPECT_EQ(input_op('1', '1', '0', 0), 0);
    EXPECT_EQ(std::strlen(lstr[0]), 255u);
    EXPECT_EQ(input_op('1', '1', '0', 0), 0);
    EXPECT_EQ(std::strlen(lstr[0]), 45u);
    EXPECT_EQ(input_op('1', '0', '0', 0), 0);
    EXPECT_EQ(input_op('1', '0', '0', 1), 0);
    EXPECT_EQ(lnum[0], 12);
    EXPECT_EQ(lnum[1], 34);
    free_str_slots(lstr, lstr_size);
    qfree(lnum);
    lnum = nullptr;
    lstr = nullptr;
    free_close_files();
    free_input_result();
}

// A program that pokes its own p-code can leave a remembered scan that no
// longer fits the code: the engine still never fetches outside the buffer.
TEST_F(EngineTest, PokingThePcodeNeverSendsTheFetchOutsideTheBuffer) {
    // top: If A=1 (false: the scan past its branch is remembered)
    //      Poke the test 'e' '1' '3' into 'z' 'z' 'w', so the If's position
    //      now holds an Else; B=B+1: Print B; If B=2 Then End; Goto top.
    // The second pass runs the new bytes: the Else skips to the 'Q', so the
    // pokes and the count run again, and the run ends at the End.
    std::string code = "L1z{top}If0v000zFf0n1z{e}e13{p}qQ";
    const char* marks[] = {"a0", "a1", "a2"};
    const char* values[] = {"122", "122", "119"};
    for (int k = 0; k < 3; ++k)
        code += std::string("f0n{") + marks[k] + "}0000000000zp0f0n" + values[k] + "zp1c61z";
    code += "f0v001zm+n1zs01zf0v001zkAdkAcIf0v001zFf0n2ze13qo1QG0z";
    assemble(code);
    ASSERT_LT(pcode_len + 20, pcode_size) << "the buffer must not move when the run pads it";
    const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pcode_buf));
    for (int k = 0; k < 3; ++k) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%010u", base + static_cast<uint32_t>(at.at("e") + k));
        std::memcpy(pcode_buf + at.at(marks[k]), digits, 10);
    }
    add_label(0, "top");
    EXPECT_EQ(run(), "1\n2\n");
    EXPECT_EQ(status, 2);
}

}  // namespace

namespace {

// Random p-code over the opcode alphabet, with records pointing at random
// positions: the engine must never crash, read outside the buffer or leak.
// Command calls and keyboard input are left out (they reach the machine),
// and so are break handlers, so that a Ctrl+Break always ends a run.
TEST_F(EngineTest, RandomPcodeNeverCrashesOrLeaks) {
    const std::string ops = "LOzI+fmn.vV\"sS([)pPBFeEqwQGgRrHhXxKlZjyMDkYo";
    const std::string operands = "0123456789012z";
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::map<int32_t, int> seen;
    for (int round = 0; round < 300; ++round) {
        std::string code;
        const int n = 1 + static_cast<int>(next() % 80);
        for (int i = 0; i < n; ++i) {
            const char op = ops[next() % ops.size()];
            code += op;
            // Mostly well-formed operands: the sub-opcode the opcode expects,
            // then digits ended by 'z'; now and then a stray byte.
            const char* sub = nullptr;
            switch (op) {
                case 'k': code += "aA"[next() % 2]; sub = "abcdi"; break;
                case 'f': sub = "0123"; break;
                case 'm': sub = "&*+-/^|~"; break;
                case 'Z': sub = "123abcvxzs"; break;
                case 'M': sub = "123456789"; break;
                case 'D': sub = "\"n-01d"; break;
                case 'y': sub = "0123"; break;
                case 'K': sub = "1234"; break;
                case 'l': sub = "234"; break;
                case ')': sub = "12"; break;
                case 'e':
                case 'E': sub = "123456"; break;
                case 'j': code += '1'; sub = "Ggc"; break;
                case 'Y': sub = "1345"; break;
                case 'o': sub = "123"; break;
                case 'v':
                case 'V':
                case 's':
                case 'S': sub = "01"; break;
                default: break;
            }
            if (sub) code += sub[next() % std::strlen(sub)];
            const int k = static_cast<int>(next() % 4);
            for (int j = 0; j < k; ++j) code += operands[next() % operands.size()];
            if (next() % 2) code += 'z';
        }
        label_recs.clear();
        for_recs.clear();
        proc_recs.clear();
        switch_recs.clear();
        repeat_recs.clear();
        do_recs.clear();
        literal_recs.clear();
        for (Array& a : array_recs) {
            qfree(a.ints);
            if (a.texts) {
                for (int32_t i = 0; i < a.count + 2; ++i) qfree(a.texts[i]);
                qfree(a.texts);
            }
        }
        array_recs.clear();
        assemble(code);
        auto pos = [&]() { return static_cast<int32_t>(next() % (pcode_len + 1)); };
        for (int32_t id = 0; id < 3; ++id) {
            Label l{};
            l.id = id;
            l.defined = 1;
            l.address = pos();
            label_recs.push_back(l);
            ForRecord f{};
            f.id = id;
            f.top_address = pos();
            f.exit_address = pos();
            for_recs.push_back(f);
            DoRecord d{};
            d.id = id;
            d.top_address = pos();
            d.exit_address = pos();
            do_recs.push_back(d);
            RepeatRecord r{};
            r.id = id;
            r.top_address = pos();
            r.exit_address = pos();
            repeat_recs.push_back(r);
            SwitchRecord s{};
            s.id = id;
            s.type = static_cast<int16_t>(id);
            s.end_address = pos();
            switch_recs.push_back(s);
            Procedure p{};
            p.id = id + 1;
            p.type = static_cast<uint8_t>(id);
            std::strcpy(p.param_types, id == 0 ? "0" : id == 1 ? "10" : "");
            p.body_address = pos();
            p.end_address = pos();
            p.local_numerics = 2;
            p.local_strings = 1;
            proc_recs.push_back(p);
            Array a{};
            a.id = id;
            a.type = static_cast<uint8_t>(id);
            a.dims = static_cast<uint8_t>(id + 1);
            array_recs.push_back(a);
            Literal lit{};
            lit.number = id;
            lit.text = const_cast<char*>(id == 0 ? "" : "lit");
            literal_recs.push_back(lit);
        }
        data_start = next() % 2 ? pos() : -1;
        std::atomic<bool> done{false};
        std::thread breaker([&done] {
            for (int t = 0; t < 400 && !done; ++t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!done) extender_raise_ctrl_break();
            }
        });
        run();
        done = true;
        breaker.join();
        EXPECT_NE(status, 0) << code;
        ++seen[status];
    }
    // The programs reach far enough to end in many ways, not only on a stray byte.
    EXPECT_GE(seen.size(), 6u);
    data_start = -1;
}

}  // namespace

#include <unistd.h>

#include <fstream>

#include "interp/driver.h"
#include "interp/line_source.h"

namespace {

// A program that makes the engine allocate in every way it can: texts and
// their joins, text and numeric arrays dimmed again, procedures with text
// parameters and results, recursion, Gosub, DATA, file channels, Switch on
// texts, Repeat and a handled error.
const char* const kAllocatingProgram =
    "OnErrorGosub H\n"
    "Dim A(3), S$(2)\n"
    "S$(1) = \"one\"\n"
    "Dim S$(4), A(9)\n"
    "Procedure F$[T$, N]\n"
    "If N > 0 Then R$ = F$[T$ + \"x\", N - 1] : Else R$ = T$\n"
    "EndProc R$\n"
    "B$ = F$[\"a\", 3] + S$(1)\n"
    "Print B$\n"
    "Data 7, \"seven\"\n"
    "Read K, T$\n"
    "Open 1, F_Write, \"alloc.txt\"\n"
    "Print #1, K; T$\n"
    "Close 1\n"
    "Open 1, F_Read, \"alloc.txt\"\n"
    "Input #1, V$\n"
    "Close 1\n"
    "Print V$\n"
    "Switch T$\n"
    "Case \"seven\"\n"
    "Print \"matched\"\n"
    "EndSwitch\n"
    "Repeat\n"
    "I = I + 1\n"
    "Until I = 3\n"
    "Gosub Sub\n"
    "X = 1 / 0\n"
    "Print \"after\"\n"
    "End\n"
    "Sub: Print \"sub\" : Return\n"
    "H: Print \"handled \"; Err_No : Return\n";

// Compile and run a source through the driver in a directory of its own;
// what it printed, and how many counted allocations were left over.
std::string run_through_driver(const std::string& source, int32_t* leaked) {
    static std::string dir;
    if (dir.empty()) {
        char templ[] = "/tmp/qelengineXXXXXX";
        const char* made = mkdtemp(templ);
        dir = made ? made : "/tmp";
    }
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
    EXPECT_EQ(chdir(dir.c_str()), 0);
    std::ofstream(dir + "/prog.qel", std::ios::binary) << source;
    FileLineSource file("prog.qel");
    const int32_t before = malfreecntr;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    compile_and_run(file, 0, 1, 0, nullptr);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    *leaked = malfreecntr - before;
    if (old_dir[0]) {
        EXPECT_EQ(chdir(old_dir), 0);
    }
    return out;
}

// An allocation that fails anywhere in a compile or a run ends it with "Out
// of Memory" (or, where the engine can do without the block, changes
// nothing) and leaves nothing allocated.
TEST(EngineMemory, EveryFailedAllocationEndsCleanly) {
    int32_t leaked = 0;
    const std::string whole = run_through_driver(kAllocatingProgram, &leaked);
    ASSERT_EQ(leaked, 0);
    ASSERT_EQ(whole,
              "axxxone\n7seven\nmatched\nsub\nhandled 9\nafter\n\nEnd Of Program:(line 28:offset 0)\n");
    int run_failures = 0;
    int unchanged_in_a_row = 0;
    for (int32_t n = 1; n < 3000 && unchanged_in_a_row < 50; ++n) {
        qel_alloc_fail_after(n);
        const std::string out = run_through_driver(kAllocatingProgram, &leaked);
        qel_alloc_fail_after(0);
        ASSERT_EQ(leaked, 0) << "allocation " << n << "\n" << out;
        if (out == whole) {
            ++unchanged_in_a_row;
            continue;
        }
        unchanged_in_a_row = 0;
        // A failure in the compile is its report; one in the run reaches the
        // error handler as status 3 or ends the run (the Td engine's own
        // tables report their shortage as its latched error).
        const bool in_run = out.find("handled 3") != std::string::npos ||
                            out.find("Error: Out of Memory") != std::string::npos ||
                            out.find("Error: Td:Out Of Mem") != std::string::npos;
        EXPECT_TRUE(in_run || out.find("Out of Memory") != std::string::npos) << "allocation " << n << "\n" << out;
        if (in_run) ++run_failures;
    }
    EXPECT_EQ(unchanged_in_a_row, 50) << "the program's allocations never ran out";
    EXPECT_GT(run_failures, 20);
}

}  // namespace
