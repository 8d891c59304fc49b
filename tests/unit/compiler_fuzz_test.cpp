// Robustness of the compiler: random and garbled programs, made of the
// language's own words and operators or of raw bytes, go through the whole
// driver. Whatever they hold, compiling must end with a report or a dump,
// never a crash or an overrun, and must leave no counted allocation behind.
#include <random>

#include "tests/unit/compiler_test_util.h"

using qel_test::compile_source;
using qel_test::Compiled;

namespace {

// Pieces that programs are made of, so random lines reach deep into the compiler.
const char* const kPieces[] = {
    "Print", "If", "Then", "Else", "EndIf", "For", "To", "Step", "Next", "Goto", "Gosub", "Return",
    "Do", "Loop", "Repeat", "Until", "Switch", "Case", "EndCase", "DefaultCase", "EndSwitch",
    "Procedure", "EndProc", "PopProc", "Dim", "Data", "Read", "Restore", "Input", "Lprint",
    "Define", "DefFn", "Struct", "GlobalStruct", "Gobal", "Int", "Float", "String", "Rem",
    "Polygon", "Polyline", "Cls", "Rename", "Len", "Left$", "Mid$", "Varptr", "DimTop", "Sort",
    "Sqrt#", "Inc", "Dec", "On", "Mod", "Or", "And", "Err_No", "Param#", "SETMAXBANK", "DIR$",
    "A", "B$", "C#", "X", "P", "Q", "F", "F$", "L1", "_P_X", "P.X", "P(1).X",
    "1", "2.5", "-3", "$FF", "0x1f", "%101", "'A'", "1.0000000000000000000000001",
    "\"text\"", "\"a\"\"b\"", "\"", "(", ")", "[", "]", ",", ";", ":", "=", "<", ">", "<>", ">=",
    "+", "-", "*", "/", "&", "|", "^", "~", "#", ".", "'", " ", " ", "\t",
};

// A random line of language pieces.
std::string piece_line(std::mt19937& rng) {
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> count(0, 14);
    std::string s;
    for (int n = count(rng); n > 0; --n) {
        s += kPieces[pick(rng)];
        if (rng() % 3) s += ' ';
    }
    return s;
}

// A random line of raw bytes (no line ends, which split lines).
std::string byte_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> len(0, 60);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s;
    for (int n = len(rng); n > 0; --n) {
        int b = byte(rng);
        if (b == '\n' || b == '\r' || b == 0x1A) b = ' ';
        s += static_cast<char>(b);
    }
    return s;
}

}  // namespace

TEST(CompilerFuzz, RandomProgramsNeverCrashOrLeak) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 1500; ++round) {
        std::string program;
        const int lines = 1 + static_cast<int>(rng() % 6);
        for (int k = 0; k < lines; ++k) program += (rng() % 4 ? piece_line(rng) : byte_line(rng)) + "\n";
        Compiled c = compile_source(program);
        ASSERT_EQ(c.leaked, 0) << program;
        // Either the program compiled (p-code ending with the end byte) or it
        // was refused with a report.
        if (c.dumped)
            ASSERT_TRUE(c.ends_with_end_byte) << program;
        else
            ASSERT_FALSE(c.report.empty()) << program;
    }
}

TEST(CompilerFuzz, LongLinesOfRepeatedPiecesStayInsideTheBuffers) {
    std::mt19937 rng(7);
    for (const char* piece : kPieces) {
        std::string line;
        while (line.size() + std::strlen(piece) + 1 < 254) line += std::string(piece) + (rng() % 2 ? " " : "");
        // Macros that multiply a long line must be refused, never overrun it.
        Compiled c = compile_source("DefFn W(A) = A A A A A A A A A A A A A A A A A A A A A A A A A A A A\n"
                                    "X = W(" + line + ")\n" + line + "\n");
        ASSERT_EQ(c.leaked, 0) << piece;
    }
}
