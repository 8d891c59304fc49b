// A program that uses every allocation of the screens, the compositor and
// the sprite slots (the mode switch's buffers, screen banks, text banks,
// grabbed images and their index, the copy and scroll temporaries), and one
// that uses every allocation of the sprite store (images grabbed, inserted,
// saved, loaded and deleted, the image tools' copies, turned and zoomed
// pastes), each run with each of its counted allocations failing in turn:
// every run ends cleanly, with the failure reported as "Out of Memory", and
// leaves nothing allocated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "interp/driver.h"
#include "interp/line_source.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"

namespace {

const char* const kScreensProgram =
    "OnErrorGosub Handler\n"
    "Reserve 5,10\n"
    "GetText 5,1,1 To 4,2\n"
    "Mode 3\n"
    "ReserveAsScreen 1,320,200\n"
    "ReserveAsScreen 2,16,16\n"
    "Screen 2\n"
    "Cls 4\n"
    "GetSprite 1,0,0 To 16,16\n"
    "GetSprite 2,0,0 To 8,8\n"
    "Screen 0\n"
    "Sprite 1,10,10,1\n"
    "Sprite 2,20,20,Hrev(2)\n"
    "ScreenCopy 0,0,0,40,40,0,10,0\n"
    "ScreenToFront 1\n"
    "ScreenOffset 5,5\n"
    "Update\n"
    "ScreenToFront 0\n"
    "Mode 9\n"
    "Mode 4\n"
    "Mode 1\n"
    "Print \"done\";H\n"
    "End\n"
    "Handler: If H=0 Then H=Err_No\n"
    "Return\n";

const char* const kSpritesProgram =
    "OnErrorGosub Handler\n"
    "Mode 3\n"
    "Cls 4,0,0 To 16,16\n"
    "GetSprite 1,0,0 To 16,16\n"
    "GetSprite 2,0,0 To 8,8\n"
    "InsSprite 2\n"
    "SaveSprite \"m.qsp\"\n"
    "LoadSprite \"m.qsp\",1\n"
    "DelSprite 2\n"
    "SpriteTrim 1\n"
    "SpriteEdge 3\n"
    "PasteIcon 0,0,Rotate(45,1)\n"
    "PasteSprite 0,0,ZoomIn(30,30,1)\n"
    "PasteSprite 5,5,10002\n"
    "Sprite 1,10,10,ZoomIn(20,20,1)\n"
    "Update\n"
    "SpriteRemap 1\n"
    "LoadSprite \"m.qsp\"\n"
    "Mode 1\n"
    "Print \"done\";H\n"
    "End\n"
    "Handler: If H=0 Then H=Err_No\n"
    "Return\n";

// Compile and run a program through the driver; what it printed, and the
// counted blocks it left behind in *leaked.
std::string run_through_driver(const std::string& source, int32_t* leaked) {
    static std::string dir;
    if (dir.empty()) {
        char templ[] = "/tmp/qelscreensXXXXXX";
        const char* made = mkdtemp(templ);
        dir = made ? made : "/tmp";
    }
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
    EXPECT_EQ(chdir(dir.c_str()), 0);
    std::ofstream(dir + "/prog.qel", std::ios::binary) << source;
    FileLineSource file("prog.qel");
    VpcConfig config = vpc_test_config();
    config.console = ConsoleOutput::Transcript;
    vpc_reset(config);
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

// Run the program once whole (it must print `whole`), then with each of
// its counted allocations failing in turn.
void expect_every_failure_clean(const char* program, const std::string& whole_output) {
    int32_t leaked = 0;
    const std::string whole = run_through_driver(program, &leaked);
    ASSERT_EQ(leaked, 0);
    ASSERT_EQ(whole, whole_output);
    int run_failures = 0, unchanged_in_a_row = 0;
    for (int32_t n = 1; n < 3000 && unchanged_in_a_row < 50; ++n) {
        qel_alloc_fail_after(n);
        const std::string out = run_through_driver(program, &leaked);
        qel_alloc_fail_after(0);
        ASSERT_EQ(leaked, 0) << "allocation " << n << "\n" << out;
        if (out == whole) {
            ++unchanged_in_a_row;
            continue;
        }
        unchanged_in_a_row = 0;
        // The first error the handler saw: 3, or the Td engine's own
        // shortage (94) when its screen tables could not be made; the text
        // "done" itself may be what could not be made.
        const bool in_run = out.rfind("done3\n", 0) == 0 || out.rfind("3\n", 0) == 0 ||
                            out.rfind("done94\n", 0) == 0 || out.find("Error: Out of Memory") != std::string::npos ||
                            out.find("Error: Td:Out Of Mem") != std::string::npos;
        EXPECT_TRUE(in_run || out.find("Out of Memory") != std::string::npos) << "allocation " << n << "\n" << out;
        if (in_run) ++run_failures;
    }
    EXPECT_EQ(unchanged_in_a_row, 50) << "the program's allocations never ran out";
    EXPECT_GT(run_failures, 10);
}

TEST(ScreensMemory, EveryFailedAllocationEndsCleanly) {
    expect_every_failure_clean(kScreensProgram, "done0\n\nEnd Of Program:(line 22:offset 0)\n");
}

TEST(ScreensMemory, EveryFailedAllocationOfTheSpriteStoreEndsCleanly) {
    expect_every_failure_clean(kSpritesProgram, "done0\n\nEnd Of Program:(line 20:offset 0)\n");
}

}  // namespace
