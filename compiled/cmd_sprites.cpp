// Entry points of the sprite commands for translated programs, over the
// runtime's sprite store and sprite-slot functions: the store and sprite
// files, grabbing, pasting, the image tools, the active slots and the
// image-number codes. Sprite shows the screen at once when
// automatic update is on.
#include "compiled/entry.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_slots.h"

using namespace compiled;

extern "C" {

void s_EraseSprite(void) { failed(sprites_erase()); }
void s_LoadSprite1(const char* file) { failed(sprites_load(text(file), 0)); }
void s_LoadSprite2(const char* file, long keep) { failed(sprites_load(text(file), i32(keep))); }
void s_SaveSprite(const char* file) { failed(sprites_save(text(file))); }
void s_InsSprite(long image) { failed(sprites_insert(i32(image))); }
void s_DelSprite(long image) { failed(sprites_delete(i32(image))); }
long s_GetSpriteMaxX(long image) { return int_of(sprites_width, i32(image)); }
long s_GetSpriteMaxY(long image) { return int_of(sprites_height, i32(image)); }
long s_GetMaxSprite(void) { return int_of(sprites_count); }
long s_GetSpriteBase(long image) { return int_of(sprites_base, i32(image)); }
long s_DetectVGA(void) { return int_of(sprites_detect_vga); }
void s_GetSpritePalette(void) { failed(sprites_get_palette()); }
void s_PasteIcon(long x, long y, long image) { failed(sprites_paste(i32(x), i32(y), i32(image), false)); }
void s_PasteSprite(long x, long y, long image) { failed(sprites_paste(i32(x), i32(y), i32(image), true)); }
void s_SpriteEdge(long image) { failed(sprites_edge(i32(image))); }
void s_SpriteTrim(long image) { failed(sprites_trim(i32(image))); }
void s_SpriteRemap(long image) { failed(sprites_remap(i32(image))); }

void s_Sprite(long slot, long x, long y, long image) { updated(sprite_place(i32(slot), i32(x), i32(y), i32(image))); }
void s_SpriteOn(long slot) { failed(sprite_switch_on(i32(slot))); }
void s_SpriteOff0(void) { failed(sprite_switch_off(0, 0)); }
void s_SpriteOff1(long slot) { failed(sprite_switch_off(1, i32(slot))); }
long s_SpriteCol(long slot) { return int_of(sprite_col, i32(slot)); }
long s_SpriteInCol(long a, long b) { return int_of(sprite_in_col, i32(a), i32(b)); }
void s_Priority(long on) { failed(sprite_priority(i32(on))); }
// The mirror codes give the image number back unchanged after a refusal.
long s_Hrev(long image) {
    int32_t v = i32(image);
    return failed(sprite_hrev(i32(image), &v)) ? image : v;
}
long s_Vrev(long image) {
    int32_t v = i32(image);
    return failed(sprite_vrev(i32(image), &v)) ? image : v;
}
long s_Rev(long image) {
    int32_t v = i32(image);
    return failed(sprite_rev(i32(image), &v)) ? image : v;
}
long s_Rotate(long angle, long image) { return int_of(sprite_rotate_request, i32(angle), i32(image)); }
long s_ZoomIn(long width, long height, long image) {
    return int_of(sprite_zoom_request, i32(width), i32(height), i32(image));
}
long s_GetSpriteX(long slot) { return int_of(sprite_x, i32(slot)); }
long s_GetSpriteY(long slot) { return int_of(sprite_y, i32(slot)); }
void s_GetSprite(long image, long x1, long y1, long x2, long y2) {
    failed(sprite_grab(i32(image), i32(x1), i32(y1), i32(x2), i32(y2)));
}

}  // extern "C"
