// The display services that the p-code engine calls at run start, after
// every instruction and at run end.
// Each is the smallest real thing under its runtime name until its subsystem
// is built; then the subsystem's own header and source replace these.
#pragma once

#include <cstdint>

#include "runtime/compositor.h"
#include "runtime/core/break_state.h"
#include "runtime/core/screen_select.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"
#include "runtime/modex/modex.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

// ---- Display -----------------------------------------------------------------

// The work buffers freed at run end.
void free_sprite_col_table();
void free_image_buffer();
