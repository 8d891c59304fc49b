// Unit tests of the translator run in the process: the header's entry
// points against the command table, allocation failures at every point of a
// translation, and hostile source and extern command files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {
// The sweep below sets this to 0, 1, 2 and so on to choose which allocation of a run fails; -1
// turns the failures off.
extern long g_fail_alloc_after;
}

namespace {

// Reads a whole file into a string ("" when it is missing).
std::string slurp(const std::string& path) {
    // A file that does not open leaves the buffer empty, and the allocation test relies on that
    // when it removes MAKEIT.BAT and later expects "". Binary mode keeps line ends as they are for
    // exact comparisons.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Writes a file.
void put(const std::string& path, const std::string& text) {
    // An older file of the same name is replaced, and the stream closes on return, so the text is
    // on disk before a following run() reads it.
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A temporary directory that translations run in.
class TranslatorRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qel2c-unit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The old directory is noted before the change, since TearDown needs it to get back. The
        // tests then use bare file names, which all land in the temporary directory.
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_ = buf;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in the test body, so a sweep that stops halfway
        // cannot make the next test's allocations fail.
        qel2c::g_fail_alloc_after = -1;
        // Step out of the temporary directory before it is deleted, so that the process is not
        // left in a directory that no longer exists.
        ASSERT_EQ(chdir(old_.c_str()), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Runs qel2c with the arguments; returns the exit status, output in out_.
    int run(std::vector<std::string> args) {
        // The program name takes argv[0]. It must go in before the pointers are collected, because
        // the insertion moves the strings that they point into.
        args.insert(args.begin(), "qel2c");
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        char* text = nullptr;
        size_t len = 0;
        FILE* mem = open_memstream(&text, &len);
        int status = qel2c::run(static_cast<int>(argv.size()), argv.data(), mem);
        // The stream sets text and len reliably only once it is flushed or closed, so the close
        // comes before the copy. The buffer then belongs to the caller and is freed here; copying
        // by length keeps any zero bytes in the output.
        std::fclose(mem);
        out_.assign(text, len);
        std::free(text);
        return status;
    }
    // run() replaces out_ each time, so a test must check it before the next run.
    std::string dir_, old_, out_;
};

TEST(QelLibHeader, EntryPointsMatchTheCommandTable) {
    std::string header = slurp(std::string(QEL_SOURCE_DIR) + "/compiled/qel_lib.h");
    const std::string begin = "/* BEGIN ENTRY POINTS */\n", end = "/* END ENTRY POINTS */";
    size_t a = header.find(begin), b = header.find(end);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // The begin marker is 25 characters with its newline: found at 100, with the end marker at
    // 500, it gives a block of 375 characters from 125. Both markers stay out of the comparison.
    std::string block = header.substr(a + begin.size(), b - a - begin.size());
    EXPECT_EQ(block, qel2c::entry_point_prototypes())
        << "regenerate the block with build/tests/qel_lib_protos";
}

TEST(QelLibHeader, EveryCountAWalkCanEndAtHasAnEntryPoint) {
    std::string protos = qel2c::entry_point_prototypes();
    struct Want { const char* name; bool present; };
    // The leading space and the "(" pin down a whole name, so a longer name cannot match by
    // accident; " s_MenuSet" has no "(" and so rules out every name starting that way. The last
    // character can be a parameter count: s_Cls1 takes one, s_TdObjecta ten.
    const Want wants[] = {
        {" s_Cls0(void);", true},  {" s_Cls1(long);", true},   {" s_Cls5(long,", true},
        {" s_Cls2(", false},       {" s_Zoom8(", true},        {" s_Zooma(", true},
        {" s_Triangle7(", true},   {" s_Triangled(", true},    {" s_Box(long,", true},
        {"char* s_Left(const char*, long);", true}, {"float s_Sqrt(float);", true},
        {" s_OutPortByte(", false}, {" s_Varptr(", false},     {" s_DimTop(", false},
        {" s_Sort(", false},       {" s_MenuSet", false},      {" s_SamStatus(", false},
        {" s_TdObjecta(long, long, long, long, long, long, const char*, float, float, float);", true},
    };
    for (const Want& w : wants) EXPECT_EQ(protos.find(w.name) != std::string::npos, w.present) << w.name;
}

TEST(CountSuffix, DigitsThenLetters) {
    EXPECT_EQ(qel2c::count_suffix(0), '0');
    EXPECT_EQ(qel2c::count_suffix(9), '9');
    EXPECT_EQ(qel2c::count_suffix(10), 'a');
    EXPECT_EQ(qel2c::count_suffix(13), 'd');
}

// The translator's keywords are the shared table's, in its order, with Inc
// and Dec at 48 and 49; the lexer finds each by its name in any letter case.
TEST(TranslatorKeywords, AreTheSharedTableWithIncAndDecAt48And49) {
    std::vector<std::string> expected(keywords, keywords + kKeywordCount);
    // Both names go in before the old entry 48, so that entry becomes number 50 and all later ones
    // also move up by two.
    expected.insert(expected.begin() + 48, {"Inc", "Dec"});
    // This has to stop the test on a mismatch, because the loop indexes expected by keyword
    // number.
    ASSERT_EQ(expected.size(), static_cast<size_t>(qel2c::tkKeywordCount));
    for (int tk = 0; tk < qel2c::tkKeywordCount; tk++) {
        EXPECT_STREQ(qel2c::keyword_name(tk), expected[tk].c_str()) << "keyword " << tk;
        std::string lower = expected[tk];
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Cleared each time so that a value left by the previous lookup cannot pass for a fresh
        // one.
        qel2c::S.last_keyword = -1;
        // The result is the number plus one, which leaves 0 free for "not found", while
        // last_keyword holds the plain number: "inc" returns 49 and stores 48.
        EXPECT_EQ(qel2c::find_keyword(lower), tk + 1) << lower;
        EXPECT_EQ(qel2c::S.last_keyword, tk) << lower;
    }
    // A word that merely starts with a keyword is not that keyword.
    EXPECT_EQ(qel2c::find_keyword("Incr"), 0);
}

// Each keyword number the statement dispatch switches on names its keyword.
TEST(TranslatorKeywords, EachNumberNamesItsKeyword) {
    using namespace qel2c;
    struct Row { int tk; const char* name; };
    const Row rows[] = {
        {tkPrint, "Print"}, {tkIf, "If"}, {tkEndIf, "EndIf"}, {tkRem, "Rem"},
        {tkFor, "For"}, {tkNext, "Next"}, {tkGoto, "Goto"}, {tkGosub, "Gosub"},
        {tkReturn, "Return"}, {tkPop, "Pop"}, {tkElse, "Else"}, {tkDo, "Do"},
        {tkLoop, "Loop"}, {tkEnd, "End"}, {tkStop, "Stop"}, {tkOnErrorGoto, "OnErrorGoto"},
        {tkOnErrorGosub, "OnErrorGosub"}, {tkOnErrorContinue, "OnErrorContinue"},
        {tkInput, "Input"}, {tkDefine, "Define"}, {tkInclude, "Include"},
        {tkRestore, "Restore"}, {tkData, "Data"}, {tkRead, "Read"}, {tkClear, "Clear"},
        {tkOnBreakGoto, "OnBreakGoto"}, {tkOnBreakGosub, "OnBreakGosub"}, {tkRun, "Run"},
        {tkDim, "Dim"}, {tkRepeat, "Repeat"}, {tkUntil, "Until"}, {tkDefFn, "DefFn"},
        {tkGobal, "Gobal"}, {tkProcedure, "Procedure"}, {tkEndProc, "EndProc"},
        {tkPopProc, "PopProc"}, {tkPopFor, "PopFor"}, {tkPopLoop, "PopLoop"},
        {tkPopRepeat, "PopRepeat"}, {tkSwitch, "Switch"}, {tkEndSwitch, "EndSwitch"},
        {tkCase, "Case"}, {tkEndCase, "EndCase"}, {tkPopCase, "PopCase"},
        {tkDefaultCase, "DefaultCase"}, {tkPolygon, "Polygon"}, {tkLprint, "Lprint"},
        {tkPolyline, "Polyline"}, {tkInc, "Inc"}, {tkDec, "Dec"}, {tkStruct, "Struct"},
        {tkGlobalStruct, "GlobalStruct"}, {tkCadd, "Cadd"},
    };
    // Fails when a keyword number is added without a row here.
    EXPECT_EQ(sizeof rows / sizeof rows[0], static_cast<size_t>(tkKeywordCount));
    for (const Row& r : rows) EXPECT_STREQ(keyword_name(r.tk), r.name) << r.tk;
}

// A source that reaches every list: defines, macros, structures, arrays,
// procedures, Gobal variables, DATA and labels, For, Do and Repeat blocks,
// includes and extern commands.
const char* const kBusySource =
    "Define Size = 3\n"
    "DefFn Sq(a)=a*a\n"
    "Struct P(2) = X, N$\n"
    "GlobalStruct G = A, B$\n"
    "Gobal h$\n"
    "Dim t(Size,2), u$(4)\n"
    "Include \"inc.qel\"\n"
    "lab: Data 1,-2,\"ab\"\n"
    "Restore lab\n"
    "For i=1 To 10 Step -s\n"
    "  Do\n"
    "    Repeat\n"
    "      P(1).N$ = \"x\" + h$\n"
    "    Until i=2\n"
    "  Loop\n"
    "Next\n"
    "Gosub lab\n"
    "Procedure add[a, b$]\n"
    "  c$=b$\n"
    "EndProc a+Sq(a)\n"
    "add[1,\"s\"]\n"
    "PlayCd 2,\"t\"\n";

// Writes the busy source, its include file and an extern command file.
void write_busy_files() {
    // The three files belong together: the source includes inc.qel, which uses the source's define
    // Size, and its last line calls PlayCd, which the command file declares.
    put("busy.qel", kBusySource);
    put("inc.qel", "Print \"included\";Size\n");
    put("QEL_XTRA.CMD", "PlayCd 01 9\n");
}

TEST_F(TranslatorRun, BusySourceTranslatesCleanly) {
    write_busy_files();
    EXPECT_EQ(run({"busy.qel"}), 0) << out_;
    // The 23 lines are the 22 of the busy source plus the one of its include file.
    EXPECT_EQ(out_, "QEL2C v1.2:Operation Complete: Ok: Lines 23");
}

TEST_F(TranslatorRun, AnAllocationFailureAnywhereIsReportedAndLeaksNothing) {
    write_busy_files();
    int failures = 0;
    // Each round lets one more allocation succeed than the last. The first run without the
    // out-of-memory message has got past them all and ends the loop; 5000 only bounds the sweep.
    for (long n = 0; n < 5000; n++) {
        // Removed first, so that anything found in it afterwards was written by this run.
        std::remove("MAKEIT.BAT");
        qel2c::g_fail_alloc_after = n;
        int status = run({"busy.qel"});
        if (out_.find("OUT OF MEMORY...") == std::string::npos) {
            // Past the last allocation the run is clean again.
            EXPECT_EQ(status, 0) << out_;
            break;
        }
        failures++;
        EXPECT_EQ(status, 1) << "failing allocation " << n;
        EXPECT_EQ(out_.find("Memory Error"), std::string::npos) << "failing allocation " << n << ": " << out_;
        EXPECT_EQ(out_.find("Operation Complete"), std::string::npos) << n;
        EXPECT_TRUE(slurp("MAKEIT.BAT").empty()) << "failing allocation " << n;
    }
    // Guards against an empty sweep: if the switch had no effect, the first run would succeed and
    // the loop would end with no failure tested.
    EXPECT_GT(failures, 50);
}

TEST_F(TranslatorRun, RunsDoNotShareState) {
    put("one.qel", "Dim a(3)\nProcedure p[x$]\nEndProc\nSetMaxSam 9\nlab: Data 1\n");
    put("two.qel", "b=2\n");
    ASSERT_EQ(run({"one.qel"}), 0) << out_;
    ASSERT_EQ(run({"two.qel"}), 0) << out_;
    // This output comes from a run right after one.qel, and the next one from a run after two.qel
    // itself; they must be identical. The checks below look for traces of one.qel: its SetMaxSam 9
    // must not replace 64, nor its Data item make the data length nonzero.
    std::string second = slurp("two.C");
    ASSERT_EQ(run({"two.qel"}), 0) << out_;
    EXPECT_EQ(slurp("two.C"), second);
    EXPECT_EQ(second.find("ac_0_0"), std::string::npos);
    EXPECT_NE(second.find("int total_sam=64;"), std::string::npos);
    EXPECT_NE(second.find("long data_length=0;"), std::string::npos);
}

TEST_F(TranslatorRun, HostileSourcesNeverCrashOrLeak) {
    // The fixed seed gives the same sources every time, so a failing round can be repeated.
    std::mt19937 rng(12345);
    const std::string fragments[] = {"If ", "Then ", "Else", "EndIf", "For i=", " To ", "Step -", "Next", "\"",
                                  "'", "(", ")", "[", "]", ",", ":", "Dim ", "Procedure ", "EndProc", "Data ",
                                  "Struct ", "P(", ").", "DefFn ", "=", "a$", "b#", "1", "$", "%", "0x", "mod",
                                  "Include \"", "Rem ", "Cadd ", "Gosub ", "Return", "\\", "\n", "\r", "Box ",
                                  "Cls ", "+", "*", "/", "<>", "Switch ", "Case ", "Polygon ", "Input #",
                                  "Print #", ";", "Until ", "Repeat", "Do", "Loop", "String ", "GlobalStruct ",
                                  "DimTop(", "VarPtr(", "SetMaxSam ", "Define ", "Gobal ", "Read "};
    for (int round = 0; round < 300; round++) {
        std::string src;
        int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; k++) {
            // About one piece in five is a raw byte, zero included; the rest are language
            // fragments, so that the text gets past the lexer into the statement code.
            if (rng() % 5 == 0) src += static_cast<char>(rng() % 256);
            else src += fragments[rng() % (sizeof fragments / sizeof fragments[0])];
        }
        put("fuzz.qel", src);
        int status = run({"fuzz.qel"});
        // Either status will do for random text; what matters is that the run returns with one of
        // them.
        EXPECT_TRUE(status == 0 || status == 1) << src;
        EXPECT_EQ(out_.find("Memory Error"), std::string::npos) << src;
    }
}

TEST_F(TranslatorRun, HostileExternCommandFilesNeverCrash) {
    std::mt19937 rng(777);
    for (int round = 0; round < 200; round++) {
        std::string text;
        int n = static_cast<int>(rng() % 300);
        for (int k = 0; k < n; k++) {
            // Half of the picks are newlines, spaces or commas, which breaks the noise into lines
            // and fields; the other half are arbitrary bytes.
            int pick = static_cast<int>(rng() % 6);
            text += pick == 0 ? '\n' : pick == 1 ? ' ' : pick == 2 ? ',' : static_cast<char>(rng() % 256);
        }
        put("QEL_XTRA.CMD", text);
        EXPECT_EQ(run({"-l"}), 0);
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(out_.rfind("QEL2C v1.2:", 0), 0u);
    }
}

TEST_F(TranslatorRun, LongExternNamesAreCutTo255Characters) {
    put("QEL_XTRA.CMD", std::string(400, 'N') + " " + std::string(300, '0') + " 9\n");
    EXPECT_EQ(run({"-l"}), 0);
    // Both fields are cut, and the final 9 still arrives as its own field, so the excess
    // characters are skipped rather than read as the next field.
    EXPECT_EQ(out_, "QEL2C v1.2:Extern Command List:\n" + std::string(255, 'N') + " " + std::string(255, '0') + " 9\n");
}

// Each '(' of an array element or a call nests the expression translators
// once more; defines expanded twice (a structure array line is preprocessed
// again) could otherwise nest them past the end of the stack.
TEST_F(TranslatorRun, ExpansionsNestingTooDeeplyAreRefusedNotACrash) {
    std::string brackets;
    for (int k = 0; k < 120; k++) brackets += "q(";
    std::string bs, cs;
    for (int k = 0; k < 120; k++) bs += "B ";
    for (int k = 0; k < 120; k++) cs += "C ";
    put("deep.qel", "Dim q(1)\nStruct P(2) = X\nDefine C = " + bs + "\nDefine B = " + brackets + "\nP(1).X=" + cs + "\n");
    EXPECT_EQ(run({"deep.qel"}), 1);
    EXPECT_EQ(out_, "QEL2C v1.2:Line Too Long (line 4)\n\n1 Error(s)...\n");
    // Up to the limit the nesting is translated (here to its missing end).
    std::string b16;
    // Sixteen B's give 16 * 120 = 1920 open brackets, which are accepted; the error is then the
    // missing end and not the length.
    for (int k = 0; k < 16; k++) b16 += "B ";
    put("deep2.qel", "Dim q(1)\nDefine B = " + brackets + "\nx=" + b16 + "\n");
    EXPECT_EQ(run({"deep2.qel"}), 1);
    EXPECT_EQ(out_, "QEL2C v1.2:1Syntax Error (line 2)\n\n1 Error(s)...\n");
}

TEST_F(TranslatorRun, ALongNameInALongLineDoesNotOverrun) {
    std::string src = "a$=\"" + std::string(250, '\\') + "\"\n" + std::string(600, 'x') + "=1\n";
    put("long.qel", src);
    run({"long.qel"});
    EXPECT_EQ(out_.find("Memory Error"), std::string::npos);
    std::string c = slurp("long.C");
    // A backslash in a C string literal is written as two, so the 250 of the source become 500; a
    // run of 498 shows that the long text was not cut short.
    EXPECT_NE(c.find(std::string(498, '\\')), std::string::npos);
}

}  // namespace
