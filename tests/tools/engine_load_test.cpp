// What the tools write loads in the Td engine: the walker's library packed
// by picpack loads through TdLoadTexture with its texture, slots, mirror
// flags and pictures (the L-shaped one reads as an L column by column), and
// a level whose surfaces name them loads through TdLoadMap.
#include <gtest/gtest.h>

#include <string>

#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/level.h"
#include "runtime/td/texture.h"
#include "tests/tools/picpack_fixtures.h"
#include "tests/tools/tool_run.h"
#include "tests/unit/td_fixtures.h"

namespace {

const std::string kPicpack = PICPACK_PATH;

struct EngineLoadTest : tdtest::TdRun {
    // Pack the walker in the scratch directory; the library's full name.
    std::string pack_walker() {
        write("walker.tex", tooltest::walker_tex().bytes());
        write("RoboA.pic", tooltest::robo_a().bytes());
        write("RoboL.pic", tooltest::robo_l().bytes());
        const tooltest::Ran r = tooltest::run_tool(kPicpack, {"walker"}, dir.string());
        EXPECT_EQ(r.status, 0) << r.out;
        return (dir / "walker.qtt").string();
    }
};

TEST_F(EngineLoadTest, PicpacksLibraryLoadsWithItsTextureSlotsAndPictures) {
    EXPECT_EQ(td_cmd_load_texture(pack_walker().c_str(), "ROBO"), 0);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{0, ""}));

    EXPECT_EQ(td_pictures.used, 2);
    const int32_t t = td_texture_index("ROBO");
    ASSERT_GE(t, 0);
    const TdTexture* tex = td_rec<TdTexture>(td_textures, t);
    EXPECT_EQ(tex->sides, 4);
    EXPECT_EQ(tex->frames, 2);
    EXPECT_EQ(tex->side_shift, 2);
    const TdPicture* a = td_rec<TdPicture>(td_pictures, td_picture_index("RoboA"));
    const TdPicture* l = td_rec<TdPicture>(td_pictures, td_picture_index("RoboL"));
    // Frame 0's four sides show RoboA, frame 1's RoboL, with the definition's mirror flags.
    const uint8_t mirrors[] = {0, 1, 0, 1, 0, 0, 1, 1};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(tex->pictures[k], k < 4 ? a : l) << "slot " << k;
        EXPECT_EQ(tex->mirrors[k], mirrors[k]) << "slot " << k;
    }
    EXPECT_EQ(a->col_len, 32);
    EXPECT_EQ(a->col_count, 16);
    EXPECT_EQ(a->v_origin, 8);
    EXPECT_EQ(a->h_origin, 16);
}

// The file's rows are the engine's columns: column x, pixel y is byte
// x * 6 + y, inked along column 0 (the upright) and at pixel 5 of every
// column (the foot).
TEST_F(EngineLoadTest, TheLShapedPictureReadsAsAnLColumnByColumn) {
    td_cmd_load_texture(pack_walker().c_str(), "ROBO");
    ASSERT_EQ(take_error().first, 0);
    const TdPicture* l = td_rec<TdPicture>(td_pictures, td_picture_index("RoboL"));
    ASSERT_EQ(l->col_len, 6);
    ASSERT_EQ(l->col_count, 4);
    EXPECT_EQ(l->v_origin, 6);
    EXPECT_EQ(l->h_origin, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(l->pixels[x * 6 + y], (x == 0 || y == 5) ? tooltest::kInk : 0) << "x " << x << " y " << y;
}

TEST_F(EngineLoadTest, ALevelWhoseSurfacesNameThePackedTexturesLoads) {
    td_cmd_load_texture(pack_walker().c_str(), "ROBO");
    tdtest::Q3dLevel level = tdtest::box_room();
    level.areas[0].floor_tex = "RoboA";
    level.areas[0].ceil_tex = "roboa";
    for (tdtest::Q3dWall& w : level.walls) {
        w.top = "RoboL";
        w.mid = "ROBO";
        w.bot = "NULL";
    }
    const std::string map = write("walker.q3d", level.bytes());
    EXPECT_EQ(td_cmd_load_map(map.c_str()), 0);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_EQ(td_level_loaded, 1);
    EXPECT_EQ(td_level_points, 5);
    EXPECT_EQ(td_areas.used, 1);
    EXPECT_EQ(td_walls.used, 4);
    const TdTexture* robo = td_rec<TdTexture>(td_textures, td_texture_index("ROBO"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(td_rec<TdWall>(td_walls, i)->mid_ref.texture, robo) << "wall " << i;
}

}  // namespace
