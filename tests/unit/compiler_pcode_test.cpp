// Golden p-code: representative statements of every kind compiled through
// the driver and dumped, compared with the p-code worked out by hand from
// the language's compile rules (line markers, operands ended by 'z', slots
// and ids counted from 0).
#include "tests/unit/compiler_test_util.h"

using qel_test::compile_source;
using qel_test::Compiled;

namespace {

// The name serves failure messages alone. Source and pcode belong together: a changed statement
// can shift the slots, ids and markers expected behind it.
struct Golden {
    const char* name;
    const char* source;
    const char* pcode;  // without the end byte
};

// Compile each row and compare its p-code.
void check_rows(const Golden* rows, size_t n) {
    // The checks are EXPECTs, so a failing row is reported and the later rows still run. Slots,
    // ids and line numbers start afresh for each row.
    for (size_t k = 0; k < n; ++k) {
        const Golden& g = rows[k];
        Compiled c = compile_source(g.source);
        EXPECT_TRUE(c.dumped) << g.name << ": " << c.report;
        EXPECT_TRUE(c.ends_with_end_byte) << g.name;
        EXPECT_EQ(c.report, "") << g.name;
        EXPECT_EQ(c.pcode, g.pcode) << g.name << "\n" << g.source;
        EXPECT_EQ(c.leaked, 0) << g.name;
    }
}

}  // namespace

// L with the line number opens each line, and one more marker follows the last: two comment lines
// give L1z, L2z and L3z. Later statements in a line get O with an offset counted from 1. A label
// uses up an offset too, so the statement behind Here: follows O1z.
TEST(CompilerPcode, LinesAndStatements) {
    const Golden rows[] = {
        {"empty file: the marker of the extra line", "", "L1z"},
        {"comment lines compile to their markers", "' one\n' two\n", "L1zL2zL3z"},
        {"a second statement gets an offset marker", "A = 1 : B = 2\n", "L1zf0n1zs00zO1zf0n2zs01zL2z"},
        {"empty statements between colons", "::\n", "L1zO1zO2zL2z"},
        {"a last line without newline is counted", "A=1", "L1zf0n1zs00zL2z"},
        {"a label takes the next offset", "Here: A = 1\n", "L1zO1zf0n1zs00zL2z"},
    };
    check_rows(rows, std::size(rows));
}

// Operators are emitted in source order without precedence: 2+3*4 runs as 5*4 = 20, and source
// brackets, kept as ( and )1, are needed to get 14. f0 opens an expression in integer mode and f1
// in real mode, so 1.5 stored into A leaves just n1z. A fraction travels as the digits written,
// which keeps 2.05 apart from 2.5. Whole numbers wrap: 4294967297 - 4294967296 leaves 1.
TEST(CompilerPcode, NumericExpressionsRunLeftToRight) {
    const Golden rows[] = {
        {"no precedence", "Print 2+3*4\n", "L1zf0n2zm+n3zm*n4zkAdkAcY4L2z"},
        {"brackets group", "Print 2+(3*4)\n", "L1zf0n2zm+(n3zm*n4z)1kAdkAcY4L2z"},
        {"unary minus is 0 minus", "A = -5\n", "L1zf0n0zm-n5zs00zL2z"},
        {"minus inside brackets", "A = 10-(-5)\n", "L1zf0n10zm-(n0zm-n5z)1s00zL2z"},
        {"real unary minus carries a real zero", "X# = -2.5\n", "L1zf1n0z.0zm-n2z.5zs00zL2z"},
        {"integer mode drops the fraction", "A = 1.5\n", "L1zf0n1zs00zL2z"},
        {"fixed-point literal keeps its digits", "Print 3.14159\n", "L1zf1n3z.14159zkAdkAcY4L2z"},
        {"leading zeros of a fraction", "X# = 2.05\n", "L1zf1n2z.05zs00zL2z"},
        {"hexadecimal forms", "A = $FF + 0xff + 255\n", "L1zf0n255zm+n255zm+n255zs00zL2z"},
        {"a cast bracket is skipped", "A = (Float)B + 1\n", "L1zf0v001zm+n1zs00zL2z"},
        {"every operator", "A = 1&2|3^4~5/6\n", "L1zf0n1zm&n2zm|n3zm^n4zm~n5zm/n6zs00zL2z"},
        {"Mod is the remainder", "A = 7 Mod 2\n", "L1zf0n7zm~n2zs00zL2z"},
        {"real variable in an integer expression", "X# = 1 : A = X# + 1\n",
         "L1zf1n1zs00zO1zf0v020zm+n1zs01zL2z"},
        {"32-bit wrap of a long number", "A = 4294967297\n", "L1zf0n1zs00zL2z"},
    };
    check_rows(rows, std::size(rows));
}

// A number is read with v, scope, type and slot and stored with s, scope and slot, so v126z is the
// global real in slot 6. Strings use V and S without a type and count their slots apart. User
// globals come after the system variables, hence s17z for G and S11z for T$.
TEST(CompilerPcode, VariablesScopesAndSystemVariables) {
    const Golden rows[] = {
        // The eight system variables hold global numeric slots 0..6 and string slot 0.
        {"global after the system variables", "Gobal G, T$\nG = Err_No : T$ = Param$\n",
         "L1zL2zf0v100zs17zO1zV10zS11zL3z"},
        {"Param# is the real system variable", "X# = Param#\n", "L1zf1v126zs00zL2z"},
        {"locals of the main program", "A = 1 : B$ = \"x\" : C = A\n",
         "L1zf0n1zs00zO1z\"0zS00zO2zf0v000zs01zL2z"},
    };
    check_rows(rows, std::size(rows));
}

// The left side gets its slot before the right side is read, so A$ is slot 0 and B$ slot 1. A call
// runs from [ through its numbered arguments (p for numbers, P for strings) to c with the
// command's id. Inner calls come first: Chr$ is finished before ToUpper$ takes its result as P0.
TEST(CompilerPcode, StringExpressions) {
    const Golden rows[] = {
        {"doubled quotes and joining", "A$ = \"a\"\"b\" + B$\n", "L1z\"0z+V01zS00zL2z"},
        {"string function", "A$ = Left$(B$, 2)\n", "L1z[V01zP0f0n2zp1f0c19z)20S00zL2z"},
        {"string function of a string function", "A$ = ToUpper$(Chr$(97))\n",
         "L1z[[f0n97zp0f0c4z)20P0f0c16z)20S00zL2z"},
        {"string array element", "Dim S$(3)\nA$ = S$(1)\n", "L1zf0n3zM10zL2z(f0n1zf0M30zS00zL3z"},
    };
    check_rows(rows, std::size(rows));
}

// The last digit after )2 converts a result: 0 keeps it, 1 turns a real into an integer, 2 an
// integer into a real. Arguments are compiled in the parameter's own type, so Sqrt#(2.0) has f1
// inside even though its target is the integer A.
TEST(CompilerPcode, CommandCalls) {
    // B records how many optional arguments were given: B0, B1 and B5 for the three Cls forms.
    // Sort and DimTop pass an array as two plain numbers, its id and its type.
    const Golden rows[] = {
        {"optional arguments record their count", "Cls\nCls 5\nCls 5,0,0 To 79,24\n",
         "L1zf0B0c81zL2zf0n5zp0f0B1c81zL3zf0n5zp0f0n0zp1f0n0zp2f0n79zp3f0n24zp4f0B5c81zL4z"},
        {"To and comma are the same separator", "Rename a$ To b$\nRename a$, b$\n",
         "L1zV00zP0V01zP1f0c37zL2zV00zP0V01zP1f0c37zL3z"},
        {"integer result into a real", "X# = Len(A$)\n", "L1zf1[V00zP0f1c5z)22s00zL2z"},
        {"real result into an integer", "A = Sqrt#(2.0)\n", "L1zf0[f1n2z.0zp0f0c226z)21s00zL2z"},
        {"real argument in fixed point", "X# = Sin#(1)\n", "L1zf1[f1n1zp0f1c229z)20s00zL2z"},
        {"a function without arguments", "A$ = Inkey$\n", "L1z[f0c53z)20S00zL2z"},
        {"empty brackets of a function", "A = FreeFile()\n", "L1zf0[f0c26z)20s00zL2z"},
        {"a '#' before Open's channel", "Open #1, 0, \"f.txt\"\n", "L1zf0n1zp0f0n0zp1\"0zP2f0c0zL2z"},
        {"a statement in brackets", "Cls(5)\n", "L1zf0n5zp0f0B1c81zL2z"},
        {"Varptr takes the string variable", "P = Varptr(S$)\n", "L1zf0[V00zc57zf0)20s00zL2z"},
        {"DimTop passes dimension, id and type", "N = DimTop(A$, 1)\n",
         "L1zf0[f0n1zp0n0zp1n1zp2c187zf0)20s00zL2z"},
        {"Sort passes id and type in integer mode", "Sort A\n", "L1zf0n0zp0n0zp1c232zL2z"},
        {"calls in an expression", "Print Rnd(5)+Abs(-3)\n",
         "L1zf0[f0n5zp0f0c13z)20m+[f0n0zm-n3zp0f0c10z)20kAdkAcY4L2z"},
        {"DIR$ reads and sets the directory", "X$ = DIR$\nDIR$ = \"a\"\n",
         "L1z[f0c28z)20S00zL2z\"0zP0f0c29zL3z"},
    };
    check_rows(rows, std::size(rows));
}

// The digit after y marks the start of a procedure (0), PopProc (1), EndProc (2) or a call (3).
// Behind y1 and y2, a 1 means that a result was left. Ids count from 1 at first mention, so a call
// may come before the definition. Parameters are the first locals: in F$[A$, B#], B# has numeric
// slot 0 and X therefore slot 1.
TEST(CompilerPcode, ProcedureCallsAndDefinitions) {
    const Golden rows[] = {
        {"called before its definition",
         "Print Sq[3]\nProcedure Sq[N]\nEndProc N*N\n",
         "L1zf0[f0n3zp0f0y31z)20kAdkAcY4L2zy01zL3zf0v000zm*v000zy21L4z"},
        {"string procedure with two kinds of parameter",
         "Procedure F$[A$, B#]\nX = 1\nEndProc A$\nPrint F$[\"a\", 1.5]\n",
         "L1zy01zL2zf0n1zs01zL3zV00zy21L4z[\"0zP0f1n1z.5zp1f0y31z)20kAikAcY4L5z"},
        {"an integer procedure in a real expression",
         "Procedure N\nEndProc 2\nX# = N\n", "L1zy01zL2zf0n2zy21L3zf1[f1y31z)22s00zL4z"},
        {"a real procedure in an integer expression",
         "Procedure R#\nPopProc 1.5\nEndProc\nA = R#\n",
         "L1zy01zL2zf1n1z.5zy11L3zy20L4zf0[f0y31z)21s00zL5z"},
        {"a statement call with empty brackets", "Procedure P\nEndProc\nP[]\nP\n",
         "L1zy01zL2zy20L3z[f0y31z)20L4z[f0y31z)20L5z"},
        {"locals of each procedure start at 0",
         "Procedure A[X]\nY = X\nEndProc\nProcedure B[S$, Z]\nW = Z\nEndProc\nQ = 1\n",
         "L1zy01zL2zf0v000zs01zL3zy20L4zy02zL5zf0v000zs01zL6zy20L7zf0n1zs00zL8z"},
    };
    check_rows(rows, std::size(rows));
}

// An If is I, a left side, F, a right side, then e for numbers or E for strings with two digits.
// The first counts = < > =< >= <> from 1 to 6; the second is 1 for Or, 2 for And, 3 for Then and 0
// for the line's end. A <> B Then thus gives e63.
TEST(CompilerPcode, IfElseEndIf) {
    // q opens the If's body, w an Else branch, and Q closes either. In each row the number of Q
    // equals that of q and w together, which is a quick check for a new row.
    const Golden rows[] = {
        {"Or and And links", "If A=1 Or B=2 And C=3 Then Print 1\n",
         "L1zIf0v000zFf0n1ze11f0v001zFf0n2ze12f0v002zFf0n3ze13qf0n1zkAdkAcY4QL2z"},
        {"comparison codes", "If A <> B Then X=1\nIf A >= B Then X=1\nIf A =< B Then X=1\n",
         "L1zIf0v000zFf0v001ze63qf0n1zs02zQL2zIf0v000zFf0v001ze53qf0n1zs02zQL3zIf0v000zFf0v001ze43qf0n1zs02zQL4z"},
        {"block If with Else", "If A$=\"x\"\nPrint 1\nElse\nPrint 2\nEndIf\n",
         "L1zIV00zF\"0zE10qL2zf0n1zkAdkAcY4L3zQwL4zf0n2zkAdkAcY4L5zQL6z"},
        {"Else on the line after a one-line If", "If A=1 Then Print 1\nElse Print 2\n",
         "L1zIf0v000zFf0n1ze13qf0n1zkAdkAcY4QL2zwf0n2zkAdkAcY4QL3z"},
        {"Else in the same line", "If A=1 Then Print 1 : Else Print 2\n",
         "L1zIf0v000zFf0n1ze13qf0n1zkAdkAcY4O1zQwf0n2zkAdkAcY4QL2z"},
        {"nested one-line Ifs close together", "If A=1 Then If B=2 Then Print 1\nPrint 2\n",
         "L1zIf0v000zFf0n1ze13qIf0v001zFf0n2ze13qf0n1zkAdkAcY4QQL2zf0n2zkAdkAcY4L3z"},
        {"Else with text closes a block If at its line's end", "If A=1\nPrint 1\nElse Print 2\nPrint 3\n",
         "L1zIf0v000zFf0n1ze10qL2zf0n1zkAdkAcY4L3zQwf0n2zkAdkAcY4QL4zf0n3zkAdkAcY4L5z"},
        {"a real comparison", "If X# > 0.5 Then Print 1\n",
         "L1zIf1v020zFf1n0z.5ze33qf0n1zkAdkAcY4QL2z"},
        // The block's EndIf closes the Else's branch and then the block itself.
        {"a lone Else after a one-line If inside a block belongs to the block",
         "If B=1\nIf A=1 Then Print 1\nElse\nPrint 2\nEndIf\n",
         "L1zIf0v000zFf0n1ze10qL2zIf0v001zFf0n1ze13qf0n1zkAdkAcY4QL3zwL4zf0n2zkAdkAcY4L5zQQL6z"},
        {"the block's Else closes a lone Else's branch first",
         "If B=1\nIf A=1 Then Print 1\nElse\nPrint 2\nElse\nPrint 3\nEndIf\n",
         "L1zIf0v000zFf0n1ze10qL2zIf0v001zFf0n1ze13qf0n1zkAdkAcY4QL3zwL4zf0n2zkAdkAcY4L5zQQwL6zf0n3zkAdkAcY4L7zQL8z"},
        {"a lone Else after a one-line If opens its own block",
         "If A=1 Then Print 1\nElse\nPrint 2\nEndIf\nPrint 3\n",
         "L1zIf0v000zFf0n1ze13qf0n1zkAdkAcY4QL2zwL3zf0n2zkAdkAcY4L4zQL5zf0n3zkAdkAcY4L6z"},
        {"Sort after a real condition still passes integer ids", "If X# > 0.5 Then Sort A\n",
         "L1zIf1v020zFf1n0z.5ze33qf0n0zp0n0zp1c232zQL2z"},
    };
    check_rows(rows, std::size(rows));
}

// The limit and the step stand behind H, and both name the control variable by scope and slot; a
// left-out step is the constant 1. Until keeps its left side with l2, then compares with l4 for
// numbers or l3 for strings. The comparison code and the loop's id follow, so l360z is a string <>
// that closes loop 0.
TEST(CompilerPcode, Loops) {
    const Golden rows[] = {
        {"For with Step on one line", "For I=1 To 10 Step 4: Print I: Next\n",
         "L1zf0n1zs00zH0zf0n10zh0z00zf0n4zX0z00zO1zf0v000zkAdkAcY4O2zx0zL2z"},
        {"For without Step steps by 1", "For I=5 To 1\nNext I\n", "L1zf0n5zs00zH0zf0n1zh0z00zn1zX0z00zL2zx0zL3z"},
        {"real For", "For X#=0 To 1 Step 0.5\nNext\n",
         "L1zf1n0zs00zH0zf1n1zh0z00zf1n0z.5zX0z00zL2zx0zL3z"},
        {"global control variable", "Gobal G\nFor G=1 To 2\nPopFor\nNext G\n",
         "L1zL2zf0n1zs17zH0zf0n2zh0z17zn1zX0z17zL3zK30zL4zx0zL5z"},
        {"Next closes several", "For I=1 To 2\nFor J=1 To 2\nNext J, I\n",
         "L1zf0n1zs00zH0zf0n2zh0z00zn1zX0z00zL2zf0n1zs01zH1zf0n2zh1z01zn1zX1z01zL3zx1zx0zL4z"},
        {"Do, PopLoop, Loop", "Do\nPopLoop\nLoop\n", "L1zL2zK40zL3zK20zL4z"},
        {"Repeat and Until", "Repeat\nPopRepeat\nUntil I=10\n", "L1zL2zK10zL3zf0v000zl20zf0n10zl410zL4z"},
        {"Until with a string comparison in brackets", "Repeat\nUntil (A$ <> \"x\")\n",
         "L1zL2zV00zl20z\"0zl360zL3z"},
    };
    check_rows(rows, std::size(rows));
}

// Jumps name a label by an id given at first mention, so a forward Goto needs no address yet.
// Handlers put j1 (error) or j2 (break) before the same G or g. The A inside the procedure is a
// label of its own, hence G1z.
TEST(CompilerPcode, JumpsAndHandlers) {
    const Golden rows[] = {
        {"Gosub, End, label, Return", "Gosub Sub\nEnd\nSub: Return\n", "L1zg0zL2zo1L3zO1zRL4z"},
        {"Goto, Pop, Stop, Clear, Run", "Top: Goto Top\nPop : Stop : Clear : Run\n",
         "L1zO1zG0zL2zrO1zo1O2zo2O3zo3L3z"},
        {"error and break handlers", "OnErrorGoto H\nOnErrorGosub H\nOnErrorContinue\nOnBreakGoto H\nOnBreakGosub H\nH:\n",
         "L1zj1G0zL2zj1g0zL3zj1cL4zj2G0zL5zj2g0zL6zO1zL7z"},
        {"labels are scoped by procedure", "Goto A\nA:\nProcedure P\nGoto A\nA:\nEndProc\n",
         "L1zG0zL2zO1zL3zy01zL4zG1zL5zO1zL6zy20L7z"},
    };
    check_rows(rows, std::size(rows));
}

// The digit after Z is the type switched on, 1 integer, 2 string or 3 real, and the Switch's id
// follows. Cases compare with Za, Zb or Zc in the same order of types. EndSwitch adds nothing but
// its line's marker. An inner Switch takes the next id, so it reads Z11z and Za1z.
TEST(CompilerPcode, SwitchBlocks) {
    const Golden rows[] = {
        {"integer Switch with every case word",
         "Switch A\nCase 1\nPrint 1\nCase 2\nEndCase\nDefaultCase\nPopCase\nEndSwitch\n",
         "L1zf0v000zZ10zL2zZsf0n1zZa0zL3zf0n1zkAdkAcY4L4zZsf0n2zZa0zL5zZx0zL6zZsZv0zL7zZz0zL8zL9z"},
        {"string Switch", "Switch A$\nCase \"x\"\nEndSwitch\n", "L1zV00zZ20zL2zZs\"0zZb0zL3zL4z"},
        {"real Switch", "Switch X#\nCase 1.5\nEndSwitch\n", "L1zf1v020zZ30zL2zZsf1n1z.5zZc0zL3zL4z"},
        {"nested Switch inside a Case", "Switch A\nCase 1\nSwitch B\nCase 2\nEndSwitch\nEndSwitch\n",
         "L1zf0v000zZ10zL2zZsf0n1zZa0zL3zf0v001zZ11zL4zZsf0n2zZa1zL5zL6zL7z"},
    };
    check_rows(rows, std::size(rows));
}

// Declarations such as Float and Gobal leave only line markers. An index carries M7, M8 or M9 if
// it is the first, middle or last of several; a lone index has none. Assigning to an element uses
// up a numeric slot: after B(1,2) = 5, X gets slot 1, while in the three-index row, which only
// reads, it gets slot 0.
TEST(CompilerPcode, DataAndDeclarations) {
    const Golden rows[] = {
        {"Data items and Read", "Data 1,-2.5,\"hi\"\nRead A,B#,C$\n",
         "L1zDn1zD-n2z.5zD\"0zL2zf0D000zf1D001zf0D100zL3z"},
        {"hexadecimal Data and Restore", "Here: Data $10, 3.000\nRestore Here\n",
         "L1zO1zDn16zDn3z.000zL2zDd0zL3z"},
        {"Dim of one, two and three dimensions", "Dim A(3), B$(2,3)\nDim C#(1,2,3)\n",
         "L1zf0n3zM10zf0n2zM61f0n3zM11zL2zf0n1zM61f0n2zM62f0n3zM12zL3z"},
        {"array elements read and written", "Dim B(1,2)\nB(1,2) = 5\nX = B(0,1)\nC(4) = 1\n",
         "L1zf0n1zM61f0n2zM10zL2zf0n1zM70zf0n2zM90z2(f0n5zM40zL3zf0(f0n0zM70zf0n1zM90z2f0M20zs01zL4zf0n4z(f0n1zM41zL5z"},
        {"three indexes", "Dim B(1,2,3)\nX=B(1,2,3)\n",
         "L1zf0n1zM61f0n2zM62f0n3zM10zL2zf0(f0n1zM70zf0n2zM80z2f0n3zM90z3f0M20zs00zL3z"},
        {"Float and String let the suffix be left out", "Float X\nX = 1.5\nString S\nS = \"a\"\nInt K, L\nK = 2\n",
         "L1zL2zf1n1z.5zs00zL3zL4z\"0zS00zL5zL6zf0n2zs01zL7z"},
        {"Gobal declares globals", "Gobal G, H$\nH$ = \"a\" : G = 1\n", "L1zL2z\"0zS11zO1zf0n1zs17zL3z"},
    };
    check_rows(rows, std::size(rows));
}

// After k, A is the normal output and a is a channel; then d prints a number, i a string, b a tab
// and c ends the line. A trailing ; or , leaves out the c. Input's J takes source, type, scope and
// slot, so J0200z reads a real from the keyboard into local slot 0.
TEST(CompilerPcode, PrintInputAndPolygons) {
    const Golden rows[] = {
        {"empty Print", "Print\n", "L1zkAcY4L2z"},
        {"';' keeps the line open", "Print 1;\n", "L1zf0n1zkAdY4L2z"},
        {"',' tabs", "Print 1,2\n", "L1zf0n1zkAdkAbf0n2zkAdkAcY4L2z"},
        {"a text and a trailing ','", "Print \"a\",\n", "L1z\"0zkAikAbY4L2z"},
        {"Print to a channel", "Print #1, A\n", "L1zf0n1zkaaf0v000zkadkacY4L2z"},
        {"Print to a channel with no item", "Print #1\n", "L1zf0n1zkaakacY4L2z"},
        {"Lprint switches the printer on and off", "Lprint \"x\"\n", "L1zY3\"0zkAikAcY4L2z"},
        {"keyboard Input with a prompt", "Input \"Name\";N$, A#\n", "L1z\"0zkAiJ0100zkAbJ0200zL2z"},
        {"Input from a channel", "Input #2, X\n", "L1zf0n2zkaaJ1000zL2z"},
        {"Polygon fills", "Polygon 0,0 To 10,0 To 5,5\n",
         "L1zf0n0zY1f0n0zY1f0n10zY1f0n0zY1f0n5zY1f0n5zY1Y2L2z"},
        {"Polyline in brackets with commas", "Polyline (1,2,3,4,5,6)\n",
         "L1zf0n1zY1f0n2zY1f0n3zY1f0n4zY1f0n5zY1f0n6zY1Y5L2z"},
    };
    check_rows(rows, std::size(rows));
}

// The expected p-code is that of the rewritten text. A macro's argument goes in without brackets:
// SQ(B+1) becomes B+1*B+1, which from left to right gives 7 for B = 2, not 9.
TEST(CompilerPcode, PreprocessedLines) {
    const Golden rows[] = {
        {"character and binary literals", "Print 'A' + %1010\n", "L1zf0n65zm+n10zkAdkAcY4L2z"},
        {"a define outside a string, not inside", "AutoUpdate On: Print \"On\"\n",
         "L1zf0n1zp0f0c204zO1z\"0zkAikAcY4L2z"},
        {"a later Define hides a built-in one", "Define On = 5\nPrint On\n", "L1zL2zf0n5zkAdkAcY4L3z"},
        {"Inc and a DefFn macro", "Inc X\nDefFn SQ(A) = A*A\nY = SQ(B+1)\n",
         "L1zf0v000zm+n1zs00zL2zL3zf0v002zm+n1zm*v002zm+n1zs01zL4z"},
        {"Rem drops the rest of the line", "REM THIS IS TEXT: PRINT 1\n", "L1zL2z"},
        {"structure members become variables",
         "Struct P(10) = X, N$\nP(I).X = 5\nPrint P(1).N$\nStruct R = C\nR.C = 2\n",
         "L1zf0n10zM10zf0n10zM11zL2zf0v001z(f0n5zM40zL3z(f0n1zf0M31zkAikAcY4L4zL5zf0n2zs02zL6z"},
        {"a global structure declares globals", "GlobalStruct Q = A, B\nQ.B = 1\n", "L1zL2zf0n1zs18zL3z"},
        {"defines inside a structure array's bracket", "Struct P(4) = X\nDefine K = 2\nP(K).X = 1\n",
         "L1zf0n4zM10zL2zL3zf0n2z(f0n1zM40zL4z"},
    };
    check_rows(rows, std::size(rows));
}

// The included file numbers its own lines, so a second L1z follows the marker of the Include's
// line. The rest of that line is compiled after the file, as O1z, and the outer program then goes
// on with its own L2z.
TEST(CompilerPcode, IncludeFilesContinueTheirLine) {
    Compiled c = compile_source("Include \"inc.qel\" : Print 3\nPrint 2\n", {{"inc.qel", "Print 1\nX=5\n"}});
    EXPECT_EQ(c.report, "");
    EXPECT_EQ(c.pcode, "L1zL1zf0n1zkAdkAcY4L2zf0n5zs00zO1zf0n3zkAdkAcY4L2zf0n2zkAdkAcY4L3z");
    EXPECT_EQ(c.leaked, 0);
}

TEST(CompilerPcode, FractionsLongerThan32BitsKeepTheirDigits) {
    // 25 fraction digits: a value of that many digits does not fit 32 bits.
    Compiled c = compile_source("X# = 1.0000000000000000000000123\n");
    EXPECT_EQ(c.pcode, "L1zf1n1z.0000000000000000000000123zs00zL2z");
    // Data keeps its digits as text too, down to the trailing 0 that a numeric value would lose.
    c = compile_source("Data 0.98765432109876543210\n");
    EXPECT_EQ(c.pcode, "L1zDn0z.98765432109876543210zL2z");
}
