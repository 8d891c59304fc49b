// The compiled layer's own rules, called as translated C calls them: the
// ring of string temporaries (nested string calls in any order of
// evaluation), the 255-character cut of every built string, string
// variables given their own text, and the drawing and visible screens
// after a bank command changes the bank they show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#define QEL_LIB_NO_MAIN
#include "compiled/qel_lib.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/screen_select.h"

extern "C" {
int total_sam = 64;
int total_mod = 24;
int total_sprites = 64;
int max_mem_bank = 24;
int total_anim = 20;
int total_object = 100;
long data_length = 0;
unsigned char data[] = {0};
void proc_main(void) {}
}

namespace {

// Every test runs inside one translated program's run, errors stored in
// Err_No instead of ending it.
class CompiledTest : public ::testing::Test {
  protected:
    void SetUp() override {
        end_error = 0;
        i_ERR_NO = 0;
        prog_ini();
    }
    void TearDown() override {
        defaults();
        EXPECT_EQ(malfreecntr, 0);
    }
};

TEST_F(CompiledTest, NestedStringCallsKeepTheirResultsInEitherOrder) {
    // Left$(a$,1)+Right$(b$,1) with the left call evaluated first, then
    // with the right one first: both orders give the same join.
    const char* left = s_Left(str_ps(0, "hello"), 1);
    const char* right = s_Right(str_ps(0, "world"), 1);
    EXPECT_STREQ(str_pc(0, left, str_ps(0, right)), "hd");
    const char* right2 = s_Right(str_ps(0, "world"), 1);
    const char* left2 = s_Left(str_ps(0, "hello"), 1);
    EXPECT_STREQ(str_pc(0, left2, str_ps(0, right2)), "hd");
    // Str$ and Hex$ of one number, both results live at once.
    const char* dec = s_Str(255);
    const char* hex = s_Hex(255);
    EXPECT_STREQ(dec, "255");
    EXPECT_STREQ(hex, "ff");
    EXPECT_STREQ(ret_str, "ff");
}

TEST_F(CompiledTest, ATemporaryLivesUntilTheRingComesRoundAgain) {
    const char* first = str_ps(0, "first");
    for (int i = 0; i < QEL_STRING_TEMPS - 1; ++i) str_ps(0, "other");
    EXPECT_STREQ(first, "first");
    str_ps(0, "last");
    EXPECT_STREQ(first, "last");
}

TEST_F(CompiledTest, EveryBuiltStringHoldsAtMost255Characters) {
    const std::string x300(300, 'x');
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"str_ps", str_ps(0, x300.c_str())},
        {"str_pc", str_pc(0, std::string(200, 'a').c_str(), std::string(200, 'b').c_str())},
        {"String$", s_String(300, "x")},
        {"Left$", s_Left(x300.c_str(), 300)},
        {"Mid$", s_Mid(x300.c_str(), 1, 300)},
        {"ToUpper$", s_ToUpper(x300.c_str())},
    };
    for (const auto& c : cases) EXPECT_EQ(std::strlen(c.text), 255u) << c.what;
    const char* joined = str_pc(0, std::string(200, 'a').c_str(), std::string(200, 'b').c_str());
    EXPECT_EQ(std::string(joined, 200), std::string(200, 'a'));
    EXPECT_EQ(joined[200], 'b');
}

TEST_F(CompiledTest, AStringVariableAssignedItsOwnTextKeepsIt) {
    char* v = nullptr;
    set_str(&v, "kept");
    set_str(&v, v);
    EXPECT_STREQ(v, "kept");
    set_str(&v, nullptr);
    EXPECT_EQ(v, nullptr);
    str_free(&v);
}

// A screen bank of w x h pixels: kind 23, width, height, pixels, palette.
void reserve_screen_bank(long n, int w, int h) {
    s_Reserve(n, 5 + w * h + 768);
    const long a = s_Start(n);
    s_Poke(a, 23);
    s_Doke(a + 1, w);
    s_Doke(a + 3, h);
}

TEST_F(CompiledTest, ABankCommandThatUnmakesTheDrawingScreenReturnsToTheMainScreen) {
    const struct {
        const char* what;
        void (*change)();
    } cases[] = {
        {"Reserve", [] { s_Reserve(1, 10); }},
        {"Bresize smaller", [] { s_Bresize(1, 8); }},
        {"Bclear", [] { s_Bclear(1); }},
        {"Bswap with a work bank", [] {
             s_Reserve(2, 4);
             s_Bswap(1, 2);
         }},
        {"BCopy of a work bank", [] {
             s_Reserve(2, 4);
             s_BCopy(2, 1);
         }},
        {"Erase", [] { s_Erase(1); }},
    };
    for (const auto& c : cases) {
        reserve_screen_bank(1, 16, 8);
        cur_screen = 1;
        cur_vis_screen = 1;
        cur_winresx = 16;
        cur_winresy = 8;
        c.change();
        EXPECT_EQ(cur_screen, 0) << c.what;
        EXPECT_EQ(cur_vis_screen, 0) << c.what;
        EXPECT_EQ(cur_winresx, g_winresx) << c.what;
        EXPECT_EQ(cur_winresy, g_winresy) << c.what;
        EXPECT_EQ(i_ERR_NO, 0) << c.what;
        s_EraseAll();
    }
}

TEST_F(CompiledTest, TheDrawingScreenFollowsANewScreenSwappedOrCopiedIntoItsBank) {
    reserve_screen_bank(1, 16, 8);
    reserve_screen_bank(2, 32, 4);
    cur_screen = 1;
    cur_winresx = 16;
    cur_winresy = 8;
    s_Bswap(1, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_EQ(cur_winresx, 32);
    EXPECT_EQ(cur_winresy, 4);
    s_BCopy(2, 1);
    EXPECT_EQ(cur_winresx, 16);
    EXPECT_EQ(cur_winresy, 8);
    cur_screen = 0;
}

TEST_F(CompiledTest, ABankNamedTwiceIsCheckedAsOneAndLeftAsItIs) {
    s_Reserve(3, 4);
    s_Poke(s_Start(3), 9);
    s_Bjoin(3, 3);
    s_BCopy(3, 3);
    s_Bswap(3, 3);
    EXPECT_EQ(i_ERR_NO, 0);
    EXPECT_EQ(s_Length(3), 4);
    EXPECT_EQ(s_Peek(s_Start(3)), 9);
    s_Bjoin(30, 30);
    EXPECT_EQ(i_ERR_NO, 12);
    s_BCopy(5, 5);
    EXPECT_EQ(i_ERR_NO, 25);
}

}  // namespace
