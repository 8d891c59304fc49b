// The Td renderer seen through its pictures: wall columns where the
// projection puts them, the shade level chosen by depth, see-through
// grilles, sides of many-sided objects, objects hidden behind walls, views
// that are switched off, and hostile cases (walls reaching behind the
// viewer, a sky lookup beyond its picture, odd floor pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/commands.h"
#include "runtime/core/alloc.h"
#include "runtime/objects3d.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"
#include "runtime/td/render.h"
#include "runtime/td/shade.h"
#include "tests/unit/td_world.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// A picture whose every column holds its row number + 1 (1 to len).
QttPicture rows_picture(const char* name, int16_t len, int16_t count) {
    QttPicture p{name, len, count};
    for (int32_t c = 0; c < count; ++c)
        for (int32_t r = 0; r < len; ++r) p.pixels.push_back(static_cast<uint8_t>(r + 1));
    return p;
}
// A picture of one colour.
QttPicture flat_picture(const char* name, int16_t len, int16_t count, uint8_t colour) {
    return QttPicture{name, len, count, 0, 0, std::vector<uint8_t>(size_t(len) * size_t(count), colour)};
}
// A grille: columns of colour 90 and holes (0), four texels each.
QttPicture grille_picture() {
    QttPicture p{"GRILL", 64, 64};
    for (int32_t c = 0; c < 64; ++c)
        for (int32_t r = 0; r < 64; ++r) p.pixels.push_back((c / 4) % 2 ? 0 : 90);
    return p;
}

// A square room of side `side` with the player at `start`; walls show
// `wall`, floor and ceiling FLAT.
Q3dLevel square_room(int32_t side, int32_t sx, int32_t sy, const char* wall) {
    Q3dLevel l;
    l.points = {{0, 0}, {side, 0}, {side, side}, {0, side}, {sx, sy}};
    Q3dArea a;
    a.ceil_tex = a.floor_tex = "FLAT";
    l.areas = {a};
    for (auto [p1, p2] : {std::pair{0, 3}, {3, 2}, {2, 1}, {1, 0}}) {
        Q3dWall w{0, int16_t(p1), int16_t(p2)};
        w.mid = wall;
        l.walls.push_back(w);
    }
    l.start = 4;
    return l;
}

struct TdRender : TdWorld {
    void SetUp() override {
        TdWorld::SetUp();
        // A palette without duplicate colours: level 0 of every table is the identity.
        for (int32_t i = 0; i < 256; ++i) {
            our_pal[3 * i] = static_cast<uint8_t>(i & 63);
            our_pal[3 * i + 1] = static_cast<uint8_t>((i >> 6) * 16);
            our_pal[3 * i + 2] = 0;
        }
        const std::string file = write(
            "render.qtt", qtt_plain({rows_picture("ROWS", 64, 64), flat_picture("FLAT", 16, 16, 200),
                                     flat_picture("RED", 64, 64, 40), flat_picture("FAR", 64, 64, 77),
                                     grille_picture(), {"STONE", 64, 64}, {"BRICK", 64, 32}}));
        td_load_texture(file.c_str(), "");
        ASSERT_FALSE(td_error.set) << td_error.name;
    }
    // One level of shading: every table the identity.
    void identity_tables() { ASSERT_EQ(td_cmd_make_palette(1, 1, 5), 0); }
    uint8_t at(int32_t x, int32_t y) { return td_current_view->rows[y][x]; }
};

TEST_F(TdRender, WallColumnsFollowTheProjectionOfTheirHeights) {
    // The viewer at (64, 128) faces the wall x = 256 at depth 192.
    load(square_room(256, 64, 128, "ROWS"));
    identity_tables();
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    ASSERT_EQ(obj(0)->point->x, fx(64));
    // 320 x 200: vertical focal 160 x 1.3764 x 0.8333; eye at 0.8 x 50; horizon 99.
    const double vf = 160 * (90203 / 65536.0) * (54613 / 65536.0);
    const double eye = 50 * 52428 / 65536.0;
    const int32_t top = static_cast<int32_t>(std::ceil(99 + (eye - 128) * vf / 192));
    const int32_t bottom = static_cast<int32_t>(std::ceil(99 + (eye - 0) * vf / 192));
    ASSERT_EQ(top, 15);
    ASSERT_EQ(bottom, 138);
    for (int32_t x : {100, 160, 220}) {
        for (int32_t r = 0; r < top; ++r) ASSERT_EQ(at(x, r), 200) << "ceiling at " << x << "," << r;
        for (int32_t r = top; r < bottom; ++r) ASSERT_GE(at(x, r), 1) << "wall at " << x << "," << r;
        for (int32_t r = top; r < bottom; ++r) ASSERT_LE(at(x, r), 64) << "wall at " << x << "," << r;
        for (int32_t r = bottom; r < 200; ++r) ASSERT_EQ(at(x, r), 200) << "floor at " << x << "," << r;
    }
    // Down the column the texture rows climb by depth / vertical focal per
    // row from one step below the wall's top: row 40 shows texel row 27, row
    // 100 texel row 90, wrapped to 26 (the pictures hold row + 1).
    const double top16 = 99 + (eye - 128) * vf / 192;
    EXPECT_EQ(at(160, 40), int((40 - top16 + 1) * 192 / vf) % 64 + 1);
    EXPECT_EQ(at(160, 40), 28);
    EXPECT_EQ(at(160, 100), int((100 - top16 + 1) * 192 / vf) % 64 + 1);
    EXPECT_TRUE(wall(2)->type & kTdWallDrawn) << "the wall faced";
    EXPECT_FALSE(wall(0)->type & kTdWallDrawn) << "the wall behind";
}

TEST_F(TdRender, SixteenLevelsAtDepth320UseLevelTwo) {
    load(square_room(512, 192, 256, "RED"));
    ASSERT_EQ(td_cmd_make_palette(1, 16, 5), 0);
    const uint8_t* t = td_shades.table[0];
    ASSERT_NE(t[256 + 40], t[2 * 256 + 40]);
    ASSERT_NE(t[3 * 256 + 40], t[2 * 256 + 40]);
    frames();
    EXPECT_EQ(at(160, 99), t[2 * 256 + 40]) << "depth 320 / light 160";
    // A wall light offset of 1 adds a level; switching depth shading off leaves the offset alone.
    wall(2)->light_offset = 1;
    frames();
    EXPECT_EQ(at(160, 99), t[3 * 256 + 40]);
    wall(2)->type |= kTdNoDepthShading;
    frames();
    EXPECT_EQ(at(160, 99), t[1 * 256 + 40]);
}

// The step corridor with the shared wall of type `type` showing GRILL, and
// corridor walls of FAR.
Q3dLevel grille_corridor(uint16_t type) {
    Q3dLevel l = step_corridor_at(0);
    l.points[6] = {64, 128};
    l.walls[2].type = type;
    l.walls[2].mid = "GRILL";
    for (int k = 4; k < 7; ++k) l.walls[k].mid = "FAR";
    for (auto& a : l.areas) a.ceil_tex = a.floor_tex = "FLAT";
    return l;
}

TEST_F(TdRender, AGrilleOfType1ShowsTheFarAreaThroughItsHoles) {
    load(grille_corridor(1));
    identity_tables();
    frames();
    std::set<uint8_t> seen;
    for (int32_t x = 120; x < 200; ++x) seen.insert(at(x, 99));
    EXPECT_TRUE(seen.count(90)) << "the grille's bars";
    EXPECT_TRUE(seen.count(77)) << "the far corridor's wall through the holes";
    EXPECT_FALSE(seen.count(0)) << "a hole shows what lies behind, never colour 0";
}

TEST_F(TdRender, AGrilleOfType0IsOpaqueAndHidesTheFarArea) {
    load(grille_corridor(0));
    identity_tables();
    frames();
    std::set<uint8_t> seen;
    for (int32_t x = 120; x < 200; ++x) seen.insert(at(x, 99));
    EXPECT_TRUE(seen.count(90));
    EXPECT_TRUE(seen.count(0)) << "the holes drawn as colour 0";
    EXPECT_FALSE(seen.count(77));
}

// A four-sided library texture GUARD of one frame: side k is a picture of colour 10 + k.
void load_guard(TdRun& run) {
    std::vector<QttPicture> pics;
    for (int k = 0; k < 4; ++k) pics.push_back(flat_picture(("G" + std::to_string(k)).c_str(), 32, 16, uint8_t(10 + k)));
    for (auto& p : pics) p.v_origin = 32, p.h_origin = 8;
    const std::string file = run.write("guard.qtt", qtt_library(4, 1, {"G0", "G1", "G2", "G3"}, {0, 0, 0, 0}, pics));
    td_load_texture(file.c_str(), "GUARD");
    ASSERT_FALSE(td_error.set) << td_error.name;
}

TEST_F(TdRender, AFourSidedObjectShowsTheSideOfItsRelativeAngle) {
    load(square_room(512, 64, 256, "RED"));
    identity_tables();
    load_guard(*this);
    ASSERT_EQ(td_cmd_object(1, 256, 256, 0, 0, 0, "GUARD", nullptr), 0);
    frames();
    // Straight ahead with the same heading: relative angle 1,024, side (1,024 + 256) >> 9 & 3.
    EXPECT_EQ(value_of(kCmdTdGetRelative, {1}), 2);
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {1}), 1);
    // The picture stands from the floor to 32 units up, below the eye: row 120 crosses it.
    EXPECT_EQ(at(160, 120), 12) << "side 2's picture";
    // Relative angle 100: side 0.
    obj(1)->angle = static_cast<int16_t>(100 - 1024 + 2048);
    frames();
    EXPECT_EQ(value_of(kCmdTdGetRelative, {1}), 0);
    EXPECT_EQ(at(160, 120), 10);
    // The viewer itself is not an object number TdObjectVisible takes alone.
    EXPECT_EQ(call(kCmdTdObjectVisible, {0}), kOutOfRange);
}

TEST_F(TdRender, AnObjectBehindANearerWallIsNotDrawn) {
    // The guard stands in the corridor behind the opaque grille.
    load(grille_corridor(0));
    identity_tables();
    load_guard(*this);
    ASSERT_EQ(td_cmd_object(1, 400, 128, 24, 0, 0, "GUARD", nullptr), 0);
    ASSERT_NE(obj(1), nullptr);
    frames();
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {1}), 0);
    EXPECT_FALSE(obj(1)->flags & (1u << 25));
}

TEST_F(TdRender, ViewsSwitchedOffAreNeitherDrawnNorCopied) {
    load(square_room(256, 16, 128, "ROWS"));
    identity_tables();
    g_winresx = 320;
    g_winresy = 200;
    ASSERT_EQ(make_video_buffers(), 0);
    ScreenBuf s;
    ASSERT_TRUE(screen_buf(0, &s));
    std::fill(s.pixels, s.pixels + 320 * 200, uint8_t{7});
    TdView* v = td_current_view;
    // x = -1, y = 0: rendered but not copied.
    v->x = -1;
    frames();
    EXPECT_EQ(s.pixels[99 * 320 + 160], 7);
    EXPECT_NE(v->rows[99][160], 7);
    // Both negative: not rendered at all.
    v->y = -1;
    v->rows[99][160] = 3;
    frames();
    EXPECT_EQ(v->rows[99][160], 3);
    // Back on the screen: the frame is copied.
    v->x = v->y = 0;
    frames();
    EXPECT_EQ(s.pixels[99 * 320 + 160], v->rows[99][160]);
    free_video_buffers();
}

TEST_F(TdRender, WallsReachingBehindTheViewerAreCutNotDropped) {
    // Standing 4 units from a side wall that runs past the viewer on both sides.
    load(square_room(256, 128, 4, "RED"));
    identity_tables();
    obj(0)->angle = 512 + 256;  // looking along the wall y = 0 at 45 degrees
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    // Every column shows wall, floor or ceiling: nothing is left unpainted.
    std::fill(td_current_view->buffer, td_current_view->buffer + 320 * 200, uint8_t{222});
    frames();
    for (int32_t x = 0; x < 320; x += 3)
        for (int32_t r = 0; r < 200; r += 3) ASSERT_NE(at(x, r), 222) << x << "," << r;
}

TEST_F(TdRender, ASkyReadBeyondItsPictureWrapsAround) {
    Q3dLevel l = square_room(256, 128, 128, "");
    l.areas[0].ceil_tex = "";
    l.sky = "ROWS";
    load(l);
    identity_tables();
    // Pitch down far: the sky's rows start far past the picture's end.
    ASSERT_EQ(call(kCmdTdSetViewDir, {0, -51}), 0);
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    for (int32_t r = 0; r < 200; r += 5) {
        const uint8_t p = at(3, r);
        EXPECT_TRUE(p == 200 || (p >= 1 && p <= 64)) << r << " " << int(p);
    }
}

TEST_F(TdRender, FloorsOfOddPicturesWrapAtTheirOwnSides) {
    Q3dLevel l = square_room(256, 128, 128, "RED");
    l.areas[0].floor_tex = "BRICK";  // 64 rows by 32 columns: not a square
    load(l);
    identity_tables();
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    // BRICK's texels are (i x 7 + 1) & 255 of its 2,048 pixels; the floor shows only those.
    std::set<uint8_t> texels;
    for (int32_t i = 0; i < 64 * 32; ++i) texels.insert(static_cast<uint8_t>(i * 7 + 1));
    for (int32_t x = 0; x < 320; x += 7)
        for (int32_t r = 150; r < 200; r += 3) ASSERT_TRUE(texels.count(at(x, r))) << x << "," << r;
}

TEST_F(TdRender, PassIdsAndStampsStartAgainBeforeTheyOverflow) {
    load(square_room(256, 16, 128, "ROWS"));
    identity_tables();
    frames();
    const std::vector<uint8_t> first(td_current_view->buffer, td_current_view->buffer + 320 * 200);
    td_frame_counter = 0x7FFFFFF0;
    td_rs.next_stamp = 0x3FFFFFF0;
    for (int i = 0; i < 40; ++i) frames();
    const std::vector<uint8_t> later(td_current_view->buffer, td_current_view->buffer + 320 * 200);
    EXPECT_EQ(first, later);
}

// Room A (0..256, ceiling 64 of FLAT) with a hole H (96..160) in its
// ceiling into U above (floor 64, ceiling 200 of RED, walls of FAR); the
// viewer at (40, 128) faces the hole.
Q3dLevel hole_level() {
    Q3dLevel l;
    l.points = {{0, 0}, {256, 0}, {256, 256}, {0, 256}, {96, 96}, {160, 96}, {160, 160}, {96, 160}, {40, 128}};
    Q3dArea room, hole, upper;
    room.ceil = hole.ceil = 64;
    room.ceil_tex = room.floor_tex = hole.floor_tex = "FLAT";
    hole.ceil_tex = "";
    hole.above = 2;
    upper.floor = 64;
    upper.ceil = 200;
    upper.ceil_tex = "RED";
    upper.floor_tex = "FLAT";
    l.areas = {room, hole, upper};
    auto inner = [](int16_t p1, int16_t p2) {
        Q3dWall w{0, p1, p2};
        w.front = 1;
        w.back = 0;
        w.mid = "";
        return w;
    };
    auto upper_wall = [](int16_t p1, int16_t p2) {
        Q3dWall w{0, p1, p2};
        w.front = 2;
        w.mid = "FAR";
        return w;
    };
    l.walls = {{0, 0, 3},      {0, 3, 2},      {0, 2, 1},      {0, 1, 0},      inner(4, 7),     inner(7, 6),
               inner(6, 5),    inner(5, 4),    upper_wall(4, 7), upper_wall(7, 6), upper_wall(6, 5), upper_wall(5, 4)};
    for (int k = 0; k < 4; ++k) l.walls[k].mid = "ROWS";
    l.start = 8;
    return l;
}

TEST_F(TdRender, AHoleInTheCeilingShowsTheAreaAboveOnlyWhereItIsSeen) {
    load(hole_level());
    identity_tables();
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    ASSERT_EQ(obj(0)->point->x, fx(40));
    EXPECT_EQ(td_rs.pass_count, 2) << "the area above gets a second pass";
    // Column 160 looks up through the hole between rows 20 and 62 (the
    // hole's edges at depths 56 and 120, 24 units above the eye): the upper
    // area's far wall and ceiling, never the room's ceiling.
    for (int32_t r = 24; r < 58; ++r) {
        const uint8_t p = at(160, r);
        EXPECT_TRUE(p == 77 || p == 40) << "row " << r << " shows " << int(p);
    }
    // Outside the hole's columns the room's ceiling alone.
    for (int32_t x : {5, 20, 300})
        for (int32_t r = 0; r < 15; ++r) EXPECT_EQ(at(x, r), 200) << x << "," << r;
}

TEST_F(TdRender, NodesBeyondThe999OfAPassAreDroppedQuietly) {
    // 1,200 short walls in a row: more nodes than a pass holds.
    Q3dLevel l = square_room(4096, 64, 2048, "RED");
    l.walls.clear();
    l.points = {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}, {64, 2048}};
    for (auto [p1, p2] : {std::pair{0, 3}, {3, 2}, {2, 1}, {1, 0}}) {
        Q3dWall w{0, int16_t(p1), int16_t(p2)};
        w.mid = "FAR";
        l.walls.push_back(w);
    }
    // Thin walls across the view, one behind another, two facing the viewer
    // from each pair of points: top k to bottom k and top k to bottom k + 1.
    const int16_t first = static_cast<int16_t>(l.points.size());
    for (int k = 0; k < 601; ++k) {
        l.points.push_back({200 + k * 3, 2048 + 8});
        l.points.push_back({200 + k * 3, 2048 - 8});
    }
    for (int k = 0; k < 600; ++k) {
        const int16_t top = static_cast<int16_t>(first + 2 * k);
        Q3dWall a{0, top, int16_t(top + 1)}, b{0, top, int16_t(top + 3)};
        a.mid = b.mid = "RED";
        l.walls.push_back(a);
        l.walls.push_back(b);
    }
    load(l);
    identity_tables();
    frames();
    EXPECT_FALSE(td_error.set) << "nothing is reported";
    EXPECT_LE(td_rs.nodes_used, 999);
    EXPECT_EQ(at(160, 99), 40) << "the nearest pillar";
}

TEST_F(TdRender, ARenderAfterTdEraseTextureFollowsNoErasedReference) {
    load(grille_corridor(1));
    identity_tables();
    load_guard(*this);
    ASSERT_EQ(td_cmd_object(1, 160, 128, 0, 0, 0, "GUARD", nullptr), 0);
    frames();
    ASSERT_EQ(call(kCmdTdEraseTexture, {}), 0);
    frames();
    EXPECT_FALSE(td_error.set) << td_error.name;
    // Walls without pictures show the sky, colour 0 without one.
    EXPECT_EQ(at(160, 99), 0);
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {1}), 0) << "the guard has no texture left";
}

TEST_F(TdRender, ATranslucentMiddleMixesWithWhatLiesBehind) {
    load(grille_corridor(8));
    identity_tables();
    // One level: every table is the identity at level 0, so the translucent
    // look-up reads row texel, column background of the table as 256 x 256.
    uint8_t* t = td_shades.table[0];
    for (int32_t i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>((i >> 8) ^ (i & 255));
    frames();
    std::set<uint8_t> seen;
    for (int32_t x = 120; x < 200; ++x) seen.insert(at(x, 99));
    // The grille's texels 90 and 0 over the far wall's 77 (itself drawn through the same table).
    const uint8_t far = t[77];
    EXPECT_TRUE(seen.count(static_cast<uint8_t>(90 ^ far))) << "a bar over the far wall";
    EXPECT_TRUE(seen.count(static_cast<uint8_t>(0 ^ far))) << "a hole mixes texel 0 too";
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TdRender, AMirroredSlotDrawsItsColumnsRightToLeft) {
    load(square_room(512, 64, 256, "RED"));
    identity_tables();
    // One side, one frame: a picture whose column c holds colour 100 + c.
    QttPicture p{"RAMP", 16, 16, 16, 8};
    for (int32_t c = 0; c < 16; ++c)
        for (int32_t r = 0; r < 16; ++r) p.pixels.push_back(static_cast<uint8_t>(100 + c));
    for (uint8_t mirror : {0, 1}) {
        const std::string name = mirror ? "MRAMP" : "PRAMP";
        const std::string file = write((name + ".qtt").c_str(), qtt_library(1, 1, {"RAMP"}, {mirror}, {p}));
        td_load_texture(file.c_str(), name.c_str());
        ASSERT_FALSE(td_error.set) << td_error.name;
        ASSERT_EQ(td_cmd_object(1, 128, 256, 0, 0, 0, name.c_str(), nullptr), 0);
        frames();
        // The picture stands 16 units high at depth 64: rows 168 to 200 cross it.
        // Its columns left to right on the screen: +y is the viewer's left.
        std::vector<int32_t> shown;
        for (int32_t x = 0; x < 320; ++x)
            if (at(x, 180) >= 100 && at(x, 180) < 116) shown.push_back(at(x, 180));
        ASSERT_FALSE(shown.empty());
        if (mirror) {
            EXPECT_EQ(shown.front(), 115);
            EXPECT_EQ(shown.back(), 100);
        } else {
            EXPECT_EQ(shown.front(), 100);
            EXPECT_EQ(shown.back(), 115);
        }
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()) != bool(mirror));
    }
}

// A 64 x 64 sprite image of one colour appended to the store.
void add_sprite_image(uint8_t colour) {
    ASSERT_EQ(ins_sprite(top_sprite_no + 1), 0);
    auto* image = static_cast<uint8_t*>(qmalloc(64 * 64 + 4));
    ASSERT_NE(image, nullptr);
    image[0] = 64, image[1] = 0, image[2] = 64, image[3] = 0;
    std::fill(image + 4, image + 4 + 64 * 64, colour);
    tmp_sprite->width = tmp_sprite->height = 64;
    tmp_sprite->image = image;
    ASSERT_EQ(built_sprite_table(), 0);
}

TEST_F(TdRender, AnObjectOfA3dModelIsDrawnFromItEveryFrame) {
    load(square_room(512, 64, 256, "RED"));
    identity_tables();
    // A 16 x 16 picture: one triangle over its top-left half, textured with colour 6.
    const std::string model = write("model.txt", {});
    {
        const std::string text = "MaxX = 16\nMaxY = 16\nPointNumber = 3\nPoints:\n-8,-8,0\n7,-8,0\n-8,7,0\n"
                                 "TriangleNumber = 1\nTriangles:\n0,1,2\nTextures:\n1,0,0,0,63,63,63,0\n";
        FILE* f = std::fopen(model.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(load_3d_object(model.c_str(), "CUBE"), 0);
    // Without sprites the drawing fails: latched, and the object is not drawn.
    ASSERT_EQ(td_cmd_object(1, 128, 256, 40, 0, 0, "CUBE", nullptr), 0);
    ASSERT_FALSE(td_error.set) << td_error.name;
    frames();
    EXPECT_EQ(error(), (Error{-1, "No Sprites"}));
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {1}), 0);
    add_sprite_image(6);
    frames();
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {1}), 1);
    // Facing the same way as the viewer, straight ahead: ((1,024 + 16) >> 5) & 61.
    EXPECT_EQ(value_of(kCmdTdGetRelative, {1}), 32);
    int32_t sixes = 0;
    for (int32_t x = 0; x < 320; ++x)
        for (int32_t r = 0; r < 200; ++r) sixes += at(x, r) == 6;
    EXPECT_GT(sixes, 0) << "the model's triangle";
    ASSERT_NE(obj(1)->own_picture, nullptr);
    frames();
    EXPECT_FALSE(td_error.set);
    erase_3d_object("CUBE");
}

}  // namespace
