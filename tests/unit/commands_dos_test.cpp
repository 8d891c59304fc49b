// The DOS commands over the PC stand-in: find-first/next with the attribute
// rules, directories, renaming, deleting and attributes in a scratch tree,
// drives and free space, date and time on the virtual clock, the timed waits
// and the speaker, program execution, and the DOS state a run starts from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interp/engine.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/extender.h"
#include "platform/pit.h"
#include "platform/vpc.h"
#include "runtime/core/commands.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/wait_loop.h"
#include "runtime/run.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;
using cmdtest::ret_text;

namespace fs = std::filesystem;

namespace {

// A fresh machine whose clock starts on 5 March 1998 at 10:00:00.00, and a
// scratch directory as the current directory.
struct DosTest : cmdtest::CommandTest {
    // The directory to return to after the test, and the scratch tree that TearDown deletes.
    fs::path old_dir, dir;
    void SetUp() override {
        // The machine is reset before CommandTest::SetUp starts the run, so the run begins on the
        // fixed clock. Taking the time from the host would make the exact date and time texts
        // below impossible to compare.
        VpcConfig c = vpc_test_config();
        c.datetime_from_host = false;
        c.year = 1998, c.month = 3, c.day = 5, c.hour = 10, c.minute = 0, c.second = 0, c.hundredths = 0;
        vpc_reset(c);
        old_dir = fs::current_path();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qel_dos_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        CommandTest::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the run ends while the scratch directory is still current, then
        // the old directory is restored, and only then is the tree removed.
        CommandTest::TearDown();
        fs::current_path(old_dir);
        std::error_code ec;
        // Tests leave files read-only through SetAttrib, so the owner's rights are added back to
        // the entries before the tree is deleted.
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        // The break request and its flag are global state, so both are cleared here to keep a
        // break raised in one test from ending a wait in the next.
        extender_take_ctrl_break();
        hadctrlbreak = 0;
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next command looks at it.
    static void write(const std::string& name, const std::string& bytes = "x") {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Every name FindFirst$ and FindNext$ give for a pattern and attributes.
    std::vector<std::string> find_all(const char* pattern, int32_t attrib) {
        std::vector<std::string> names;
        EXPECT_EQ(call(kCmdFindFirst, {pattern, attrib}), 0);
        // The end of a search is an empty name with status 0, not an error status, so the text
        // decides when to stop.
        while (!ret_text().empty()) {
            names.push_back(ret_text());
            EXPECT_EQ(call(kCmdFindNext, {}), 0);
            // A search that did not end would stop here with 51 names and fail the caller's
            // comparison instead of hanging.
            if (names.size() > 50) break;
        }
        return names;
    }
};

// Kept first: FindFirst has not yet been called in this process.
TEST_F(DosTest, FindNextBeforeFindFirstIsRefused) {
    EXPECT_EQ(call(kCmdFindNext, {}), 24);
    EXPECT_EQ(call(kCmdFindFirst, {"nothing.*", 0}), 0);  // called, though nothing matched
    EXPECT_EQ(ret_text(), "");
    EXPECT_EQ(call(kCmdFindNext, {}), 0);
    EXPECT_EQ(ret_text(), "");
}

TEST_F(DosTest, FindFirstAcceptsOnlyTheExactAttributeByte) {
    write("plain.txt");
    write("other.dat");
    write("ro.txt");
    // The leading dot is what makes this file hidden; its attribute byte is expected to be 34,
    // archive 32 plus hidden 2.
    write(".secret");
    fs::create_directory("subdir");
    ASSERT_EQ(call(kCmdSetAttrib, {"ro.txt", 33}), 0);  // read-only and archive
    // 0: plain files only (archive alone); read-only, hidden and directories skipped.
    EXPECT_EQ(find_all("*.*", 0), (std::vector<std::string>{"OTHER.DAT", "PLAIN.TXT"}));
    // 16: directories only, "." and ".." first in a subdirectory.
    EXPECT_EQ(find_all("*.*", 16), (std::vector<std::string>{".", "..", "SUBDIR"}));
    // 33 is 32 + 1, so only the read-only file matches; with 32 on the next line the same pattern
    // finds only the plain one. The case of the pattern makes no difference.
    EXPECT_EQ(find_all("*.TXT", 33), (std::vector<std::string>{"RO.TXT"}));
    EXPECT_EQ(find_all("*.txt", 32), (std::vector<std::string>{"PLAIN.TXT"}));
    EXPECT_EQ(find_all("*.*", 34), (std::vector<std::string>{".SECRET"}));
    EXPECT_EQ(find_all("nomatch.*", 0), std::vector<std::string>{});
    EXPECT_EQ(call(kCmdFindNext, {}), 0);  // after the end the search stays ended
    EXPECT_EQ(ret_text(), "");
}

TEST_F(DosTest, DirectoriesAreMadeEnteredAndRemoved) {
    ASSERT_EQ(call(kCmdMkDir, {"Work"}), 0);
    EXPECT_TRUE(fs::is_directory("Work"));
    EXPECT_EQ(call(kCmdMkDir, {"WORK"}), 19);  // exists already
    ASSERT_EQ(call(kCmdSetDir, {"work"}), 0);  // found without regard to case
    ASSERT_EQ(call(kCmdGetDir, {}), 0);
    std::string where = ret_text();
    EXPECT_EQ(where.substr(0, 3), "C:\\");
    // The last five characters are the backslash and WORK: the directory was made as "Work" and
    // entered as "work", yet the path comes back in capitals.
    EXPECT_EQ(where.substr(where.size() - 5), "\\WORK");
    EXPECT_EQ(where.find('/'), std::string::npos);
    // KillDir below names the directory relative to its parent, so the test has to step out of it
    // first.
    ASSERT_EQ(call(kCmdSetDir, {".."}), 0);
    EXPECT_EQ(call(kCmdSetDir, {"nowhere"}), 19);
    EXPECT_EQ(call(kCmdKillDir, {"nowhere"}), 19);
    ASSERT_EQ(call(kCmdKillDir, {"WORK"}), 0);
    EXPECT_FALSE(fs::exists("Work"));
}

TEST_F(DosTest, GetDirOfALongPathIsCutAtEightyCharacters) {
    fs::path deep = dir;
    // Ten parts of 8 characters with their separator and two of 9 add 98 characters, so the path
    // passes 80 however short the scratch directory's name is.
    for (int i = 0; i < 12; ++i) deep /= "level_" + std::to_string(i);
    fs::create_directories(deep);
    fs::current_path(deep);
    std::string full = dos_getcwd();
    ASSERT_GT(full.size(), 80u);
    ASSERT_EQ(call(kCmdGetDir, {}), 0);
    EXPECT_EQ(ret_text(), full.substr(0, 80));
    for (char c : ret_text()) EXPECT_FALSE(c >= 'a' && c <= 'z');
}

TEST_F(DosTest, RenameNeverReplacesAnything) {
    write("a.txt", "A");
    write("b.txt", "B");
    fs::create_directory("d");
    EXPECT_EQ(call(kCmdRename, {"missing.txt", "c.txt"}), 21);
    EXPECT_EQ(call(kCmdRename, {"a.txt", "b.txt"}), 22);
    // 22 means the new name is taken, and "D" collides with "d" because names are matched without
    // regard to case.
    EXPECT_EQ(call(kCmdRename, {"a.txt", "D"}), 22);  // a directory's name is taken too
    EXPECT_EQ(call(kCmdRename, {"d", "e"}), 21);       // a directory is no file
    // This works only if the refused calls above left a.txt in place under its own name.
    ASSERT_EQ(call(kCmdRename, {"A.TXT", "c.txt"}), 0);
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_TRUE(fs::exists("c.txt"));
    EXPECT_TRUE(fs::exists("b.txt"));
}

TEST_F(DosTest, KillRemovesFilesButNeverDirectories) {
    write("gone.txt");
    fs::create_directory("keep");
    ASSERT_EQ(call(kCmdKill, {"GONE.TXT"}), 0);
    EXPECT_FALSE(fs::exists("gone.txt"));
    EXPECT_EQ(call(kCmdKill, {"gone.txt"}), 21);
    // A directory gives the same status as a missing file, 21, while a read-only file below has
    // its own, 23.
    EXPECT_EQ(call(kCmdKill, {"keep"}), 21);
    EXPECT_TRUE(fs::is_directory("keep"));
    write("locked.txt");
    ASSERT_EQ(call(kCmdSetAttrib, {"locked.txt", 1}), 0);
    EXPECT_EQ(call(kCmdKill, {"locked.txt"}), 23);  // DOS refuses a read-only file
    EXPECT_TRUE(fs::exists("locked.txt"));
}

TEST_F(DosTest, AttributesAreTheDosBits) {
    write("f.txt");
    fs::create_directory("sub");
    ASSERT_EQ(call(kCmdGetAttrib, {"f.txt"}), 0);
    EXPECT_EQ(ret_int, 32);
    ASSERT_EQ(call(kCmdSetAttrib, {"f.txt", 33}), 0);
    ASSERT_EQ(call(kCmdGetAttrib, {"F.TXT"}), 0);
    EXPECT_EQ(ret_int, 33);
    // SetAttrib replaces the attributes rather than adding to them: writing 32 over 33 clears the
    // read-only bit.
    ASSERT_EQ(call(kCmdSetAttrib, {"f.txt", 32}), 0);
    ASSERT_EQ(call(kCmdGetAttrib, {"f.txt"}), 0);
    EXPECT_EQ(ret_int, 32);
    EXPECT_EQ(call(kCmdGetAttrib, {"none.txt"}), 21);
    EXPECT_EQ(call(kCmdSetAttrib, {"none.txt", 1}), 21);
    EXPECT_EQ(call(kCmdGetAttrib, {"sub"}), 21);
}

TEST_F(DosTest, DrivesAndFreeSpace) {
    ASSERT_EQ(call(kCmdGetDrive, {}), 0);
    EXPECT_EQ(ret_text(), "C");
    ASSERT_EQ(call(kCmdSetDrive, {"c:"}), 0);
    EXPECT_GE(ret_int, 5);  // the number of drives DOS reports
    ASSERT_EQ(call(kCmdSetDrive, {"Q"}), 0);  // no such drive: the current one stays
    ASSERT_EQ(call(kCmdGetDrive, {}), 0);
    EXPECT_EQ(ret_text(), "C");
    DosDiskFree d{};
    ASSERT_TRUE(dos_getdfree(0, &d));
    ASSERT_EQ(call(kCmdDfree, {}), 0);
    // The cast on the first factor makes the whole product 64-bit. Dfree returns 32 bits and stops
    // at INT32_MAX, so 3 GB free is expected as 2147483647.
    int64_t expect = int64_t(d.available_clusters) * d.bytes_per_sector * d.sectors_per_cluster;
    EXPECT_EQ(ret_int, expect > INT32_MAX ? INT32_MAX : expect);
    EXPECT_GE(ret_int, 0);
}

TEST_F(DosTest, DateAndTimeReadTheVirtualClock) {
    ASSERT_EQ(call(kCmdDate, {}), 0);
    EXPECT_EQ(ret_text(), "05-03-1998");
    ASSERT_EQ(call(kCmdTime, {}), 0);
    EXPECT_EQ(ret_text(), "10:00:00");
    // Timer multiplies the four parts of the time, so the zero minute keeps it at 0 even if the
    // hundredths have moved on.
    ASSERT_EQ(call(kCmdTimer, {}), 0);
    EXPECT_EQ(ret_int, 0);  // 10 x 0 x 0 x 0
    struct {
        // A part outside the range gives status 12 and leaves 0 in ret_int. Dates have parts 0 to
        // 2, but times go up to 3, the hundredths, so 3 is refused only for GetDate.
        int32_t cmd, part, status, value;
    } cases[] = {
        {kCmdGetDate, 0, 0, 1998}, {kCmdGetDate, 1, 0, 3}, {kCmdGetDate, 2, 0, 5}, {kCmdGetDate, 3, 12, 0},
        {kCmdGetDate, -1, 12, 0},  {kCmdGetTime, 0, 0, 10}, {kCmdGetTime, 1, 0, 0}, {kCmdGetTime, 4, 12, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.cmd, {c.part}), c.status) << c.cmd << " " << c.part;
        EXPECT_EQ(ret_int, c.value) << c.cmd << " " << c.part;
    }
}

TEST_F(DosTest, SetTimeAndSetDateReplaceOnePart) {
    // 256 + 30 is 286, whose low byte is 30, so the minute becomes 30.
    ASSERT_EQ(call(kCmdSetTime, {1, 256 + 30}), 0);  // the value's low byte
    ASSERT_EQ(call(kCmdSetTime, {2, 7}), 0);
    ASSERT_EQ(call(kCmdGetTime, {1}), 0);
    EXPECT_EQ(ret_int, 30);
    ASSERT_EQ(call(kCmdGetTime, {0}), 0);
    EXPECT_EQ(ret_int, 10);
    ASSERT_EQ(call(kCmdTime, {}), 0);
    EXPECT_EQ(ret_text(), "10:30:07");
    EXPECT_EQ(call(kCmdSetTime, {4, 1}), 12);
    // Year, month and day are set one by one, and each step is a real date: 5 March 2001, 5
    // December 2001, then 31 December 2001.
    ASSERT_EQ(call(kCmdSetDate, {0, 2001}), 0);
    ASSERT_EQ(call(kCmdSetDate, {1, 12}), 0);
    ASSERT_EQ(call(kCmdSetDate, {2, 31}), 0);
    ASSERT_EQ(call(kCmdDate, {}), 0);
    EXPECT_EQ(ret_text(), "31-12-2001");
    EXPECT_EQ(call(kCmdSetDate, {3, 1}), 12);
    // The hundredths depend on how far the virtual clock has run, so they are read just before
    // Timer and used in the expected product, 2100 times their value.
    ASSERT_EQ(call(kCmdGetTime, {3}), 0);
    int32_t hundredths = ret_int;
    ASSERT_EQ(call(kCmdTimer, {}), 0);
    EXPECT_EQ(ret_int, 10 * 30 * 7 * hundredths);
}

TEST_F(DosTest, WaitAndSleepSpendVirtualMilliseconds) {
    uint64_t t0 = vclock_ms();
    ASSERT_EQ(call(kCmdWait, {50}), 0);
    uint64_t t1 = vclock_ms();
    EXPECT_GE(t1 - t0, 50u);
    // The upper bounds leave a few milliseconds for the clock to advance around the wait itself.
    EXPECT_LT(t1 - t0, 60u);
    ASSERT_EQ(call(kCmdSleep, {30}), 0);
    uint64_t t2 = vclock_ms();
    EXPECT_GE(t2 - t1, 30u);
    EXPECT_LT(t2 - t1, 35u);
    // Negative durations return at once: both calls together must take less than 2 ms.
    ASSERT_EQ(call(kCmdSleep, {-5}), 0);
    ASSERT_EQ(call(kCmdWait, {-5}), 0);
    EXPECT_LT(vclock_ms() - t2, 2u);
}

TEST_F(DosTest, WaitEndsAtCtrlBreakOnlyWhileBreakCheckingIsOn) {
    extender_raise_ctrl_break();
    // wait_loop is called directly for its return value: 0 when the break ends it, and the full 20
    // below when breaks are ignored.
    EXPECT_EQ(wait_loop(1000), 0);
    EXPECT_EQ(hadctrlbreak, 1);
    // Cleared by hand, so that the 0 checked after the second wait shows that this wait did not
    // set it.
    hadctrlbreak = 0;
    breakon = 0;
    extender_raise_ctrl_break();
    EXPECT_EQ(wait_loop(20), 20);
    EXPECT_EQ(hadctrlbreak, 0);
    breakon = 1;
}

TEST_F(DosTest, BeepSoundsTheSpeakerForItsDuration) {
    // Counting the events already logged makes sure that the last two, read below, were added by
    // this Beep.
    size_t before = pit_speaker_log().size();
    uint64_t t0 = vclock_ms();
    ASSERT_EQ(call(kCmdBeep, {1000, 25}), 0);
    EXPECT_FALSE(pit_speaker_on());
    const auto& log = pit_speaker_log();
    ASSERT_GE(log.size(), before + 2);
    const SpeakerEvent& on = log[log.size() - 2];
    const SpeakerEvent& off = log.back();
    EXPECT_TRUE(on.on);
    // The timer chip divides its clock by a whole number, so the pitch is not exact: 1193182 /
    // 1193 is about 1000.15 Hz.
    EXPECT_NEAR(static_cast<double>(on.frequency_hz), 1000.0, 2.0);
    EXPECT_FALSE(off.on);
    EXPECT_GE((off.time_ns - on.time_ns) / kNsPerMs, 25u);
    EXPECT_GE(vclock_ms() - t0, 25u);
}

// Whatever the run before left, a run starts with no FindFirst called, every
// register 0 and the drive table probed again at its first use.
TEST_F(DosTest, ARunStartsWithNoSearchNoRegistersAndNoDriveTable) {
    write("one.txt");
    ASSERT_EQ(call(kCmdFindFirst, {"*.*", 0}), 0);
    ASSERT_EQ(ret_text(), "ONE.TXT");
    // Registers 16 and 27 get values other than 0, so reading 0 later shows that the new run
    // cleared them.
    ASSERT_EQ(call(kCmdSetReg, {16, -1}), 0);
    ASSERT_EQ(call(kCmdSetReg, {27, 0x1234}), 0);
    ASSERT_EQ(call(kCmdGetDriveInfo, {"C"}), 0);
    ASSERT_TRUE(drive_types_built);
    // The next run starts afresh.
    runtime_run_end();
    const RunLimits limits = default_run_limits();
    ASSERT_EQ(runtime_run_start(&limits, true), 0);
    EXPECT_EQ(call(kCmdFindNext, {}), 24);
    for (int32_t n : {0, 8, 16, 27}) {
        ASSERT_EQ(call(kCmdReadReg, {n}), 0);
        EXPECT_EQ(ret_int, 0) << "register " << n;
    }
    // Checked before GetDriveInfo is called again, since that call builds the table.
    EXPECT_FALSE(drive_types_built);
    EXPECT_EQ(call(kCmdGetDriveInfo, {"C"}), 0);
    EXPECT_EQ(ret_int, 2);
}

TEST_F(DosTest, ExecGivesTheCommandsExitStatus) {
    // "exit" is a shell built-in and the next command uses a redirection, so both need Exec to
    // pass its text to a command shell.
    ASSERT_EQ(call(kCmdExec, {"exit 3"}), 0);
    EXPECT_EQ(ret_int, 3);
    ASSERT_EQ(call(kCmdExec, {"echo made > made.txt"}), 0);
    EXPECT_EQ(ret_int, 0);
    EXPECT_TRUE(fs::exists("made.txt"));
}

}  // namespace
