// picpack on an object of our own: the console listing, the library's
// bytes at the offsets of its layout and its size worked out by hand, a
// missing or damaged picture (reported, left out, exit status 1), a
// damaged definition, the picture folder from QEL_PICDIR, and the picture
// pack written with the library switch off.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/picpack_fixtures.h"
#include "tests/tools/tool_run.h"
#include "tools/picpack.h"

using namespace tooltest;

namespace {

const std::string kPicpack = PICPACK_PATH;

struct PicpackTest : ScratchDir {
    // The walker's definition and both pictures in the scratch directory.
    void write_walker() {
        write("walker.tex", walker_tex().bytes());
        write("RoboA.pic", robo_a().bytes());
        write("RoboL.pic", robo_l().bytes());
    }
    // Run picpack in-process with the given settings; the exit status and
    // the console text.
    std::pair<int, std::string> pack(const PicpackSettings& s) {
        FILE* out = std::tmpfile();
        const int status = picpack(path("walker"), s, out);
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(out);
        return {status, text};
    }
};

// The listing of the walker up to its pictures.
std::string walker_listing() {
    std::string s = "Number of Sides 4\nNumber of Sides2 5\nNumber of Frames 2\nNumber of Cells 3\n";
    s += "CELL(0) : Frame 0,Delay 5,Next 1\nCELL(1) : Frame 1,Delay 5,Next 2\nCELL(2) : Frame 1,Delay 10,Next -1\n";
    s += "Action(0) Entry -1\n";
    for (int i = 1; i < 16; ++i) s += "Action(" + std::to_string(i) + ") Entry " + std::to_string(2 * i) + "\n";
    s += "Pic 0:RoboA\nPic 1:roboa\nPic 2:ROBOA\nPic 3:RoboA\nPic 4:RoboL\nPic 5:ROBOL\nPic 6:robol\nPic 7:RoboL\n";
    const int mirrors[] = {0, 1, 0, 1, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) s += "Mirror " + std::to_string(i) + ": " + std::to_string(mirrors[i]) + "\n";
    return s;
}

TEST_F(PicpackTest, WithoutANameItAsksForOne) {
    const Ran r = run(kPicpack, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Requires filename\n");
}

TEST_F(PicpackTest, ADefinitionThatDoesNotOpenEndsWithStatus1) {
    const Ran r = run(kPicpack, {"none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cannot open file\n");
    EXPECT_FALSE(exists("none.qtt"));
}

TEST_F(PicpackTest, PacksTheWalkerWithItsListing) {
    write_walker();
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, walker_listing() + "[RoboA.pic 32,16 (8,16) 3]\n[RoboL.pic 6,4 (6,2) 1]\n");
}

// The walker: 4 sides x 2 frames = 8 slots naming 2 pictures, 3 cells and
// 16 actions (printed, not copied). The library: header 8, names 8 x 10,
// mirrors 8; then RoboA (32 x 16): 10 + 8 + 512 = 530 and RoboL (6 x 4):
// 10 + 8 + 24 = 42; 668 in all.
TEST_F(PicpackTest, TheLibraryHasTheSizeAndBytesItsLayoutGives) {
    write_walker();
    ASSERT_EQ(run(kPicpack, {"walker"}).status, 0);
    const std::vector<uint8_t> q = read_bytes(path("walker.qtt"));
    ASSERT_EQ(q.size(), 8u + 8 * 10 + 8 + 530 + 42);
    ASSERT_EQ(q.size(), 668u);

    EXPECT_EQ(std::string(q.begin(), q.begin() + 4), std::string("Qw\0" "1", 4));
    EXPECT_EQ(s16_at(q, 4), 4);
    EXPECT_EQ(s16_at(q, 6), 2);
    // The names as read, bytes after the NUL included.
    const TexFile t = walker_tex();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::vector<uint8_t>(q.begin() + 8 + 10 * static_cast<long>(i), q.begin() + 18 + 10 * static_cast<long>(i)),
                  std::vector<uint8_t>(t.names[i].begin(), t.names[i].end()))
            << "name " << i;
    EXPECT_EQ(std::vector<uint8_t>(q.begin() + 88, q.begin() + 96), t.mirrors);

    // One record per picture, named with the letters of its first
    // appearance and nothing after them.
    EXPECT_EQ(std::vector<uint8_t>(q.begin() + 96, q.begin() + 106),
              std::vector<uint8_t>({'R', 'o', 'b', 'o', 'A', 0, 0, 0, 0, 0}));
    EXPECT_EQ(s16_at(q, 106), 32);
    EXPECT_EQ(s16_at(q, 108), 16);
    EXPECT_EQ(s16_at(q, 110), 8);
    EXPECT_EQ(s16_at(q, 112), 16);
    EXPECT_EQ(std::vector<uint8_t>(q.begin() + 114, q.begin() + 626), robo_a().pixels);
    EXPECT_EQ(name_at(q, 626, 10), "RoboL");
    EXPECT_EQ(s16_at(q, 636), 6);
    EXPECT_EQ(s16_at(q, 638), 4);
    EXPECT_EQ(s16_at(q, 640), 6);
    EXPECT_EQ(s16_at(q, 642), 2);
    EXPECT_EQ(std::vector<uint8_t>(q.begin() + 644, q.end()), robo_l().pixels);
}

// The library still names RoboL in its header; its record is left out.
TEST_F(PicpackTest, AMissingPictureIsReportedLeftOutAndFailsTheRun) {
    write_walker();
    std::filesystem::remove(dir / "RoboL.pic");
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, walker_listing() + "[RoboA.pic 32,16 (8,16) 3]\nCannot open file RoboL.pic\n");
    const std::vector<uint8_t> q = read_bytes(path("walker.qtt"));
    ASSERT_EQ(q.size(), 8u + 88 + 530);
    EXPECT_EQ(name_at(q, 8 + 40, 10), "RoboL");
}

TEST_F(PicpackTest, APictureFileNameMatchesIgnoringCase) {
    write_walker();
    std::filesystem::rename(dir / "RoboL.pic", dir / "ROBOL.PIC");
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_bytes(path("walker.qtt")).size(), 668u);
}

// Sizes the engine cannot take, and pictures whose pixels are not all in
// their file, are reported and left out like missing ones.
TEST_F(PicpackTest, APictureWithSizesOutOfBoundsOrCutShortIsLeftOut) {
    struct Case {
        const char* what;
        PicFile pic;
        size_t cut;  // bytes taken off the end of the file
        bool packed;
    };
    auto sized = [](uint16_t w, int16_t h) {
        PicFile p{w, h, 0, 0, 0, {}};
        if (w > 0 && h > 0) p.pixels.assign(size_t{w} * static_cast<size_t>(h), 7);
        return p;
    };
    const Case cases[] = {
        {"no columns", sized(6, 0), 0, false},
        {"negative columns", sized(6, -4), 0, false},
        {"columns of no length", sized(0, 4), 0, false},
        {"columns longer than 1024", sized(1025, 1), 0, false},
        {"columns of 1024", sized(1024, 2), 0, true},
        {"pixels cut short", robo_l(), 1, false},
        {"head cut short", robo_l(), 24 + 1, false},
    };
    for (const Case& c : cases) {
        write_walker();
        std::vector<uint8_t> bytes = c.pic.bytes();
        bytes.resize(bytes.size() - c.cut);
        write("RoboL.pic", bytes);
        const Ran r = run(kPicpack, {"walker"});
        const std::vector<uint8_t> q = read_bytes(path("walker.qtt"));
        if (c.packed) {
            EXPECT_EQ(r.status, 0) << c.what;
            EXPECT_EQ(q.size(), 8u + 88 + 530 + 18 + c.pic.pixels.size()) << c.what;
        } else {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.out, walker_listing() + "[RoboA.pic 32,16 (8,16) 3]\nBad picture file RoboL.pic\n") << c.what;
            EXPECT_EQ(q.size(), 8u + 88 + 530) << c.what;
        }
    }
}

TEST_F(PicpackTest, ADefinitionShorterThanItsCountsOrWithoutSidesOrFramesWritesNothing) {
    struct Case {
        const char* what;
        TexFile tex;
        size_t cut;
    };
    TexFile no_sides = walker_tex();
    no_sides.sides = 0;
    TexFile no_frames = walker_tex();
    no_frames.frames = 0;
    TexFile too_many_sides = walker_tex();
    too_many_sides.sides = 1025;
    const Case cases[] = {
        {"last mirror flag missing", walker_tex(), 1},
        {"head cut short", walker_tex(), 150 - 11},
        {"no sides", no_sides, 0},
        {"no frames", no_frames, 0},
        {"more sides than a texture has", too_many_sides, 0},
    };
    for (const Case& c : cases) {
        write_walker();
        std::vector<uint8_t> bytes = c.tex.bytes();
        ASSERT_EQ(walker_tex().bytes().size(), 150u);
        bytes.resize(bytes.size() - c.cut);
        write("walker.tex", bytes);
        const Ran r = run(kPicpack, {"walker"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "Bad definition file\n") << c.what;
        EXPECT_FALSE(exists("walker.qtt")) << c.what;
    }
}

TEST_F(PicpackTest, AnOutputThatCannotBeCreatedEndsWith255) {
    write_walker();
    std::filesystem::create_directory(dir / "walker.qtt");
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Error creating output file\n");
}

TEST_F(PicpackTest, ThePictureFolderComesFromQelPicdir) {
    write("walker.tex", walker_tex().bytes());
    std::filesystem::create_directory(dir / "pics");
    write("pics/RoboA.pic", robo_a().bytes());
    write("pics/RoboL.pic", robo_l().bytes());
    for (const std::string& folder : {path("pics"), path("pics") + "/"}) {
        const Ran r = run(kPicpack, {"walker"}, {{"QEL_PICDIR", folder}});
        EXPECT_EQ(r.status, 0) << folder << "\n" << r.out;
        EXPECT_EQ(read_bytes(path("walker.qtt")).size(), 668u) << folder;
    }
    // Without it, the pictures are looked for in the current directory.
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, walker_listing() + "Cannot open file RoboA.pic\nCannot open file RoboL.pic\n");
}

// A name of 10 characters fills its field and names a file of all ten; a
// slot without a name has no picture to look for.
TEST_F(PicpackTest, NamesFillTheirTenBytesAndEmptySlotsAreNotLookedFor) {
    TexFile t;
    t.sides = 2;
    t.frames = 1;
    t.names = {tex_name("TENLETTERS"), tex_name("")};
    t.mirrors = {0, 0};
    write("walker.tex", t.bytes());
    write("TENLETTERS.pic", robo_l().bytes());
    const Ran r = run(kPicpack, {"walker"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Pic 0:TENLETTERS\nPic 1:\n"), std::string::npos);
    EXPECT_NE(r.out.find("[TENLETTERS.pic 6,4 (6,2) 1]\n"), std::string::npos);
    const std::vector<uint8_t> q = read_bytes(path("walker.qtt"));
    ASSERT_EQ(q.size(), 8u + 2 * 11 + 18 + 24);
    EXPECT_EQ(std::string(q.begin() + 30, q.begin() + 40), "TENLETTERS");
}

// With the library switch off the output is NAME.qt, the picture records alone.
TEST_F(PicpackTest, WithTheLibrarySwitchOffItWritesThePictureRecordsAlone) {
    write_walker();
    PicpackSettings s;
    s.picture_folder = dir.string();
    s.library = false;
    const auto [status, text] = pack(s);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists("walker.qtt"));
    const std::vector<uint8_t> qt = read_bytes(path("walker.qt"));
    ASSERT_EQ(qt.size(), 530u + 42);
    EXPECT_EQ(name_at(qt, 0, 10), "RoboA");
    EXPECT_EQ(name_at(qt, 530, 10), "RoboL");
    EXPECT_EQ(s16_at(qt, 530 + 10), 6);
}

// With the listing switch off only the four numbers are printed.
TEST_F(PicpackTest, WithTheListingSwitchOffOnlyTheCountsArePrinted) {
    write_walker();
    PicpackSettings s;
    s.picture_folder = dir.string();
    s.listing = false;
    const auto [status, text] = pack(s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "Number of Sides 4\nNumber of Sides2 5\nNumber of Frames 2\nNumber of Cells 3\n");
    EXPECT_EQ(read_bytes(path("walker.qtt")).size(), 668u);
}

}  // namespace
