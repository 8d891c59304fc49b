// A source read from memory and the same bytes read from a file compile to
// the same p-code and the same report: the DOS text-mode rules (CR LF, Ctrl-Z),
// a 0 byte and the line-length limit do not depend on where the text is.
#include <string>

#include "tests/unit/compiler_test_util.h"

using qel_test::compile_source;
using qel_test::Compiled;
using qel_test::SourceFrom;

namespace {

// A text ending in a quoted string that makes its line exactly `length` characters long.
std::string line_of(size_t length) { return "A$=\"" + std::string(length - 5, 'x') + "\""; }

}  // namespace

TEST(LineSource, MemoryAndFileGiveTheSameLines) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        bool compiles;
    } rows[] = {
        {"CR LF ends a line", "Print 1\r\nPrint 2\r\n", true},
        {"a CR not before LF stays in the line", "Print 1\rX\r\n", false},
        {"a CR at the very end stays in the line", "Print 1\r", false},
        {"a 0 byte inside a line ends it", "Print 1\0Print 2\nPrint 3\n"s, true},
        {"a 0 byte at the start of a line ends the text", "Print 1\n\0Print 2\n"s, true},
        {"Ctrl-Z ends the text", "Print 1\n\x1aPrint(\n", true},
        {"Ctrl-Z inside a line ends it and the text", "Print 1\x1a:Print(\n", true},
        {"Ctrl-Z after a CR", "Print 1\r\x1a\n", false},
        {"an empty text", "", true},
        {"a last line without a newline", "Print 1\nPrint 2", true},
        {"a line of 254 characters", line_of(254) + "\r\n", true},
        {"a line of 255 characters", "Print 1\r\n" + line_of(255) + "\r\n", false},
        {"a line of 300 characters", line_of(300) + "\n", false},
        {"a long line ended by a 0 byte", line_of(400) + "\0Print 2\n"s, false},
    };
    for (const auto& r : rows) {
        const Compiled memory = compile_source(r.text, {}, SourceFrom::Memory);
        const Compiled file = compile_source(r.text, {}, SourceFrom::File);
        EXPECT_EQ(memory.dumped, r.compiles) << r.name << ": " << memory.report;
        EXPECT_EQ(memory.pcode, file.pcode) << r.name;
        EXPECT_EQ(memory.report, file.report) << r.name;
        EXPECT_EQ(memory.leaked, 0) << r.name;
        EXPECT_EQ(file.leaked, 0) << r.name;
    }
}

TEST(LineSource, IncludeFilesComeFromDiskForBothSources) {
    // The include file has its own CR LF, 0 byte and Ctrl-Z; the line after
    // the Include goes on in the main text.
    const std::string main_text = "Include \"inc.qel\" : Print 3\r\nPrint 4\r\n";
    using namespace std::string_literals;
    const std::map<std::string, std::string> files = {{"inc.qel", "Print 1\r\nX=5\0Print 2\r\n\x1aPrint(\r\n"s}};
    const Compiled memory = compile_source(main_text, files, SourceFrom::Memory);
    const Compiled file = compile_source(main_text, files, SourceFrom::File);
    EXPECT_EQ(memory.report, "");
    EXPECT_EQ(memory.pcode, file.pcode);
    EXPECT_EQ(memory.pcode, "L1zL1zf0n1zkAdkAcY4L2zf0n5zs00zL3zf0n2zkAdkAcY4O1zf0n3zkAdkAcY4L2zf0n4zkAdkAcY4L3z");
    // Without the file the Include is refused the same way for both.
    EXPECT_EQ(compile_source(main_text, {}, SourceFrom::Memory).report,
              compile_source(main_text, {}, SourceFrom::File).report);
}
