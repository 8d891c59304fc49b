// 3D objects: the object text file as the reader takes it (keywords in any
// case, comments, separators, counts, lines past the counts), the turn and
// projection of the points, the far-to-near order, the checks of textures
// and corners while drawing, rendering into pictures, and the object list.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/alloc.h"
#include "runtime/objects3d.h"
#include "runtime/screens.h"
#include "runtime/triangle.h"
#include "tests/unit/shapes_fixture.h"

namespace {

struct Objects3dTest : ShapesRun {
    void SetUp() override {
        ShapesRun::SetUp();
        ASSERT_EQ(set_screen_mode(4), 0);
    }
    // Load `text` as object `name`; the loader's result. The file goes at once.
    int load(const std::string& name, const std::string& text) {
        const std::string path = write_file("obj3d_" + name + ".txt", text);
        const int result = load_3d_object(path.c_str(), name.c_str());
        std::remove(path.c_str());
        return result;
    }
    // The projected point i of object `name` after a draw.
    static std::pair<int32_t, int32_t> view(const char* name, int i) {
        const Object3d* o = lookup_3d_object(name);
        return {o->view_x[i], o->view_y[i]};
    }
};

TEST_F(Objects3dTest, KeywordsInAnyCaseCommentsAndSeparators) {
    ASSERT_EQ(load("cube",
                   "' a comment line\r\n"
                   "maxx = 64\r\n"
                   "MAXY=48\n"
                   "   zOoM =  -20\n"
                   "\n"
                   "pointnumber = 3\n"
                   "POINTS:\n"
                   "1,2,3\n"
                   "-4 , 5 , 6\n"
                   "\t7 8\t9\n"
                   "100,100,100\n"
                   "TriangleNumber = 1\n"
                   "Triangles:\n"
                   "0,1,2\n"
                   "Textures:\n"
                   "3,0,1,2,3,4,5,1\n"),
              0);
    const Object3d* o = lookup_3d_object("CUBE");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->max_x, 64);
    EXPECT_EQ(o->max_y, 48);
    EXPECT_EQ(o->zoom, -20);
    ASSERT_EQ(o->points, 3);
    const int32_t want[3][3] = {{1, 2, 3}, {-4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o->model_x[i], want[i][0]) << i;
        EXPECT_EQ(o->model_y[i], want[i][1]) << i;
        EXPECT_EQ(o->model_z[i], want[i][2]) << i;
    }
    ASSERT_EQ(o->triangles, 1);
    EXPECT_EQ(o->corner_a[0], 0);
    EXPECT_EQ(o->corner_b[0], 1);
    EXPECT_EQ(o->corner_c[0], 2);
    EXPECT_EQ(o->texture[0], 3);
    const uint8_t* coords[6] = {o->tex_ua, o->tex_va, o->tex_ub, o->tex_vb, o->tex_uc, o->tex_vc};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(coords[k][0], k);
    EXPECT_EQ(o->masked[0], 1);
    EXPECT_EQ(find_3d_object("Cube"), 1);
    EXPECT_EQ(object_picture_width, 64);
    EXPECT_EQ(object_picture_height, 48);
}

TEST_F(Objects3dTest, DataLinesBeforeAHeaderOrWithoutArraysAreIgnored) {
    ASSERT_EQ(load("loose", "5,5,5\nPoints:\n1,1,1\nPointNumber = 1\n9,9,9\nPoints:\n2,3,4\n8,8,8\n"), 0);
    const Object3d* o = lookup_3d_object("loose");
    ASSERT_EQ(o->points, 1);
    EXPECT_EQ(o->model_x[0], 2);
    EXPECT_EQ(o->model_y[0], 3);
    EXPECT_EQ(o->model_z[0], 4);
}

TEST_F(Objects3dTest, ALongLineIsCutAtItsLimitAndTheRestDropped) {
    // 95 characters are kept: the count "23" loses its 3, the long point
    // line its tail (which, read as a line of its own, would be point 1).
    const std::string count = "PointNumber =" + std::string(81, ' ') + "23";
    const std::string point = "1,2," + std::string(91, '7') + ",9,9,9";
    ASSERT_EQ(load("cut", count + "\nPoints:\n" + point + "\n4,5,6\n"), 0);
    const Object3d* o = lookup_3d_object("cut");
    ASSERT_EQ(o->points, 2);
    EXPECT_EQ(o->model_x[0], 1);
    EXPECT_EQ(o->model_z[0], INT32_MAX);
    EXPECT_EQ(o->model_x[1], 4);
    EXPECT_EQ(o->model_z[1], 6);
}

TEST_F(Objects3dTest, AMissingFileIsMinusOneAndMemoryRunningOutMinusTwo) {
    EXPECT_EQ(load_3d_object("/nonexistent/dir/none.txt", "none"), -1);
    EXPECT_EQ(find_3d_object("none"), 0);
    const std::string path = write_file("obj3d_big.txt", "PointNumber = 4\nTriangleNumber = 2\n");
    qel_alloc_fail_after(3);
    EXPECT_EQ(load_3d_object(path.c_str(), "big"), -2);
    qel_alloc_fail_after(0);
    std::remove(path.c_str());
    // The object stays listed with what it had.
    ASSERT_NE(lookup_3d_object("big"), nullptr);
    EXPECT_EQ(lookup_3d_object("big")->points, 0);
}

// All angles 0: x' = x * 256 / (256 - depth).
TEST_F(Objects3dTest, TheProjectionScalesByDepth) {
    ASSERT_EQ(load("p", "PointNumber = 2\nPoints:\n10,20,0\n-10,30,64\n"), 0);
    ASSERT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "p", 0), 0);
    EXPECT_EQ(view("p", 0), std::pair(10, 20));
    EXPECT_EQ(view("p", 1), std::pair(-13, 40));
    ASSERT_EQ(draw_3d_object(0, 0, 128, 0, 0, 0, "p", 0), 0);
    EXPECT_EQ(view("p", 0), std::pair(20, 40));
    EXPECT_EQ(lookup_3d_object("p")->view_z[0], 128);
}

// A depth of 256 or more would divide by zero or by a negative number: it
// projects as the nearest depth, x times 256.
TEST_F(Objects3dTest, ADepthAtOrBeyondTheEyeNeverDividesByZero) {
    ASSERT_EQ(load("eye", "PointNumber = 1\nPoints:\n3,-2,0\n"), 0);
    for (int32_t zoom : {255, 256, 300, 2147483647}) {
        ASSERT_EQ(draw_3d_object(0, 0, zoom, 0, 0, 0, "eye", 0), 0);
        EXPECT_EQ(view("eye", 0), std::pair(768, -512)) << zoom;
    }
}

// A quarter turn about each axis in turn, on truncated coordinates.
TEST_F(Objects3dTest, TurnsAboutXThenYThenZ) {
    ASSERT_EQ(load("turn", "PointNumber = 1\nPoints:\n10,20,30\n"), 0);
    const float q = float(M_PI / 2);
    // About x: y' = y cos - z sin = -30 (about), z' = y sin + z cos = 20.
    ASSERT_EQ(draw_3d_object(0, 0, 0, q, 0, 0, "turn", 0), 0);
    const Object3d* o = lookup_3d_object("turn");
    EXPECT_NEAR(o->view_z[0], 20, 1);
    EXPECT_NEAR(o->view_x[0], 10 * 256 / (256 - 20), 1);
    EXPECT_NEAR(o->view_y[0], -30 * 256 / (256 - 20), 1);
    // About z: x' = -y, y' = x.
    ASSERT_EQ(draw_3d_object(0, 0, 0, 0, 0, q, "turn", 0), 0);
    EXPECT_EQ(o->view_z[0], 30);
    EXPECT_NEAR(o->view_x[0], -20 * 256 / 226, 1);
    EXPECT_NEAR(o->view_y[0], 10 * 256 / 226, 1);
}

// Two overlapping triangles, the first (colour 2) nearer: it is drawn last
// and shows, whatever their order in the file.
TEST_F(Objects3dTest, TrianglesAreDrawnFarToNear) {
    add_plain(64, 64, 2);
    add_plain(64, 64, 3);
    ASSERT_EQ(load("pair",
                   "PointNumber = 6\nPoints:\n0,0,5\n40,0,5\n0,40,5\n0,0,-5\n40,0,-5\n0,40,-5\n"
                   "TriangleNumber = 2\nTriangles:\n0,1,2\n3,4,5\nTextures:\n1,0,0,0,63,63,63,0\n"
                   "2,0,0,0,63,63,63,0\n"),
              0);
    ASSERT_EQ(draw_3d_object(100, 100, 0, 0, 0, 0, "pair", 0), 0);
    const Object3d* o = lookup_3d_object("pair");
    EXPECT_EQ(o->draw_order[0], 1);
    EXPECT_EQ(o->draw_order[1], 0);
    EXPECT_EQ(o->depth_key[0], 5);
    EXPECT_EQ(o->depth_key[1], -5);
    EXPECT_EQ(main_pixel(105, 105), 2);
}

TEST_F(Objects3dTest, TextureChecksStopAtTheTriangleThatFails) {
    const std::string body =
        "PointNumber = 3\nPoints:\n0,0,0\n30,0,0\n0,30,0\nTriangleNumber = 2\nTriangles:\n0,1,2\n0,1,2\n"
        "Textures:\n1,0,0,0,63,63,63,0\n";
    ASSERT_EQ(load("t", body + "2,0,0,0,63,63,63,0\n"), 0);
    // An empty store first, then a number beyond it, then a texture of 32 x 32.
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "t", 0), -2);
    add_plain(64, 64, 7);
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "t", 0), -3);
    EXPECT_EQ(main_pixel(52, 52), 7);
    add_plain(32, 32, 8);
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "t", 0), -4);
    erase_3d_object("t");
    ASSERT_EQ(load("t", body + "0,0,0,0,63,63,63,0\n"), 0);
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "t", 0), -3);
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "none", 0), -1);
}

// Corner numbers come from the file: one that is not a point skips its
// triangle instead of reading outside the point arrays.
TEST_F(Objects3dTest, ATriangleWithACornerThatIsNoPointIsSkipped) {
    add_plain(64, 64, 7);
    ASSERT_EQ(load("bad",
                   "PointNumber = 3\nPoints:\n0,0,0\n30,0,0\n0,30,0\nTriangleNumber = 3\nTriangles:\n0,1,3\n"
                   "-1,1,2\n0,1,2\nTextures:\n1,0,0,0,63,63,63,0\n1,0,0,0,63,63,63,0\n1,0,0,0,63,63,63,0\n"),
              0);
    ASSERT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "bad", 0), 0);
    EXPECT_EQ(painted(), (31 * 32) / 2);
}

TEST_F(Objects3dTest, MaskedTrianglesLeaveTheMaskColour) {
    maskcol = 0;
    add_image(64, 64, [](int u, int) { return uint8_t(u < 32 ? 0 : 5); });
    ASSERT_EQ(load("m", "PointNumber = 3\nPoints:\n0,0,0\n63,0,0\n63,63,0\nTriangleNumber = 1\nTriangles:\n0,1,2\n"
                        "Textures:\n1,0,0,0,63,63,63,1\n"),
              0);
    std::memset(vdu_scr + 4, 9, size_t(g_winresx) * size_t(g_winresy));
    ASSERT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "m", 0), 0);
    EXPECT_EQ(main_pixel(40, 10), 9);
    EXPECT_EQ(main_pixel(60, 40), 5);
}

TEST_F(Objects3dTest, RenderingIntoAPictureMakesANewPictureEachTime) {
    add_plain(64, 64, 6);
    ASSERT_EQ(load("pic", "MaxX = 16\nMaxY = 8\nPointNumber = 3\nPoints:\n-8,-4,0\n7,-4,0\n-8,3,0\n"
                          "TriangleNumber = 1\nTriangles:\n0,1,2\nTextures:\n1,0,0,0,63,63,63,0\n"),
              0);
    const int32_t td = td_mem_count;
    ASSERT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "pic", kObjectPicture), 0);
    uint8_t* first = object_picture;
    ASSERT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "pic", kObjectPicture), 0);
    uint8_t* second = object_picture;
    EXPECT_NE(first, second);
    EXPECT_EQ(td_mem_count, td + 2);
    EXPECT_EQ(object_picture_width, 16);
    EXPECT_EQ(object_picture_height, 8);
    // The centre is (8, 4): the triangle covers the picture's top-left corner and nothing of the screen.
    EXPECT_EQ(second[0], 6);
    EXPECT_EQ(second[15], 6);
    EXPECT_EQ(second[7 * 16], 6);
    EXPECT_EQ(second[7 * 16 + 15], 0);
    EXPECT_EQ(painted(), 0);
    qel_free(&td_mem_count, first);
    qel_free(&td_mem_count, second);
    object_picture = nullptr;
}

TEST_F(Objects3dTest, APictureThatCannotBeMadeIsMinusFive) {
    ASSERT_EQ(load("huge", "MaxX = 2000000000\nMaxY = 2000000000\n"), 0);
    EXPECT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "huge", kObjectPicture), -5);
    ASSERT_EQ(load("small", "MaxX = 4\nMaxY = 4\n"), 0);
    qel_alloc_fail_after(1);
    EXPECT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "small", kObjectPicture), -5);
}

TEST_F(Objects3dTest, APictureThatFailsPartWayIsFreed) {
    add_plain(64, 64, 6);
    ASSERT_EQ(load("half", "MaxX = 16\nMaxY = 16\nPointNumber = 3\nPoints:\n-8,-8,0\n7,-8,0\n-8,7,0\n"
                           "TriangleNumber = 2\nTriangles:\n0,1,2\n0,1,2\nTextures:\n1,0,0,0,63,63,63,0\n"
                           "5,0,0,0,63,63,63,0\n"),
              0);
    const int32_t td = td_mem_count;
    EXPECT_EQ(draw_3d_object(0, 0, 0, 0, 0, 0, "half", kObjectPicture), -3);
    EXPECT_EQ(object_picture, nullptr);
    EXPECT_EQ(td_mem_count, td);
}

TEST_F(Objects3dTest, SetPointEraseAndTheListByName) {
    ASSERT_EQ(load("a", "PointNumber = 2\n"), 0);
    ASSERT_EQ(load("b", "PointNumber = 1\n"), 0);
    ASSERT_EQ(load("a", "PointNumber = 3\n"), 0);
    EXPECT_EQ(lookup_3d_object("A")->points, 3);
    EXPECT_EQ(set_3d_object_point("a", 2, 7, 8, 9), 0);
    EXPECT_EQ(lookup_3d_object("a")->model_y[2], 8);
    EXPECT_EQ(set_3d_object_point("a", 3, 1, 1, 1), 0);
    EXPECT_EQ(set_3d_object_point("a", -1, 1, 1, 1), 0);
    EXPECT_EQ(set_3d_object_point("zz", 0, 1, 1, 1), -1);
    erase_3d_object("a");
    EXPECT_EQ(lookup_3d_object("a")->points, 2);
    erase_3d_object("b");
    EXPECT_EQ(lookup_3d_object("b"), nullptr);
    free_3d_objects();
    EXPECT_EQ(top_3d_object, nullptr);
}

TEST_F(Objects3dTest, ABankThatIsNoScreenDrawsNothing) {
    add_plain(64, 64, 7);
    ASSERT_EQ(load("s", "PointNumber = 3\nPoints:\n0,0,0\n30,0,0\n0,30,0\nTriangleNumber = 1\nTriangles:\n0,1,2\n"
                        "Textures:\n1,0,0,0,63,63,63,0\n"),
              0);
    cur_screen = 3;  // not reserved
    EXPECT_EQ(draw_3d_object(50, 50, 0, 0, 0, 0, "s", 0), 0);
    cur_screen = 0;
    EXPECT_EQ(painted(), 0);
}

}  // namespace
