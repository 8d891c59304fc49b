// SDL2 loaded at run time: the real library fills the whole table, and a
// library that does not open or lacks a function leaves the table as it was
// with the loader's reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl_loader.h"

namespace {

TEST(SdlLoaderTest, SdlsOwnLibraryGivesEveryFunction) {
    SdlApi api;
    std::string error;
    ASSERT_TRUE(sdl_load_library(kSdlLibrary, &api, &error)) << error;
#define QEL_SDL_EXPECT(name) EXPECT_NE(api.name, nullptr) << #name;
    QEL_SDL_FUNCTIONS(QEL_SDL_EXPECT)
#undef QEL_SDL_EXPECT
    api.SDL_SetHint("QEL_LOADER_TEST", "1");  // the pointers call into SDL itself
    EXPECT_NE(api.SDL_GetError(), nullptr);
}

TEST(SdlLoaderTest, ALibraryThatDoesNotOpenOrLacksAFunctionIsRefused) {
    struct Case {
        const char* library;
        const char* reason;  // what the loader's message holds
    };
    const Case cases[] = {
        {"libQelNoSuchLibrary.so.0", "libQelNoSuchLibrary.so.0"},
        {"libm.so.6", "libm.so.6: no function SDL_CloseAudioDevice"},
    };
    for (const Case& c : cases) {
        SdlApi api;
        std::string error;
        EXPECT_FALSE(sdl_load_library(c.library, &api, &error)) << c.library;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(api.SDL_InitSubSystem, nullptr) << c.library;
        EXPECT_EQ(api.SDL_CloseAudioDevice, nullptr) << c.library;
    }
}

TEST(SdlLoaderTest, TheRunsLoaderLoadsOnceAndKeepsTheTable) {
    ASSERT_TRUE(sdl_load()) << sdl_load_error();
    auto first = sdl().SDL_CreateWindow;
    EXPECT_NE(first, nullptr);
    EXPECT_TRUE(sdl_load());
    EXPECT_EQ(sdl().SDL_CreateWindow, first);
    EXPECT_STREQ(sdl_load_error(), "");
}

}  // namespace
