// DOS and BIOS services of the PC stand-in: the DOS path layer with
// wildcards, attributes and find-first/next, the current directory, date and
// time on the virtual clock, the speaker, command execution, and the BIOS
// services for the mouse, printer, joystick, keyboard, video and drives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include "platform/bios_keyboard.h"
#include "platform/conio.h"
#include "platform/dos_file.h"
#include "platform/dos_services.h"
#include "platform/dpmi.h"
#include "platform/gameport.h"
#include "platform/mouse.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "platform/vpc.h"

namespace fs = std::filesystem;

namespace {

// Issue a real-mode interrupt with AX (and optional BX, CX, DX) set.
DpmiRegs call(int vec, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    // Registers the caller doesn't name go in as zero. The same block takes the input in and
    // brings the results and the carry flag back, so a test reads both from the returned copy.
    DpmiRegs r{};
    r.set_ax(ax);
    r.set_bx(bx);
    r.set_cx(cx);
    r.set_dx(dx);
    dpmi_simulate_real_mode_interrupt(vec, &r);
    return r;
}

// A directory tree as drive C: data.bin, plain.txt, ro.txt (read-only),
// .hid (hidden), and sub/ with inner.dat.
struct DosFilesTest : testing::Test {
    // `root` is the host directory that stands behind drive C:. `saved` is the process's own
    // working directory, which SetUp changes and TearDown must put back for later tests.
    fs::path root, saved;
    void SetUp() override {
        saved = fs::current_path();
        // The process id keeps test runs going on at the same time out of each other's tree. The
        // remove_all after it clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("qel_dos_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        // Opening for writing and closing at once makes empty files. sub/ has to exist before
        // inner.dat can be made in it.
        for (const char* n : {"data.bin", "plain.txt", "ro.txt", ".hid", "sub/inner.dat"})
            std::fclose(std::fopen((root / n).c_str(), "wb"));
        chmod((root / "ro.txt").c_str(), 0444);
        // With the host's working directory at the root of C:, DOS names without a drive or a
        // leading backslash resolve inside the tree.
        fs::current_path(root);
        VpcConfig c = vpc_test_config();
        c.drives = {{'C', DriveKind::Fixed, root.string()}};
        vpc_reset(c);
    }
    void TearDown() override {
        // Step out of the tree before it is removed, so the process isn't left in a directory that
        // no longer exists.
        fs::current_path(saved);
        chmod((root / "ro.txt").c_str(), 0644);
        fs::remove_all(root);
    }
    // Every name a search lists.
    static std::set<std::string> find_all(const char* pattern, int attrib) {
        // A set drops order and duplicates, so tests that care about the order of entries run
        // their own loop instead.
        std::set<std::string> names;
        DosFindData f;
        // Zero means that `f` holds an entry. The first other result ends the loop, so a search
        // made here runs to its end.
        for (int r = dos_findfirst(pattern, attrib, &f); r == 0; r = dos_findnext(&f)) names.insert(f.name);
        return names;
    }
};

// Case is ignored, and name and extension are matched apart. "*" has no extension, so it takes
// FILE but not FILE.TXT, while "*.*" also takes README, which has none.
TEST(DosWildcard, FollowsDosNameAndExtensionRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},     {"*.*", "FILE.TXT", true},  {"*", "FILE", true},
        {"*", "FILE.TXT", false},    {"*.", "FILE", true},       {"*.TXT", "file.txt", true},
        {"?.TXT", "A.TXT", true},    {"??.TXT", "A.TXT", true},  {"?.TXT", "AB.TXT", false},
        {"A?C", "ABC", true},        {"A?C", "AC", false},       {"*.T?T", "X.TXT", true},
        {"DATA.*", "data.bin", true}, {"F*.TXT", "GOO.TXT", false}, {"F*X.TXT", "FOO.TXT", true},
        {"*.BAS", "x.bas.bak", false}, {"*.*", "..", true},       {"*.BAK", "..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST_F(DosFilesTest, LookupFindsUpperCaseNamesWhateverTheirHostCase) {
    FILE* f = dos_fopen("DATA.BIN", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Parts that exist come back in the host's spelling, so SUB becomes sub. Forward slashes serve
    // as well as backslashes.
    EXPECT_EQ(dos_resolve_path("C:\\SUB\\INNER.DAT"), (root / "sub" / "inner.dat").string());
    EXPECT_EQ(dos_resolve_path("Sub/Inner.Dat"), (root / "sub" / "inner.dat").string());
    EXPECT_EQ(dos_resolve_path("\\sub\\..\\DATA.BIN"), (root / "data.bin").string());
    EXPECT_EQ(dos_resolve_path("C:\\..\\..\\DATA.BIN"), (root / "data.bin").string());  // not above the drive's root
    EXPECT_EQ(dos_resolve_path("NEW.TXT"), (root / "NEW.TXT").string());  // a new name keeps its spelling
    EXPECT_EQ(dos_fopen("MISSING.BIN", "rb"), nullptr);
    EXPECT_EQ(dos_fopen("SUB", "rb"), nullptr);  // a directory is no file
    EXPECT_EQ(dos_fopen("Q:\\DATA.BIN", "rb"), nullptr);  // no such drive
    EXPECT_TRUE(dos_exists("plain.TXT"));
}

TEST_F(DosFilesTest, NothingIsMadeOrFoundOnADriveThatIsNotThere) {
    // An empty path is how an unknown drive is reported. The calls that would create something
    // must fail on it too, rather than make a file on the host whose name starts with "Q:".
    EXPECT_EQ(dos_resolve_path("Q:\\NEW.TXT"), "");
    EXPECT_EQ(dos_fopen("Q:\\NEW.TXT", "wb"), nullptr);
    EXPECT_EQ(dos_fopen("q:new.txt", "wb"), nullptr);
    EXPECT_EQ(dos_mkdir("Q:\\DIR"), -1);
    EXPECT_EQ(dos_chdir("Q:\\"), -1);
    EXPECT_FALSE(dos_exists("Q:\\DATA.BIN"));
    DosFindData f;
    EXPECT_EQ(dos_findfirst("Q:\\*.*", 0x37, &f), -1);
    // Only the fixture's four files and its directory are on the host.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 5);
}

TEST_F(DosFilesTest, AttributesComeFromTheHostAndSetBitsAreKept) {
    // A plain file has the archive bit alone. A host mode without write permission adds read-only,
    // a leading dot adds hidden, and a directory has only its directory bit.
    EXPECT_EQ(dos_get_attributes("PLAIN.TXT"), kAttrArchive);
    EXPECT_EQ(dos_get_attributes("RO.TXT"), kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(dos_get_attributes(".HID"), kAttrArchive | kAttrHidden);
    EXPECT_EQ(dos_get_attributes("SUB"), kAttrDirectory);
    EXPECT_EQ(dos_get_attributes("NOPE"), -1);
    // Setting replaces the whole set of bits: archive isn't in the new value, so it is gone when
    // read back.
    ASSERT_EQ(dos_set_attributes("PLAIN.TXT", kAttrHidden | kAttrReadOnly), 0);
    EXPECT_EQ(dos_get_attributes("plain.txt"), kAttrHidden | kAttrReadOnly);
    EXPECT_EQ(dos_unlink("PLAIN.TXT"), -1);  // read-only files are not deleted
    // An explicit 0 is kept as 0 and doesn't fall back to the archive default. With read-only
    // cleared the delete below succeeds.
    ASSERT_EQ(dos_set_attributes("PLAIN.TXT", 0), 0);
    EXPECT_EQ(dos_get_attributes("plain.txt"), 0);
    EXPECT_EQ(dos_unlink("PLAIN.TXT"), 0);
    EXPECT_FALSE(dos_exists("plain.txt"));
}

TEST_F(DosFilesTest, FindListsEntriesWhoseHiddenSystemAndDirectoryBitsAreWanted) {
    // The mask adds kinds of entry and doesn't filter for them: RO.TXT is listed with mask 0, but
    // SUB and .HID appear only when their bit is given.
    EXPECT_EQ(find_all("*.*", 0), (std::set<std::string>{"DATA.BIN", "PLAIN.TXT", "RO.TXT"}));
    EXPECT_EQ(find_all("*.*", kAttrDirectory), (std::set<std::string>{"DATA.BIN", "PLAIN.TXT", "RO.TXT", "SUB"}));
    EXPECT_EQ(find_all("*.*", kAttrHidden), (std::set<std::string>{"DATA.BIN", "PLAIN.TXT", "RO.TXT", ".HID"}));
    EXPECT_EQ(find_all("*.TXT", 0x37), (std::set<std::string>{"PLAIN.TXT", "RO.TXT"}));
    EXPECT_EQ(find_all("C:\\SUB\\*.*", 0), (std::set<std::string>{"INNER.DAT"}));
    EXPECT_TRUE(find_all("*.XYZ", 0).empty());
    DosFindData f;
    ASSERT_EQ(dos_findfirst("RO.TXT", 0, &f), 0);
    EXPECT_EQ(f.attrib, kAttrArchive | kAttrReadOnly);
    // The end of a search is lasting: asking again gives -1 again.
    EXPECT_EQ(dos_findnext(&f), -1);
    EXPECT_EQ(dos_findnext(&f), -1);
}

TEST_F(DosFilesTest, SearchesLeftUnfinishedDoNotPileUpAndNestedOnesKeepTheirPlace) {
    DosFindData outer, inner, first;
    ASSERT_EQ(dos_findfirst("*.*", 0, &first), 0);  // left unfinished
    ASSERT_EQ(dos_findfirst("*.*", 0, &outer), 0);
    // The names expected here need a fixed listing order, DATA.BIN before PLAIN.TXT, though the
    // host promises no order for its directory entries.
    EXPECT_STREQ(outer.name, "DATA.BIN");
    ASSERT_EQ(dos_findfirst("SUB\\*.*", 0, &inner), 0);  // nested
    EXPECT_STREQ(inner.name, "INNER.DAT");
    EXPECT_EQ(dos_findnext(&inner), -1);
    // The nested search has ended by now, and the outer one must go on from its own place.
    ASSERT_EQ(dos_findnext(&outer), 0);
    EXPECT_STREQ(outer.name, "PLAIN.TXT");
    // A thousand more searches never run to their end: the oldest give way.
    for (int i = 0; i < 1000; ++i) {
        DosFindData f;
        ASSERT_EQ(dos_findfirst("*.*", 0, &f), 0);
    }
    // A search pushed out by newer ones reports the end, as a finished one does, and doesn't carry
    // on with another search's entries.
    EXPECT_EQ(dos_findnext(&first), -1);
    EXPECT_EQ(dos_findnext(&outer), -1);
    DosFindData last;
    ASSERT_EQ(dos_findfirst("*.*", 0, &last), 0);
    ASSERT_EQ(dos_findnext(&last), 0);
    EXPECT_STREQ(last.name, "PLAIN.TXT");
}

TEST_F(DosFilesTest, DotEntriesComeFirstInASubdirectoryButNotAtTheRoot) {
    std::vector<std::string> at_root, in_sub;
    DosFindData f;
    // Collected in a vector, since the place of the dot entries is part of what is checked.
    for (int r = dos_findfirst("*.*", kAttrDirectory, &f); r == 0; r = dos_findnext(&f)) at_root.push_back(f.name);
    EXPECT_EQ(std::count(at_root.begin(), at_root.end(), "."), 0);
    EXPECT_EQ(std::count(at_root.begin(), at_root.end(), ".."), 0);
    ASSERT_EQ(dos_chdir("SUB"), 0);
    for (int r = dos_findfirst("*.*", kAttrDirectory, &f); r == 0; r = dos_findnext(&f)) {
        in_sub.push_back(f.name);
        // Only the two dot entries are directories; the third entry is the file.
        if (in_sub.size() <= 2) {
            EXPECT_EQ(f.attrib, kAttrDirectory);
        }
    }
    EXPECT_EQ(in_sub, (std::vector<std::string>{".", "..", "INNER.DAT"}));
    // The dot entries count as directories, so a mask of 0 leaves them out.
    EXPECT_EQ(find_all("*.*", 0), (std::set<std::string>{"INNER.DAT"}));
}

TEST_F(DosFilesTest, CurrentDirectoryIsShownAsDosShowsIt) {
    EXPECT_EQ(dos_getcwd(), "C:\\");
    ASSERT_EQ(dos_chdir("sub"), 0);
    EXPECT_EQ(dos_getcwd(), "C:\\SUB");
    // A failed change leaves the current directory at SUB, so the ".." after it leads back to the
    // root, where DATA.BIN is found below.
    EXPECT_EQ(dos_chdir("NOWHERE"), -1);
    EXPECT_EQ(dos_chdir(".."), 0);
    ASSERT_EQ(dos_mkdir("NEWDIR"), 0);
    EXPECT_EQ(dos_get_attributes("newdir"), kAttrDirectory);
    EXPECT_EQ(dos_rmdir("NEWDIR"), 0);
    // DOS refuses to rename onto an existing name, whereas the host's rename would replace the
    // file.
    EXPECT_EQ(dos_rename("DATA.BIN", "PLAIN.TXT"), -1);  // the new name exists
    EXPECT_EQ(dos_rename("DATA.BIN", "MOVED.BIN"), 0);
    EXPECT_TRUE(dos_exists("moved.bin"));
    // Drives count from 1 here, so C: is 3. Selecting a drive returns the number of drive letters,
    // not the drive.
    EXPECT_EQ(dos_getdrive(), 3);
    EXPECT_EQ(dos_setdrive(3), 5);  // LASTDRIVE=E
}

TEST_F(DosFilesTest, FreeSpaceIsClampedAsDosReportsIt) {
    DosDiskFree d;
    // Drive 0 means the current one, and 1 is A:.
    ASSERT_TRUE(dos_getdfree(0, &d));
    EXPECT_EQ(d.bytes_per_sector, 512);
    EXPECT_EQ(d.sectors_per_cluster, 64);
    // A cluster is 512 * 64 = 32768 bytes, so at most 65535 clusters stay within 2 GB less one
    // byte; one more would make 0x80000000.
    EXPECT_LE(uint64_t(d.available_clusters) * 512 * 64, 0x7FFFFFFFu);
    EXPECT_FALSE(dos_getdfree(4, &d));  // D: is not in the table
    EXPECT_EQ(d.sectors_per_cluster, 65535);
    // Function 36h takes the drive in DL and returns the sectors per cluster in AX.
    DpmiRegs r = call(0x21, 0x3600, 0, 0, 0);
    EXPECT_EQ(r.ax(), 64);
    EXPECT_GT(dos_free_bytes(0), 0u);
}

struct ServicesTest : testing::Test {
    void SetUp() override {
        VpcConfig c = vpc_test_config();
        // Half a second before midnight on 28 February of a leap year, so that a one-second delay
        // changes every field from the second to the day.
        c.year = 2024;
        c.month = 2;
        c.day = 28;
        c.hour = 23;
        c.minute = 59;
        c.second = 59;
        c.hundredths = 50;
        // The table leaves out B: on purpose; the drive probes use the gap as well as the three
        // kinds of drive.
        c.drives = {{'A', DriveKind::Floppy, ""}, {'C', DriveKind::Fixed, "/"}, {'D', DriveKind::CdRom, "/tmp"}};
        c.joystick_present = true;
        vpc_reset(c);
    }
};

TEST_F(ServicesTest, DateAndTimeRunOnTheVirtualClock) {
    DosTime t;
    DosDate d;
    dos_gettime(&t);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.hundredths, 50);
    // 23:59:59.50 plus 1000 ms is 00:00:00.50 on 29 February.
    dos_delay(1000);
    dos_gettime(&t);
    dos_getdate(&d);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.day_of_week, 4);  // a Thursday
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 50);
    DosTime set{10, 0, 0, 0};
    ASSERT_EQ(dos_settime(&set), 0);
    dos_gettime(&t);
    // Packs hour, minute and second into one number: 10:00:00 gives 100000.
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 100000);
    // 2023 is no leap year, so the 29th is refused.
    DosDate bad{2023, 2, 29, 0};
    EXPECT_EQ(dos_setdate(&bad), -1);
    DosDate good{1999, 12, 31, 0};
    ASSERT_EQ(dos_setdate(&good), 0);
    DpmiRegs r = call(0x21, 0x2A00);
    EXPECT_EQ(r.cx(), 1999);
    EXPECT_EQ(r.dh(), 12);
    EXPECT_EQ(r.dl(), 31);
    // The hour is still the 10 set above: setting the date leaves the time of day alone.
    r = call(0x21, 0x2C00);
    EXPECT_EQ(r.ch(), 10);
}

TEST_F(ServicesTest, SoundProgramsTheTimerAndNosoundStopsIt) {
    dos_sound(440);
    EXPECT_TRUE(pit_speaker_on());
    EXPECT_EQ(pit_speaker_frequency(), 440u);
    dos_nosound();
    EXPECT_FALSE(pit_speaker_on());
}

TEST_F(ServicesTest, CommandsRunThroughTheShellAndReturnTheirExitStatus) {
    // The result is the exit status itself, not the host's wait status, in which it sits in the
    // high byte.
    EXPECT_EQ(dos_system("exit 3"), 3);
    EXPECT_EQ(dos_system("true"), 0);
}

TEST_F(ServicesTest, ACommandRunFromARawTerminalGivesTheKeysBackRaw) {
    // Standard input on a pseudo-terminal, console output elsewhere.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after the grant and the unlock.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Keeps the real standard input, so that it can be put back once the pseudo-terminal has taken
    // its place.
    int saved_stdin = dup(0);
    dup2(slave, 0);
    ASSERT_TRUE(terminal_enter_raw());
    EXPECT_EQ(dos_system("true"), 0);
    // Asks the host for the terminal's true state, so the module's own raw flag can't pass the
    // test alone.
    termios t{};
    tcgetattr(0, &t);
    EXPECT_TRUE(terminal_is_raw());
    EXPECT_EQ(t.c_lflag & ICANON, 0u);
    // Done while descriptor 0 is still the pseudo-terminal, so the settings are restored there and
    // not on the real standard input.
    terminal_leave_raw();
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(slave);
    close(master);
}

TEST_F(ServicesTest, MouseDriverCountsShowsAndHidesAndKeepsItsRanges) {
    DpmiRegs r = call(0x33, 0x0000);
    EXPECT_EQ(r.ax(), 0xFFFF);
    EXPECT_EQ(r.bx(), 2);
    // The pointer shows only at 0, and a reset starts it hidden at -1.
    EXPECT_EQ(mouse_show_counter(), -1);
    call(0x33, 0x0001);
    EXPECT_EQ(mouse_show_counter(), 0);
    call(0x33, 0x0001);  // never above 0
    EXPECT_EQ(mouse_show_counter(), 0);
    EXPECT_TRUE(mouse_pointer_visible());
    // From 0 the counter goes to -1, -2 and back to -1.
    call(0x33, 0x0002);
    call(0x33, 0x0002);
    call(0x33, 0x0001);
    EXPECT_EQ(mouse_show_counter(), -1);  // two hides need two shows
    EXPECT_FALSE(mouse_pointer_visible());
    int x0, x1, y0, y1;
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x1, 639);
    EXPECT_EQ(y1, 199);
    call(0x33, 0x0007, 0, 640, 20);  // given in either order
    call(0x33, 0x0008, 0, 10, 200);
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 20);
    EXPECT_EQ(x1, 640);
    EXPECT_EQ(y0, 10);
    // Asking for (1000, 0) is clamped to the ranges 20 to 640 and 10 to 200, which gives (640,
    // 10).
    call(0x33, 0x0004, 0, 1000, 0);
    r = call(0x33, 0x0003);
    EXPECT_EQ(r.cx(), 640);
    EXPECT_EQ(r.dx(), 10);
    mouse_host_buttons(5);
    r = call(0x33, 0x0003);
    EXPECT_EQ(r.bx(), 5);
    call(0x33, 0x001A, 30, 40, 60);
    int h, v, t;
    mouse_sensitivity(&h, &v, &t);
    EXPECT_EQ(h * 10000 + v * 100 + t, 304060);
    // Fifty rows of 8 lines make 400, so the reset after the mode change must set the lower limit
    // to 399.
    textmode(C4350);
    call(0x33, 0x0000);
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(y1, 399);
}

TEST_F(ServicesTest, AbsentMouseLeavesTheRegistersWithCarry) {
    mouse_reset(false);
    DpmiRegs r = call(0x33, 0x0000);
    // AX stays at the 0 sent in; a driver that is there answers 0xFFFF.
    EXPECT_EQ(r.ax(), 0);
    EXPECT_TRUE(r.carry());
}

TEST_F(ServicesTest, PrinterReportsItsStatusByteAndPrintsOnlyWhenReady) {
    EXPECT_EQ(call(0x17, 0x0200).ah(), 0x90);
    EXPECT_EQ(call(0x17, 0x0041).ah(), 0x90);
    printer_set_status(0x30);
    EXPECT_EQ(call(0x17, 0x0200).ah(), 0x30);
    call(0x17, 0x0042);  // paper out: not printed
    printer_set_status(0x10);  // selected but busy: printing times out
    EXPECT_EQ(call(0x17, 0x0200).ah(), 0x10);
    // The status 0x10 with the time-out bit 0x01 added.
    EXPECT_EQ(call(0x17, 0x0044).ah(), 0x11);
    printer_set_status(0x90);
    call(0x17, 0x0043, 0, 0, 1);  // printer 1
    // Of the characters 0x41 to 0x44 sent, B met paper out and D a busy printer, so A and C
    // remain. Printer 1 adds to the same output as printer 0.
    EXPECT_EQ(printer_output(), "AC");
    EXPECT_TRUE(call(0x17, 0x0200, 0, 0, 3).carry());  // no fourth printer
}

TEST_F(ServicesTest, GamePortTimersRunForThePositionsCountInPortReads) {
    gameport_set_axes(0, 10, 20);
    gameport_set_axes(1, 128, 255);
    gameport_set_buttons(0x01 | 0x08);
    EXPECT_EQ(inportb(0x201) & 0x0F, 0);  // no timer started yet
    // Any write starts all four timers. Each axis bit then reads 1 for as many reads as its
    // position.
    outportb(0x201, 0xFF);
    int counts[4] = {};
    uint8_t v = 0;
    // 300 reads outlast the longest timer, 255, so each count is complete.
    for (int i = 0; i < 300; ++i) {
        v = inportb(0x201);
        for (int b = 0; b < 4; ++b) counts[b] += (v >> b) & 1;
    }
    EXPECT_EQ(counts[0], 10);
    EXPECT_EQ(counts[1], 20);
    EXPECT_EQ(counts[2], 128);
    EXPECT_EQ(counts[3], 255);
    // Bits 4 to 7 are the buttons, 0 when pressed: 0xF0 without 0x10 and 0x80 is 0x60.
    EXPECT_EQ(v & 0xF0, 0x60);  // buttons 1 and 4 down: their bits read 0
    // DX picks the subfunction: 1 returns the four positions in AX, BX, CX and DX, 0 returns the
    // button bits in AL.
    DpmiRegs r = call(0x15, 0x8400, 0, 0, 1);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax(), 10);
    EXPECT_EQ(r.bx(), 20);
    EXPECT_EQ(r.cx(), 128);
    EXPECT_EQ(r.dx(), 255);
    r = call(0x15, 0x8400, 0, 0, 0);
    EXPECT_EQ(r.al() & 0xF0, 0x60);
}

TEST_F(ServicesTest, WithoutAJoystickThePortReadsAllOnesAndTheBiosSetsCarry) {
    gameport_reset(false);
    gameport_attach();
    outportb(0x201, 0xFF);
    int reads = 0;
    while (reads < 59999 && (inportb(0x201) & 3)) ++reads;
    // The axis bits never fall without a stick, so only the polling limit ends the loop.
    EXPECT_EQ(reads, 59999);
    EXPECT_TRUE(call(0x15, 0x8400, 0, 0, 1).carry());
}

TEST_F(ServicesTest, KeyboardServiceReportsShiftStateAndRecordsTypematic) {
    DpmiRegs r{};
    r.set_ax(0x0305);
    r.set_bh(2);
    r.set_bl(15);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    EXPECT_EQ(bios_typematic_delay(), 2);
    EXPECT_EQ(bios_typematic_rate(), 15);
    EXPECT_EQ(call(0x16, 0x0200).al(), 0);
}

TEST_F(ServicesTest, DriveProbesFollowTheDriveTable) {
    // This call numbers drives from 1 in BL, while INT 13h below numbers them from 0 in DL, so A:
    // is 1 here and 0 there.
    EXPECT_FALSE(call(0x21, 0x4409, 1).carry());  // A:
    EXPECT_TRUE(call(0x21, 0x4409, 2).carry());   // B: missing
    EXPECT_FALSE(call(0x21, 0x4409, 3).carry());
    EXPECT_FALSE(call(0x21, 0x4409, 4).carry());
    EXPECT_TRUE(call(0x21, 0x4409, 5).carry());
    EXPECT_FALSE(call(0x13, 0x1500, 0, 0, 0).carry());
    EXPECT_TRUE(call(0x13, 0x1500, 0, 0, 1).carry());
    DpmiRegs r = call(0x2F, 0x1500);
    // One CD-ROM drive, and the first is number 3, counting A: as 0, which is D:.
    EXPECT_EQ(r.bx(), 1);
    EXPECT_EQ(r.cx(), 3);
    EXPECT_NE(call(0x2F, 0x150B, 0, 3).ax(), 0);
    EXPECT_EQ(call(0x2F, 0x150B, 0, 2).ax(), 0);
}

TEST_F(ServicesTest, VideoBiosReportsModesAndAVga) {
    DpmiRegs r = call(0x10, 0x0F00);
    EXPECT_EQ(r.al(), 3);
    EXPECT_EQ(r.ah(), 80);
    // Function 0 with mode 1, the 40-column text mode.
    call(0x10, 0x0001);
    EXPECT_EQ(text_screen_cols(), 40);
    EXPECT_EQ(call(0x10, 0x0F00).ah(), 40);
    r = call(0x10, 0x1A00);
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), 0x08);
    // BX goes in as 0xFFFF so that a 0 coming back proves the service wrote it.
    r = call(0x10, 0x101A, 0xFFFF);  // colour page state: only a VGA changes BX
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.bx(), 0);
    call(0x10, 0x0013);
    EXPECT_EQ(call(0x10, 0x0F00).al(), 0x13);
    call(0x10, 0x0003);
    EXPECT_EQ(text_screen_cols(), 80);
}

}  // namespace
