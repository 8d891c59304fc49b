// The sprite store and sprite files: images deleted and inserted with the
// later ones renumbered, the store's commands with their checks, sprite
// files loaded, merged and saved byte for byte, files cut anywhere or
// promising more pixels than they hold, and a fixed-seed batch of damaged
// files that must each load to a clear status with the store left whole.
#include <random>

#include "platform/arena.h"
#include "runtime/sprite_commands.h"
#include "sprite_fixture.h"

using namespace spritetest;

namespace {

using StoreTest = SpriteRun;

// Five images told apart by their widths 1 to 5.
void five_images() {
    for (int w = 1; w <= 5; ++w) SpriteRun::add(solid(w, 1, uint8_t(w)));
}

// Every record's number, from the head down, and the index agreeing with it.
void expect_store_whole() {
    int32_t n = top_sprite_no;
    for (const SpriteRecord* r = top_sprite; r; r = r->next, --n) {
        ASSERT_EQ(r->number, n);
        ASSERT_EQ(sprite_table[n - 1], r);
        if (r->image) {
            EXPECT_EQ(load_le16(r->image), r->width);
            EXPECT_EQ(load_le16(r->image + 2), r->height);
        } else {
            EXPECT_EQ(r->width, 0);
            EXPECT_EQ(r->height, 0);
        }
    }
    EXPECT_EQ(n, 0);
    if (sprite_table) {
        EXPECT_EQ(sprite_table[top_sprite_no], nullptr);
    }
}

TEST_F(StoreTest, DeletingImageTwoOfFiveLeavesTheOthersInOrder) {
    five_images();
    ASSERT_EQ(sprites_delete(2), kOk);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 3, 4, 5}));
    expect_store_whole();
    ASSERT_EQ(sprites_delete(4), kOk);  // the head
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 3, 4}));
    expect_store_whole();
}

TEST_F(StoreTest, InsertingMakesAnEmptyImageAndMovesTheLaterOnesUp) {
    struct Case {
        int32_t at;
        std::vector<int32_t> widths;
    } cases[] = {
        {1, {0, 1, 2, 3, 4, 5}},
        {2, {1, 0, 2, 3, 4, 5}},
        {5, {1, 2, 3, 4, 0, 5}},
        {6, {1, 2, 3, 4, 5, 0}},
        {9, {1, 2, 3, 4, 5, 0}},  // past the end: appended as image 6
    };
    for (const Case& c : cases) {
        free_sprites();
        five_images();
        ASSERT_EQ(ins_sprite(c.at), 0);
        ASSERT_EQ(built_sprite_table(), 0);
        EXPECT_EQ(widths(), c.widths) << "insert at " << c.at;
        EXPECT_EQ(tmp_sprite->width, 0);
        EXPECT_EQ(tmp_sprite->image, nullptr);
        expect_store_whole();
    }
}

TEST_F(StoreTest, TheStoreCommandsCheckTheirImageNumbers) {
    int32_t v = 0;
    EXPECT_EQ(sprites_delete(1), kNoSprites);
    EXPECT_EQ(sprites_width(1, &v), kNoSprites);
    EXPECT_EQ(sprites_base(1, &v), kNoSprites);
    EXPECT_EQ(sprites_save((dir + "x.qsp").c_str()), kNoSprites);
    EXPECT_EQ(sprites_get_palette(), kNoSprites);
    EXPECT_EQ(sprites_insert(2), kOutOfRange);
    EXPECT_EQ(sprites_insert(0), kOutOfRange);
    five_images();
    EXPECT_EQ(sprites_insert(9), kOutOfRange);  // the command, unlike ins_sprite
    EXPECT_EQ(sprites_delete(0), kOutOfRange);
    EXPECT_EQ(sprites_delete(6), kOutOfRange);
    EXPECT_EQ(sprites_width(6, &v), kOutOfRange);
    EXPECT_EQ(sprites_width(3, &v), kOk);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(sprites_height(3, &v), kOk);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(sprites_count(&v), kOk);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(sprites_insert(6), kOk);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(sprites_erase(), kOk);
    EXPECT_EQ(top_sprite_no, 0);
}

TEST_F(StoreTest, InsertingIntoAnEmptyStoreTakesTheCurrentPalette) {
    our_pal[0] = 11;
    our_pal[767] = 22;
    ASSERT_EQ(sprites_insert(1), kOk);
    EXPECT_EQ(sprite_pal[0], 11);
    EXPECT_EQ(sprite_pal[767], 22);
    EXPECT_EQ(top_sprite_no, 1);
}

TEST_F(StoreTest, AnInsertOrIndexWithoutMemoryReportsOutOfMemory) {
    five_images();
    qel_alloc_fail_after(1);
    EXPECT_EQ(sprites_insert(2), kOutOfMemory);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 2, 3, 4, 5}));  // the record was never made
    qel_alloc_fail_after(2);                                    // the index
    EXPECT_EQ(sprites_insert(2), kOutOfMemory);
    qel_alloc_fail_after(0);
    EXPECT_TRUE(sprite_store_empty());  // no index until one is rebuilt
    ASSERT_EQ(built_sprite_table(), 0);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 0, 2, 3, 4, 5}));
}

TEST_F(StoreTest, GetSpriteBaseGivesTheAddressOfTheImagesScreenBuffer) {
    ASSERT_EQ(merge_sprite(file("a.qsp", sprite_file({solid(3, 2, 9)})).c_str()), kOk);
    ASSERT_EQ(built_sprite_table(), 0);
    int32_t addr = 0;
    ASSERT_EQ(sprites_base(1, &addr), kOk);
    uint32_t base = 0, size = 0;
    ASSERT_TRUE(arena_find_shared(uint32_t(addr), 10, &base, &size));  // a block programs may read
    EXPECT_EQ(uint32_t(addr), uint32_t(arena_addr(sprite_record(1)->image)));
    EXPECT_EQ(sprite_record(1)->image[0], 3);
    EXPECT_EQ(sprite_record(1)->image[2], 2);
}

// ---- Sprite files -----------------------------------------------------------------------

TEST_F(StoreTest, LoadingReadsEveryImageAndThePaletteBlock) {
    const Image a = image_of(3, 2, [](int i, int j) { return uint8_t(10 * i + j); });
    const Image b = solid(1, 4, 200);
    const std::string f = file("two.qsp", sprite_file({a, b}));
    ASSERT_EQ(sprites_load(f.c_str(), 0), kOk);
    ASSERT_EQ(top_sprite_no, 2);
    EXPECT_EQ(stored(1).px, a.px);
    EXPECT_EQ(stored(2).px, b.px);
    EXPECT_EQ(stored(2).h, 4);
    const Bytes pal = test_palette_block();
    EXPECT_TRUE(std::equal(pal.begin(), pal.end(), sprite_pal));
    expect_store_whole();
}

TEST_F(StoreTest, LoadingWithAddAppendsAndWithoutEmptiesFirst) {
    const std::string f = file("two.qsp", sprite_file({solid(1, 1, 1), solid(2, 1, 2)}));
    ASSERT_EQ(sprites_load(f.c_str(), 1), kOk);
    ASSERT_EQ(sprites_load(f.c_str(), 1), kOk);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 2, 1, 2}));
    ASSERT_EQ(sprites_load(f.c_str(), 0), kOk);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 2}));
    expect_store_whole();
}

TEST_F(StoreTest, AFileOfNoImagesAddsNothingButStillReadsItsPalette) {
    Bytes pal = test_palette_block();
    pal[0] = 33;
    ASSERT_EQ(sprites_load(file("none.qsp", sprite_file({}, 0, pal)).c_str(), 0), kOk);
    EXPECT_EQ(top_sprite_no, 0);
    EXPECT_EQ(sprite_pal[0], 33);
}

TEST_F(StoreTest, PaletteBytesMissingAtTheEndReadAs255) {
    Bytes pal = test_palette_block();
    pal.resize(100);
    ASSERT_EQ(sprites_load(file("short.qsp", sprite_file({solid(1, 1, 5)}, -1, pal)).c_str(), 0), kOk);
    EXPECT_EQ(sprite_pal[99], pal[99]);
    EXPECT_EQ(sprite_pal[100], 255);
    EXPECT_EQ(sprite_pal[768], 255);
}

TEST_F(StoreTest, AFileThatIsMissingOrNoSpriteFileIsRefused) {
    EXPECT_EQ(sprites_load((dir + "nothere.qsp").c_str(), 0), kFileNotFound);
    Bytes not_sprite = sprite_file({solid(1, 1, 1)});
    not_sprite[0] = 'g';
    EXPECT_EQ(sprites_load(file("bad.qsp", not_sprite).c_str(), 0), kNotSpriteFile);
    EXPECT_EQ(sprites_load(file("empty.qsp", {}).c_str(), 0), kNotSpriteFile);
    EXPECT_EQ(top_sprite_no, 0);
}

// A file cut at any byte before its palette: "Bad Sprite File", the images
// read before the cut kept, one whose pixels were cut kept empty, and never
// a size read from bytes that are not there.
TEST_F(StoreTest, AFileCutAnywhereIsABadSpriteFile) {
    const Image a = solid(2, 2, 7), b = solid(3, 1, 8);
    const Bytes whole = sprite_file({a, b});
    const size_t palette_at = whole.size() - 769;
    for (size_t cut = 1; cut < palette_at; ++cut) {
        free_sprites();
        const Bytes part(whole.begin(), whole.begin() + ptrdiff_t(cut));
        const int status = sprites_load(file("cut.qsp", part).c_str(), 0);
        ASSERT_EQ(status, kBadSpriteFile) << "cut at " << cut;
        // 3 header bytes, image a at 3..10 (header 4, pixels 4), b at 11..17.
        std::vector<int32_t> expect;
        if (cut >= 7) expect.push_back(cut >= 11 ? 2 : 0);
        if (cut >= 15) expect.push_back(0);
        EXPECT_EQ(widths(), expect) << "cut at " << cut;
        expect_store_whole();
    }
}

TEST_F(StoreTest, SizesPromisingMorePixelsThanTheFileHoldsAreABadSpriteFile) {
    struct Case {
        int32_t w, h;
    } cases[] = {{65535, 65535}, {65535, 2}, {1, 65535}, {300, 300}};
    for (const Case& c : cases) {
        free_sprites();
        Bytes f{102, 1, 0, uint8_t(c.w), uint8_t(c.w >> 8), uint8_t(c.h), uint8_t(c.h >> 8), 1, 2, 3};
        const Bytes pal = test_palette_block();
        f.insert(f.end(), pal.begin(), pal.end());
        // Asked for, 65535 x 65535 pixels would be "Out of Memory".
        EXPECT_EQ(sprites_load(file("big.qsp", f).c_str(), 0), kBadSpriteFile) << c.w << "x" << c.h;
        EXPECT_EQ(widths(), (std::vector<int32_t>{0}));
    }
}

TEST_F(StoreTest, AFailedLoadKeepsTheImagesReadBeforeItReachable) {
    Bytes f = sprite_file({solid(1, 1, 1), solid(2, 1, 2)}, 3, {});  // one image too few, no palette
    EXPECT_EQ(sprites_load(file("few.qsp", f).c_str(), 0), kBadSpriteFile);
    EXPECT_EQ(widths(), (std::vector<int32_t>{1, 2}));
    expect_store_whole();
}

TEST_F(StoreTest, EveryAllocationOfALoadFailingGivesOutOfMemoryAndNoLeak) {
    const std::string f = file("two.qsp", sprite_file({solid(1, 1, 1), solid(2, 1, 2)}));
    int failures = 0;
    for (int n = 1; n < 20; ++n) {
        free_sprites();
        qel_alloc_fail_after(n);
        const int status = sprites_load(f.c_str(), 0);
        qel_alloc_fail_after(0);
        if (status == kOk) break;
        ++failures;
        EXPECT_EQ(status, kOutOfMemory) << "allocation " << n;
    }
    EXPECT_EQ(failures, 5);  // two records, two images, the index
}

TEST_F(StoreTest, SavingWritesTheStoreAndTheCurrentPalette) {
    add(image_of(2, 2, [](int i, int j) { return uint8_t(1 + 2 * i + j); }));
    ASSERT_EQ(sprites_insert(2), kOk);
    add(solid(1, 1, 9));
    for (int i = 0; i < 768; ++i) our_pal[i] = uint8_t(i % 64);
    ASSERT_EQ(sprites_save((dir + "out.qsp").c_str()), kOk);
    Bytes expect{102, 3, 0, 2, 0, 2, 0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 0, 1, 0, 9};
    for (int i = 0; i < 768; ++i) expect.push_back(uint8_t(i % 64));
    expect.push_back(0);
    EXPECT_EQ(read_file("out.qsp"), expect);
    // Loaded back, the empty image is 0 x 0.
    ASSERT_EQ(sprites_load((dir + "out.qsp").c_str(), 0), kOk);
    EXPECT_EQ(widths(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(stored(2).h, 0);
}

TEST_F(StoreTest, AFileThatCannotBeCreatedIsAFileError) {
    add(solid(1, 1, 1));
    EXPECT_EQ(sprites_save((dir + "no/such/dir/x.qsp").c_str()), kFileError);
}

// A fixed-seed batch of damaged files: valid files with bytes changed,
// dropped, duplicated or cut. Each loads to a clear status, the store stays
// whole, and nothing is left allocated.
TEST_F(StoreTest, DamagedFilesLoadToAClearStatusAndLeaveTheStoreWhole) {
    std::mt19937 rng(20261226);
    const std::vector<Image> images = {image_of(5, 3, [](int i, int j) { return uint8_t(i * 5 + j); }), solid(1, 1, 4),
                                       solid(0, 0, 0), solid(16, 16, 99)};
    const Bytes good = sprite_file(images);
    int counts[4] = {};
    for (int round = 0; round < 400; ++round) {
        Bytes f = good;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !f.empty(); ++e) {
            const size_t at = rng() % f.size();
            switch (rng() % 4) {
                case 0: f[at] = uint8_t(rng()); break;
                case 1: f.erase(f.begin() + ptrdiff_t(at)); break;
                case 2: f.insert(f.begin() + ptrdiff_t(at), uint8_t(rng())); break;
                case 3: f.resize(at); break;
            }
        }
        // The header's sizes are where damage matters most.
        if (round % 3 == 0 && f.size() > 6) f[3 + rng() % 4] = uint8_t(0xFF);
        const int status = sprites_load(file("damaged.qsp", f).c_str(), round % 2);
        ASSERT_TRUE(status == kOk || status == kBadSpriteFile || status == kNotSpriteFile) << "round " << round << ": " << status;
        ++counts[status == kOk ? 0 : status == kBadSpriteFile ? 1 : 2];
        expect_store_whole();
        if (round % 50 == 49) free_sprites();
    }
    // The batch reaches each outcome.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
}

}  // namespace
