// Pictures, textures and texture libraries: both file forms, the slot
// layout of sides and frames, references and use counts, erasing, and
// damaged or odd libraries.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/texture.h"
#include "tests/unit/td_fixtures.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// Most tests load from memory. The file name then serves as the name in a latched error, which is
// why the checks on damaged data look for "t.qtt".
struct TdTextures : TdRun {
    // Load texture bytes from memory as file `file`.
    void load(const std::vector<uint8_t>& bytes, const char* name = "", const char* file = "t.qtt") {
        td_load_texture_image(bytes.data(), bytes.size(), file, name);
    }
    // A name that is not found has a negative index, which becomes null here, so a test can check
    // for absence without reading a record that is not there.
    TdPicture* picture(const char* name) {
        const int32_t i = td_picture_index(name);
        return i < 0 ? nullptr : td_rec<TdPicture>(td_pictures, i);
    }
    TdTexture* texture(const char* name) {
        const int32_t i = td_texture_index(name);
        return i < 0 ? nullptr : td_rec<TdTexture>(td_textures, i);
    }
};

// Pictures named P0, P1, ... of 8 x 8.
std::vector<QttPicture> pictures(int n) {
    // The names match those that names() makes, so a library built from both finds a picture for
    // each slot, and a slot's source can be read from its number.
    std::vector<QttPicture> v;
    for (int i = 0; i < n; ++i) v.push_back({"P" + std::to_string(i), 8, 8});
    return v;
}
std::vector<std::string> names(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back("P" + std::to_string(i));
    return v;
}

// The fields of a QttPicture are the name, the column length, the column count, the vertical and
// horizontal origin, and the pixels. Pixels 1 to 4 are the first column and 5 to 8 the second.
TEST_F(TdTextures, APlainFileGivesItsPicturesColumnByColumn) {
    QttPicture a{"WALL1", 4, 2, 30, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    QttPicture b{"wall2", 64, 128, 0, 0, {}};
    load(qtt_plain({a, b}));
    ASSERT_FALSE(td_error.set);
    ASSERT_EQ(td_pictures.used, 2);
    TdPicture* p = picture("wall1");
    ASSERT_NE(p, nullptr) << "names match in any case";
    EXPECT_STREQ(p->name, "WALL1");
    EXPECT_EQ(p->col_len, 4);
    EXPECT_EQ(p->col_count, 2);
    EXPECT_EQ(p->v_origin, 30);
    EXPECT_EQ(p->h_origin, 1);
    EXPECT_EQ(p->use_count, 0);
    // 2 to the power 2 is the column length of 4. The other picture has columns of 64 and gets 6,
    // although it is 128 columns wide.
    EXPECT_EQ(p->size_shift, 2);
    EXPECT_EQ(std::memcmp(p->pixels, a.pixels.data(), 8), 0);
    // Beyond the pixels the block is zero as far as the size-shift square reaches.
    for (int i = 8; i < 16 + 4; ++i) EXPECT_EQ(p->pixels[i], 0) << i;
    EXPECT_EQ(picture("WALL2")->size_shift, 6);
    EXPECT_EQ(td_textures.used, 0) << "a plain file makes no texture";
}

// A slot number is the frame times the slots per frame, plus the side. With four sides, frames 0,
// 1 and 2 start at slots 0, 4 and 8. A full turn is 2,048 units, so one side covers 512, and the
// selector shift is 11 - 2 = 9.
TEST_F(TdTextures, ALibraryLaysOutFramesBySides) {
    std::vector<uint8_t> mirrors(12);
    for (int i = 0; i < 12; ++i) mirrors[i] = static_cast<uint8_t>(i % 2);
    load(qtt_library(4, 3, names(12), mirrors, pictures(12)), "WALKER");
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_EQ(td_pictures.used, 12);
    TdTexture* t = texture("WALKER");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->frames, 3);
    EXPECT_EQ(t->sides, 4);
    EXPECT_EQ(t->side_shift, 2);
    EXPECT_EQ(t->units_per_side, 512);
    EXPECT_EQ(t->selector_shift, 9);
    EXPECT_EQ(t->frame_stamp, -1);
    EXPECT_EQ(t->model_flag, 0);
    EXPECT_EQ(t->start_slots[0], 0);
    EXPECT_EQ(t->start_slots[1], 4);
    EXPECT_EQ(t->start_slots[2], 8);
    // The frame pointers past the last frame repeat it, so a frame number up to 15 still leads to
    // a valid slot.
    for (int f = 3; f < 16; ++f) EXPECT_EQ(t->frame_ptr[f], &t->start_slots[2]) << f;
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(t->pictures[s], picture(("P" + std::to_string(s)).c_str())) << s;
        EXPECT_EQ(t->mirrors[s], s % 2);
    }
    // A reference shows the first slot of the frame it is set to.
    TdTexRef ref{};
    TexAlloc(&ref, "walker", 0, nullptr, 0);
    EXPECT_EQ(ref.texture, t) << "an existing texture is used";
    EXPECT_EQ(ref.frame, &t->start_slots[0]);
    // Frame 2 starts at slot 8, which holds P8 with mirror flag 8 % 2 = 0.
    td_ref_set_frame(&ref, 2);
    EXPECT_EQ(ref.picture, picture("P8"));
    EXPECT_EQ(ref.mirror, 0);
    td_ref_set_frame(&ref, 1);
    EXPECT_EQ(ref.picture, picture("P4"));
}

// The shifts follow from the side count: 2 to the power 3 is 8, 2,048 / 8 = 256, and 11 - 3 = 8.
TEST_F(TdTextures, EightSidesGiveShiftThreeAnd256UnitsASide) {
    load(qtt_library(8, 1, names(8), std::vector<uint8_t>(8), pictures(8)), "EIGHT");
    TdTexture* t = texture("EIGHT");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->side_shift, 3);
    EXPECT_EQ(t->units_per_side, 256);
    EXPECT_EQ(t->selector_shift, 8);
}

// Side counts that are not a power of two: every slot of a frame shows a
// picture of that frame, sides repeating in the slots left over.
TEST_F(TdTextures, SideCountsThatAreNotAPowerOfTwoFillEverySlot) {
    // Slots per frame are rounded up to a power of two so that a shift can find a frame: 1, 3 and
    // 5 sides take 1, 4 and 8 slots.
    for (int sides : {1, 3, 5}) {
        const int frames = 2;
        std::vector<uint8_t> mirrors(sides * frames);
        // Starting at 10 gives each source its own flag value, none of them 0 or 1, so a flag
        // taken from the wrong source or left at zero is noticed.
        for (size_t i = 0; i < mirrors.size(); ++i) mirrors[i] = static_cast<uint8_t>(10 + i);
        const std::string name = "ODD" + std::to_string(sides);
        load(qtt_library(sides, frames, names(sides * frames), mirrors, pictures(sides * frames)), name.c_str());
        ASSERT_FALSE(td_error.set) << td_error.name;
        TdTexture* t = texture(name.c_str());
        ASSERT_NE(t, nullptr) << sides;
        const int per_frame = 1 << t->side_shift;
        EXPECT_GE(per_frame, sides);
        EXPECT_EQ(t->slot_count, frames * per_frame);
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < per_frame; ++k) {
                // With 3 sides, slot 7 is k = 3 of frame 1. Its source is 1 x 3 + 3 % 3 = 3, so it
                // shows P3 with flag 13, the first side of that frame again.
                const int source = f * sides + k % sides;
                const int slot = f * per_frame + k;
                EXPECT_EQ(t->pictures[slot], picture(("P" + std::to_string(source)).c_str()))
                    << sides << " sides, slot " << slot;
                EXPECT_EQ(t->mirrors[slot], 10 + source);
            }
        }
        // The next pass uses the same picture names, and a picture already loaded would be kept,
        // so each pass has to start empty.
        td_erase_textures();
    }
}

// A zero count leaves no slot to show, and would also break the division of a turn into sides. The
// refusal must come before anything is registered.
TEST_F(TdTextures, LibrariesWithoutFramesOrSidesOrWithTooManySidesAreRefused) {
    const struct {
        int sides, frames;
    } cases[] = {{0, 1}, {1, 0}, {0, 0}, {1025, 1}};
    for (auto c : cases) {
        const int n = c.sides * c.frames;
        load(qtt_library(c.sides, c.frames, names(n), std::vector<uint8_t>(n), pictures(1)), "BAD");
        EXPECT_EQ(take_error(), (Error{-5, "t.qtt"})) << c.sides << " x " << c.frames;
        EXPECT_EQ(td_texture_index("BAD"), -1);
        // The library does carry one picture, so a count of 0 shows that reading stopped before
        // the picture list.
        EXPECT_EQ(td_pictures.used, 0);
    }
}

// Records are found by name and the first one stays, so pointers held by earlier references remain
// good. The second library has other pixels and another mirror flag, which shows that neither is
// copied over.
TEST_F(TdTextures, LoadingALibraryTwiceKeepsTheFirstPicturesAndTexture) {
    std::vector<QttPicture> first = pictures(2);
    first[0].pixels.assign(64, 5);
    load(qtt_library(2, 1, names(2), {0, 1}, first), "PAIR");
    TdTexture* t = texture("PAIR");
    TdPicture* p = picture("P0");
    std::vector<QttPicture> second = pictures(2);
    second[0].pixels.assign(64, 9);
    load(qtt_library(2, 1, names(2), {1, 1}, second), "PAIR");
    ASSERT_FALSE(td_error.set);
    EXPECT_EQ(td_pictures.used, 2);
    EXPECT_EQ(td_textures.used, 1);
    EXPECT_EQ(texture("PAIR"), t);
    EXPECT_EQ(picture("P0"), p);
    EXPECT_EQ(p->pixels[0], 5) << "pixels are not replaced";
    EXPECT_EQ(t->mirrors[0], 0);
}

// When no texture has the name, TexAlloc makes one with a single frame and side around the picture
// of that name. The texture keeps the spelling it was asked for, "door", while the picture stays
// "DOOR".
TEST_F(TdTextures, ASurfaceNamingAPlainPictureGetsAOnePictureTexture) {
    load(qtt_plain({{"DOOR", 64, 32}}));
    TdTexRef ref{};
    TexAlloc(&ref, "door", 0, nullptr, 0);
    ASSERT_NE(ref.texture, nullptr);
    TdTexture* t = ref.texture;
    EXPECT_STREQ(t->name, "door");
    EXPECT_EQ(t->frames, 1);
    EXPECT_EQ(t->sides, 1);
    EXPECT_EQ(t->side_shift, 0);
    // One side covers the whole turn of 2,048 units, so the selector shift is the full 11 and any
    // angle within the turn selects side 0.
    EXPECT_EQ(t->units_per_side, 2048);
    EXPECT_EQ(t->selector_shift, 11);
    for (int f = 0; f < 16; ++f) EXPECT_EQ(t->frame_ptr[f], &t->start_slots[0]);
    EXPECT_EQ(ref.picture, picture("DOOR"));
    // No name, "Null" in any case: no texture and no error.
    for (const char* none : {"", "NULL", "Null", "null"}) {
        TdTexRef r{};
        TexAlloc(&r, none, 0, nullptr, 0);
        EXPECT_EQ(r.texture, nullptr) << none;
    }
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(td_textures.used, 1);
    // A library file that does not open gives a one-picture texture too.
    TdTexRef r{};
    // The third argument makes TexAlloc read the layout from the file in the fourth. The latched
    // error names the missing picture, not the file that did not open.
    TexAlloc(&r, "DOOR2", 1, (dir / "none.qtt").string().c_str(), 0);
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.texture->frames, 1);
    EXPECT_EQ(take_error(), (Error{-6, "DOOR2"})) << "and its picture is missing";
}

// One missing picture does not undo the texture: the other slot is filled, and the empty one is
// null, which code that draws from slots has to expect.
TEST_F(TdTextures, AMissingSlotPictureIsNamedAndLeavesTheSlotEmpty) {
    load(qtt_library(2, 1, {"P0", "GONE"}, {0, 0}, pictures(1)), "HALF");
    EXPECT_EQ(take_error(), (Error{-6, "GONE"}));
    TdTexture* t = texture("HALF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pictures[0], picture("P0"));
    EXPECT_EQ(t->pictures[1], nullptr);
}

// Counts belong to pictures and are raised for all slots of a texture, so P1 is counted although
// the reference has not shown it. Two references bring the count to 2, and the pixels stay until
// the second one is freed.
TEST_F(TdTextures, UseCountsRiseOncePerFirstDrawAndPixelsGoAtZero) {
    load(qtt_library(2, 1, names(2), {0, 0}, pictures(2)), "PAIR");
    TdTexRef ref{};
    TexAlloc(&ref, "PAIR", 0, nullptr, 0);
    td_mark_texture_used(&ref);
    EXPECT_EQ(picture("P0")->use_count, 1);
    EXPECT_EQ(picture("P1")->use_count, 1);
    TdTexRef other{};
    TexAlloc(&other, "PAIR", 0, nullptr, 0);
    td_mark_texture_used(&other);
    EXPECT_EQ(picture("P0")->use_count, 2);
    TexFree(&other);
    EXPECT_EQ(other.texture, nullptr);
    EXPECT_NE(picture("P0")->pixels, nullptr);
    TexFree(&ref);
    EXPECT_EQ(picture("P0")->use_count, 0);
    // Just the pixels are released. The picture and texture records are still found by name, and
    // the stamp is back at -1, its value in a newly loaded texture.
    EXPECT_EQ(picture("P0")->pixels, nullptr);
    EXPECT_EQ(texture("PAIR")->frame_stamp, -1);
    // Drawing it again finds the pictures without pixels.
    TexAlloc(&ref, "PAIR", 0, nullptr, 0);
    td_mark_texture_used(&ref);
    EXPECT_EQ(take_error(), (Error{-6, "P0"}));
}

TEST_F(TdTextures, ErasingForgetsEveryTextureAndPicture) {
    load(qtt_library(2, 1, names(2), {0, 0}, pictures(2)), "PAIR");
    TdTexRef ref{};
    // P0 is so far a picture and not a texture, so this call adds a second texture block, which
    // the count below includes.
    TexAlloc(&ref, "P0", 0, nullptr, 0);
    const int32_t blocks = td_mem_count;
    td_erase_textures();
    EXPECT_EQ(td_texture_index("PAIR"), -1);
    EXPECT_EQ(td_texture_index("P0"), -1);
    EXPECT_EQ(td_picture_index("P1"), -1);
    EXPECT_EQ(td_mem_count, blocks - 4) << "two texture blocks and two pictures' pixels";
    // Loading again works from the spare records.
    load(qtt_plain({{"P0", 8, 8}}));
    // A reused record must get new pixels and not keep the empty pointer from the erase.
    EXPECT_NE(picture("P0")->pixels, nullptr);
}

// The cut is made in the same way for a picture's own name and for the name in a library's slot
// list. If just one were cut, "TENLETTERS" in the list would not find the picture stored as
// "TENLETTER".
TEST_F(TdTextures, NamesAreCutToNineCharacters) {
    load(qtt_library(1, 1, {"TENLETTERS"}, {0}, {{"TENLETTERS", 8, 8}}), "ALSOTOOLONGNAME");
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_STREQ(td_rec<TdPicture>(td_pictures, 0)->name, "TENLETTER");
    TdTexture* t = texture("ALSOTOOLO");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "ALSOTOOLO");
    EXPECT_EQ(t->pictures[0], td_rec<TdPicture>(td_pictures, 0));
}

TEST_F(TdTextures, TheListEndsAtAnEmptyNameOrTheEndOfTheFile) {
    std::vector<uint8_t> b = qtt_plain({{"A", 2, 2}});
    // An empty name ends the list, so the stray byte behind it is not read. Taken as a record,
    // that single byte would be cut short and latch an error.
    b.insert(b.end(), 18, 0);
    b.push_back(0xFF);
    load(b);
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(td_pictures.used, 1);
    // A list with no pictures is valid and not treated as a damaged file.
    load(qtt_plain({}));
    EXPECT_FALSE(td_error.set);
}

// Damaged files: the pictures before the damage stay, the damage is "InCorrect File Type".
TEST_F(TdTextures, DamagedRecordsEndTheLoadingAndEarlierPicturesStay) {
    const QttPicture good{"GOOD", 4, 4};
    // The good picture comes first, so each case shows both that the earlier record is kept and
    // that the later one is refused.
    auto with = [&](QttPicture bad) { return qtt_plain({good, bad}); };
    // The negative sides multiply to +6 and six pixel bytes are supplied, so a check of the area
    // or of the remaining length would let them through; each side has to be tested by itself.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty column", with({"BAD", 0, 4, 0, 0, {}})},
        {"no columns", with({"BAD", 4, 0, 0, 0, {}})},
        {"negative sides", with({"BAD", -2, -3, 0, 0, std::vector<uint8_t>(6)})},
        {"too tall", with({"BAD", 1025, 1, 0, 0, std::vector<uint8_t>(1025)})},
    };
    std::vector<uint8_t> cut = with({"BAD", 8, 8});
    // One missing byte at the very end is enough to refuse the last picture as a whole.
    cut.pop_back();
    cases.push_back({"pixels cut short", cut});
    std::vector<uint8_t> header = qtt_plain({good});
    // These twelve bytes hold the name and one size field, and then the file stops before the rest
    // of the header.
    header.insert(header.end(), {'B', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 8, 0});
    cases.push_back({"record header cut short", header});
    for (const auto& [what, bytes] : cases) {
        load(bytes);
        EXPECT_EQ(take_error(), (Error{-5, "t.qtt"})) << what;
        EXPECT_NE(picture("GOOD"), nullptr) << what;
        EXPECT_EQ(picture("BAD"), nullptr) << what;
        // Without this, GOOD from one case would still be there to satisfy the check in the next.
        td_erase_textures();
    }
    // A library whose names and mirror flags are not all there.
    std::vector<uint8_t> lib = qtt_library(2, 2, names(4), std::vector<uint8_t>(4), {});
    // The library has no pictures after its tables, so losing one byte leaves the tables
    // themselves incomplete, and no texture may be registered from them.
    lib.resize(lib.size() - 1);
    load(lib, "CUT");
    EXPECT_EQ(take_error(), (Error{-5, "t.qtt"}));
    EXPECT_EQ(td_texture_index("CUT"), -1);
    // Neither form.
    for (std::vector<uint8_t> other : {std::vector<uint8_t>{}, std::vector<uint8_t>{'Q', 'w'},
                                       std::vector<uint8_t>{'T', 'x', 1, 0}, std::vector<uint8_t>{'Q', 'w', 0, '1', 1}}) {
        load(other);
        EXPECT_EQ(take_error(), (Error{-5, "t.qtt"})) << other.size();
    }
}

// An error that is already latched blocks a load, even of a good file, until it is cleared. The
// same call is made before and after clearing, so the latch is the one thing that differs.
TEST_F(TdTextures, FilesThatDoNotOpenAndALatchedErrorLoadNothing) {
    const std::string none = (dir / "none.qtt").string();
    td_load_texture(none.c_str(), "X");
    EXPECT_EQ(take_error(), (Error{-4, none}));
    const std::string file = write("ok.qtt", qtt_plain({{"OK", 4, 4}}));
    td_latch(-7, "");
    td_load_texture(file.c_str(), "");
    EXPECT_EQ(td_pictures.used, 0);
    td_clear_error();
    td_load_texture(file.c_str(), "");
    EXPECT_EQ(td_pictures.used, 1);
    // A library from a file registers its texture from the file's header.
    const std::string lib = write("lib.qtt", qtt_library(2, 1, names(2), {0, 1}, pictures(2)));
    td_load_texture(lib.c_str(), "LIB");
    ASSERT_FALSE(td_error.set) << td_error.name;
    ASSERT_NE(texture("LIB"), nullptr);
    EXPECT_EQ(texture("LIB")->mirrors[1], 1);
    // TexAlloc in file mode reads the same header.
    TdTexRef ref{};
    // LIB2 is a new name, so its layout is read from the file. Its slots then find P0 and P1 among
    // the pictures that the load above left in place.
    TexAlloc(&ref, "LIB2", 1, lib.c_str(), 0);
    ASSERT_NE(ref.texture, nullptr);
    EXPECT_EQ(ref.texture->sides, 2);
    EXPECT_EQ(ref.texture->pictures[1], picture("P1"));
    // ... and refuses a file that is not a library, keeping no texture.
    TexAlloc(&ref, "PLAIN", 1, file.c_str(), 0);
    EXPECT_EQ(ref.texture, nullptr);
    EXPECT_EQ(take_error(), (Error{-5, file}));
    // The refusal must leave no half-made texture under the name, or a later request would find it
    // and use it.
    EXPECT_EQ(td_texture_index("PLAIN"), -1);
}

// makePic with no source pixels gives a zeroed block that can be filled later. The name rules are
// those of loaded pictures: the first of a name stays in any case of letters, and "NULL" gives no
// picture.
TEST_F(TdTextures, PicturesFromNothingAreZeroAndEmptyOnesHaveNoPixels) {
    TdPicture* p = makePic("MODEL", 64, 64, 43, 0, nullptr);
    ASSERT_NE(p->pixels, nullptr);
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(p->pixels[i], 0);
    EXPECT_EQ(makePic("model", 8, 8, 0, 0, nullptr), p) << "the first of a name stays";
    EXPECT_EQ(makePic("NULL", 8, 8, 0, 0, nullptr), nullptr);
    // A picture with an empty side still has a record, so its caller gets a valid pointer whose
    // pixels are null.
    EXPECT_EQ(makePic("FLAT", 0, 8, 0, 0, nullptr)->pixels, nullptr);
    qel_alloc_fail_after(1);
    // A failed pixel allocation does not give a null picture. The record comes back without pixels
    // and the error is latched, so a caller has to test the pixels as well as the pointer.
    TdPicture* q = makePic("NOMEM", 8, 8, 0, 0, nullptr);
    qel_alloc_fail_after(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->pixels, nullptr);
    EXPECT_EQ(take_error(), (Error{-2, "Td"}));
}

}  // namespace
