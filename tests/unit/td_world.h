// A loaded Td world for the tests of objects, auto features, hooks and
// movement: the pictures the fixture levels name, a level loaded from the
// Q3D writer's bytes, objects placed by number and frames run as TdRender
// runs them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/motion.h"
#include "runtime/td/object_commands.h"
#include "runtime/td/objects.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"
#include "tests/unit/td_fixtures.h"

namespace tdtest {

// 16.16 from whole units, and the whole units of a 16.16 value as a real.
inline TdFixed fx(int32_t whole) { return whole * 65536; }
inline double units(int64_t f) { return static_cast<double>(f) / 65536.0; }

// The step corridor with the corridor's floor at `floor` units.
inline Q3dLevel step_corridor_at(uint16_t floor) {
    Q3dLevel l = step_corridor();
    l.areas[1].floor = floor;
    return l;
}

struct TdWorld : TdRun {
    // The pictures the fixture levels and the objects name.
    void load_pictures() {
        const std::string file = write(
            "walls.qtt",
            qtt_plain({{"STONE", 64, 64}, {"BRICK", 64, 32}, {"SKY", 64, 128}, {"ROBOT", 32, 16}, {"LAMP", 16, 8}}));
        td_load_texture(file.c_str(), "");
        ASSERT_FALSE(td_error.set) << td_error.name;
    }
    // Load a level whole and sound.
    void load(const Q3dLevel& level) {
        if (td_pictures.used == 0) load_pictures();
        const std::string file = write("level.q3d", level.bytes());
        LoadLevel(file.c_str());
        ASSERT_FALSE(td_error.set) << td_error.code << " " << td_error.name;
        ASSERT_TRUE(td_level_loaded);
    }
    // Place object n (whole units, language angle) showing STONE.
    void place(int32_t n, int32_t x, int32_t y, int32_t z = 0, int32_t angle = 0) {
        ASSERT_EQ(td_cmd_object(n, x, y, z, angle, 0, "STONE", nullptr), 0);
        ASSERT_FALSE(td_error.set) << td_error.name;
    }
    // Object n (0 the viewer).
    TdObject* obj(int32_t n) { return td_get_object(n); }
    // Run frames as TdRender does.
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) td_render();
    }
    // The latched error as code and name, cleared.
    std::pair<int32_t, std::string> error() { return take_error(); }
    TdArea* area(int32_t i) { return td_rec<TdArea>(td_areas, i); }
    TdWall* wall(int32_t i) { return td_rec<TdWall>(td_walls, i); }
};

}  // namespace tdtest
