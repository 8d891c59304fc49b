# Unit tests of the Td 3D engine: its floor, levels, textures, shade tables
# and commands.
qel_add_gtest(test_td td_core_test.cpp td_level_test.cpp td_texture_test.cpp td_shade_test.cpp
              td_objects_test.cpp td_motion_test.cpp td_autos_test.cpp
              td_view_test.cpp td_render_test.cpp LIBS qel_interp)
