// The file-channel commands and the file-name services, run through the
// dispatcher in a scratch directory of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/commands.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/files.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;
using cmdtest::ret_text;

namespace fs = std::filesystem;

namespace {

// A scratch directory as the current directory for a run.
struct FilesTest : cmdtest::CommandTest {
    fs::path old_dir, dir;
    void SetUp() override {
        old_dir = fs::current_path();
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/qel_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        CommandTest::SetUp();
    }
    void TearDown() override {
        CommandTest::TearDown();
        fs::current_path(old_dir);
        std::error_code ec;
        // The error_code overloads report instead of throwing, which matters here because a test
        // without ro.txt reaches this line too.
        fs::permissions(dir / "ro.txt", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    static void write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of the statement, so the bytes are flushed
        // and the file closed before a command opens it.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FilesTest, OpenChecksTheModeBeforeTheChannel) {
    EXPECT_EQ(call(kCmdOpen, {99, 3, "a.txt"}), 12);   // mode 3, though channel 99 does not exist
    EXPECT_EQ(call(kCmdOpen, {1, -1, "a.txt"}), 12);
    EXPECT_EQ(call(kCmdOpen, {0, 1, "a.txt"}), 12);    // no channel 0
    EXPECT_EQ(call(kCmdOpen, {21, 1, "a.txt"}), 12);
    // The refused calls include two with mode 1, which would create the file, so a refusal has to
    // come before the file is touched.
    EXPECT_FALSE(fs::exists("a.txt"));
}

TEST_F(FilesTest, OpenModesReadCreateAndAppend) {
    EXPECT_EQ(call(kCmdOpen, {1, 0, "missing.txt"}), 11);
    EXPECT_FALSE(fs::exists("missing.txt"));
    ASSERT_EQ(call(kCmdOpen, {1, 1, "new.txt"}), 0);  // mode 1 creates
    EXPECT_EQ(call(kCmdOpen, {1, 1, "other.txt"}), 10);
    ASSERT_EQ(call(kCmdPut, {1, 'a'}), 0);
    ASSERT_EQ(call(kCmdPut, {1, 256 + 'b'}), 0);      // the low byte
    ASSERT_EQ(call(kCmdClose, {1}), 0);
    EXPECT_EQ(read("new.txt"), "ab");
    ASSERT_EQ(call(kCmdOpen, {2, 2, "new.txt"}), 0);  // mode 2 appends
    ASSERT_EQ(call(kCmdPut, {2, 'c'}), 0);
    ASSERT_EQ(call(kCmdClose, {2}), 0);
    EXPECT_EQ(read("new.txt"), "abc");
    // The position starts at byte 0 and nothing is truncated: writing X over abc replaces the a
    // and leaves bc.
    ASSERT_EQ(call(kCmdOpen, {3, 0, "new.txt"}), 0);  // mode 0 reads and writes in place
    ASSERT_EQ(call(kCmdPut, {3, 'X'}), 0);
    ASSERT_EQ(call(kCmdClose, {3}), 0);
    EXPECT_EQ(read("new.txt"), "Xbc");
    ASSERT_EQ(call(kCmdOpen, {4, 1, "new.txt"}), 0);  // mode 1 truncates
    ASSERT_EQ(call(kCmdClose, {4}), 0);
    EXPECT_EQ(read("new.txt"), "");
}

TEST_F(FilesTest, ADirectoryDoesNotOpenOnAChannel) {
    fs::create_directory("adir");
    EXPECT_EQ(call(kCmdOpen, {1, 0, "adir"}), 11);  // Linux would open it for reading
    EXPECT_EQ(call(kCmdOpenIn, {1, "ADIR"}), 11);
    EXPECT_EQ(call(kCmdOpen, {1, 2, "adir"}), 11);
    EXPECT_EQ(call(kCmdOpenOut, {1, "adir"}), 11);
    EXPECT_TRUE(fs::is_directory("adir"));
    // Status 13 shows that none of the failed opens left channel 1 open.
    EXPECT_EQ(call(kCmdClose, {1}), 13);
}

TEST_F(FilesTest, AReadOnlyFileOpensForReading) {
    // Root is not held back by the permission bits, so the Put below would succeed instead of
    // giving 14.
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
    write("ro.txt", "xy");
    fs::permissions("ro.txt", fs::perms::owner_read);
    // Mode 0 normally allows writing. On a file without write permission the open still succeeds,
    // and the refusal is put off until the Put.
    ASSERT_EQ(call(kCmdOpen, {1, 0, "ro.txt"}), 0);
    ASSERT_EQ(call(kCmdGet, {1}), 0);
    EXPECT_EQ(ret_int, 'x');
    EXPECT_EQ(call(kCmdPut, {1, 'z'}), 14);  // opened for reading only
    ASSERT_EQ(call(kCmdClose, {1}), 0);
    ASSERT_EQ(call(kCmdOpenIn, {2, "ro.txt"}), 0);
    ASSERT_EQ(call(kCmdClose, {2}), 0);
    EXPECT_EQ(read("ro.txt"), "xy");
}

TEST_F(FilesTest, ChannelCommandsCheckTheChannelThenThatItIsOpen) {
    const int32_t cmds[] = {kCmdClose, kCmdLof, kCmdLoc, kCmdGet, kCmdPut, kCmdEof, kCmdSetLoc};
    for (int32_t c : cmds) {
        // Channels run from 1 to 20. 0 and 21 are not open either, so 12 rather than 13 proves
        // that the range is checked first; 5 is in range but closed.
        EXPECT_EQ(call(c, {0, 0}), 12) << c;
        EXPECT_EQ(call(c, {21, 0}), 12) << c;
        EXPECT_EQ(call(c, {5, 0}), 13) << c;
    }
    EXPECT_EQ(call(kCmdOpenIn, {0, "x"}), 12);
    EXPECT_EQ(call(kCmdOpenOut, {21, "x"}), 12);
}

TEST_F(FilesTest, PutThenGetEofLofAndLocAgree) {
    ASSERT_EQ(call(kCmdOpenOut, {7, "data.bin"}), 0);
    // The values include 0, 255, line feed, carriage return and 26, the DOS end-of-file character,
    // so a text-mode translation or an early stop would show.
    for (int v : {0, 1, 200, 255, 10, 13, 26}) ASSERT_EQ(call(kCmdPut, {7, v}), 0);
    ASSERT_EQ(call(kCmdLof, {7}), 0);
    EXPECT_EQ(ret_int, 7);
    ASSERT_EQ(call(kCmdLoc, {7}), 0);
    EXPECT_EQ(ret_int, 7);
    // Positions count from 0, so 2 is the third byte, 200. Lof must put the position back after
    // measuring, or the Get below reads another byte.
    ASSERT_EQ(call(kCmdSetLoc, {7, 2}), 0);
    ASSERT_EQ(call(kCmdLof, {7}), 0);  // the length, with the position kept
    EXPECT_EQ(ret_int, 7);
    ASSERT_EQ(call(kCmdLoc, {7}), 0);
    EXPECT_EQ(ret_int, 2);
    ASSERT_EQ(call(kCmdGet, {7}), 0);
    EXPECT_EQ(ret_int, 200);
    ASSERT_EQ(call(kCmdClose, {7}), 0);

    ASSERT_EQ(call(kCmdOpenIn, {7, "data.bin"}), 0);
    std::vector<int32_t> got;
    // Eof is asked before each Get. After the seventh byte it still answers 0, so an eighth Get
    // runs, returns -1 and sets the indicator that ends the loop.
    for (;;) {
        ASSERT_EQ(call(kCmdEof, {7}), 0);
        if (ret_int == -1) break;
        ASSERT_EQ(call(kCmdGet, {7}), 0);
        got.push_back(ret_int);
        ASSERT_LT(got.size(), 20u);
    }
    // The end-of-file indicator is set by the read that meets the end.
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 200, 255, 10, 13, 26, -1}));
    ASSERT_EQ(call(kCmdEof, {7}), 0);
    EXPECT_EQ(ret_int, -1);
    EXPECT_EQ(call(kCmdSetLoc, {7, -1}), 20);
    ASSERT_EQ(call(kCmdSetLoc, {7, 0}), 0);  // a seek clears the indicator
    ASSERT_EQ(call(kCmdEof, {7}), 0);
    EXPECT_EQ(ret_int, 0);
    ASSERT_EQ(call(kCmdClose, {7}), 0);
    EXPECT_EQ(call(kCmdClose, {7}), 13);
}

TEST_F(FilesTest, FreeFileIsTheLastFreeChannelInTheList) {
    ASSERT_EQ(call(kCmdFreeFile, {}), 0);
    EXPECT_EQ(ret_int, 20);
    // With 1 to 19 taken the answer is the same 20 as with all channels free: the highest free
    // number wins, not the lowest.
    for (int n = 1; n <= 19; ++n) ASSERT_EQ(call(kCmdOpenOut, {n, "f" + std::to_string(n)}), 0);
    ASSERT_EQ(call(kCmdFreeFile, {}), 0);
    EXPECT_EQ(ret_int, 20);
    ASSERT_EQ(call(kCmdOpenOut, {20, "f20"}), 0);
    ASSERT_EQ(call(kCmdFreeFile, {}), 0);
    EXPECT_EQ(ret_int, -1);
    ASSERT_EQ(call(kCmdClose, {4}), 0);
    ASSERT_EQ(call(kCmdFreeFile, {}), 0);
    EXPECT_EQ(ret_int, 4);
}

TEST_F(FilesTest, FileExistIsTrueOnlyForReadableFiles) {
    write("here.txt", "1");
    fs::create_directory("adir");
    struct {
        const char* name;
        int32_t exists;
    } cases[] = {{"here.txt", 1}, {"nothere.txt", 0}, {"adir", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdFileExist, {c.name}), 0);
        EXPECT_EQ(ret_int, c.exists) << (c.name ? c.name : "(none)");
    }
    EXPECT_EQ(fileexist("adir"), 0);  // a directory opens for reading on Linux, yet is no file
}

TEST_F(FilesTest, GetFileNameKeepsThePartAfterTheLastSeparator) {
    // Colon, backslash and slash all separate, and the rightmost one decides: a:b\c/d gives d. A
    // path ending in a separator gives an empty name.
    struct {
        const char *path, *name;
    } cases[] = {
        {"C:\\DIR\\FILE.TXT", "FILE.TXT"}, {"A:NAME", "NAME"}, {"plain.bas", "plain.bas"},
        {"dir/sub/x.y", "x.y"},            {"C:\\DIR\\", ""},  {"", ""},
        {"a:b\\c/d", "d"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdGetFileName, {c.path}), 0);
        EXPECT_EQ(ret_text(), c.name) << c.path;
    }
    // The slots are emptied and the body run directly, so no argument text is copied and the
    // failed allocation is the one for the result.
    qel_alloc_fail_after(1);
    clear_arg_slots();
    EXPECT_EQ(run_sysproc(kCmdGetFileName), 3);
}

}  // namespace
