// The SDL2 window of the virtual PC: the scaled picture goes into a
// streaming texture of the window's size and is copied one to one (in
// fullscreen, scaled to fit); SDL's key and mouse events become set-1 scan
// codes at the keyboard controller (the keyboard itself repeats a held key,
// so SDL's own repeats are dropped) and pointer moves of the mouse driver
// in its units for the mode shown.
#include "window.h"

#include "sdl_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "conio.h"
#include "input.h"
#include "kbc.h"
#include "mouse.h"

namespace {

// `win` and `ren` are set by window_open; `tex` and `pixels` are made by window_present, which
// knows the picture's size. The SDL pointers are owned here and released only by window_close.
struct Window {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    // Zero or less lets scale_for choose by the desktop's size.
    int scale_setting = 0;
    // Size of the texture, which is the scaled picture; 0 until a first picture has been
    // presented.
    int tex_w = 0, tex_h = 0;
    // The picture's size before scaling, kept so that move_mouse can turn window positions back
    // into picture positions.
    int frame_w = 0, frame_h = 0;
    bool frame_graphics = false;
    bool fullscreen = false;
    bool video_up = false;        // SDL's video subsystem is initialised
    std::vector<uint8_t> pixels;  // the scaled picture, RGB
};

// The window's state.
Window& w() {
    // Allocated once and not deleted, so the state stays valid even for calls made during static
    // destruction.
    static Window* win = new Window();
    return *win;
}

// A set-1 scan code, with the E0h prefix for the grey keys.
struct Scan {
    uint8_t code;
    bool extended;
};

// SDL's scan codes (USB usages) to the PC keyboard's set-1 codes.
Scan scan_of(SDL_Scancode sc) {
    // Indexed by distance from A, because SDL numbers its letters alphabetically while set 1
    // numbers them by key position: C is index 2, giving 2Eh.
    static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {kLetters[sc - SDL_SCANCODE_A], false};
    // SDL puts 0 after 9, as set 1 does, so the range runs from 1 to 0: key 1 gives 02h and key 0
    // gives 02h + 9 = 0Bh.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return {static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1)), false};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return {static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1)), false};
    switch (sc) {
        case SDL_SCANCODE_RETURN: return {0x1C, false};
        case SDL_SCANCODE_ESCAPE: return {0x01, false};
        case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
        case SDL_SCANCODE_TAB: return {0x0F, false};
        case SDL_SCANCODE_SPACE: return {0x39, false};
        case SDL_SCANCODE_MINUS: return {0x0C, false};
        case SDL_SCANCODE_EQUALS: return {0x0D, false};
        case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
        case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
        case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
        case SDL_SCANCODE_SEMICOLON: return {0x27, false};
        case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
        case SDL_SCANCODE_GRAVE: return {0x29, false};
        case SDL_SCANCODE_COMMA: return {0x33, false};
        case SDL_SCANCODE_PERIOD: return {0x34, false};
        case SDL_SCANCODE_SLASH: return {0x35, false};
        case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
        case SDL_SCANCODE_F11: return {0x57, false};
        case SDL_SCANCODE_F12: return {0x58, false};
        case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
        case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
        case SDL_SCANCODE_LCTRL: return {0x1D, false};
        case SDL_SCANCODE_LSHIFT: return {0x2A, false};
        case SDL_SCANCODE_RSHIFT: return {0x36, false};
        case SDL_SCANCODE_LALT: return {0x38, false};
        case SDL_SCANCODE_RCTRL: return {0x1D, true};
        case SDL_SCANCODE_RALT: return {0x38, true};
        // The grey keys share their codes with the keypad and differ only by the prefix: Home is
        // E0h 47h, keypad 7 is plain 47h. Without the flag the two could not be told apart.
        case SDL_SCANCODE_INSERT: return {0x52, true};
        case SDL_SCANCODE_DELETE: return {0x53, true};
        case SDL_SCANCODE_HOME: return {0x47, true};
        case SDL_SCANCODE_END: return {0x4F, true};
        case SDL_SCANCODE_PAGEUP: return {0x49, true};
        case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
        case SDL_SCANCODE_UP: return {0x48, true};
        case SDL_SCANCODE_DOWN: return {0x50, true};
        case SDL_SCANCODE_LEFT: return {0x4B, true};
        case SDL_SCANCODE_RIGHT: return {0x4D, true};
        case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
        case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
        case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
        case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
        case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
        case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
        case SDL_SCANCODE_KP_0: return {0x52, false};
        case SDL_SCANCODE_KP_1: return {0x4F, false};
        case SDL_SCANCODE_KP_2: return {0x50, false};
        case SDL_SCANCODE_KP_3: return {0x51, false};
        case SDL_SCANCODE_KP_4: return {0x4B, false};
        case SDL_SCANCODE_KP_5: return {0x4C, false};
        case SDL_SCANCODE_KP_6: return {0x4D, false};
        case SDL_SCANCODE_KP_7: return {0x47, false};
        case SDL_SCANCODE_KP_8: return {0x48, false};
        case SDL_SCANCODE_KP_9: return {0x49, false};
        case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
        case SDL_SCANCODE_NONUSHASH: return {0x2B, false};
        case SDL_SCANCODE_LGUI: return {0x5B, true};
        case SDL_SCANCODE_RGUI: return {0x5C, true};
        case SDL_SCANCODE_APPLICATION: return {0x5D, true};
        case SDL_SCANCODE_SYSREQ: return {0x54, false};
        // Code 0 marks a key without a set-1 equivalent; window_pump drops it.
        default: return {0, false};
    }
}

// The scale a picture is shown at: the setting, or the largest whose window
// fits nine tenths of the desktop, at least 2.
int scale_for(int width, int height) {
    Window& st = w();
    if (st.scale_setting > 0) return st.scale_setting;
    SDL_DisplayMode dm;
    int ow, oh;
    // Scale 1 gives the unscaled size with the aspect stretch included, so a 320x200 picture is
    // measured as 320x240.
    window_output_size(width, height, 1, &ow, &oh);
    if (sdl().SDL_GetDesktopDisplayMode(0, &dm) != 0 || ow <= 0 || oh <= 0) return 2;
    // On a 1920x1080 desktop, 320x200 gives min(1728 / 320, 972 / 240) = min(5, 4) = 4, a window
    // of 1280x960.
    int s = std::min(dm.w * 9 / 10 / ow, dm.h * 9 / 10 / oh);
    return std::max(2, s);
}

// The destination of the picture in the window: all of it in a window,
// the largest rectangle of the picture's shape in fullscreen.
SDL_Rect destination() {
    Window& st = w();
    // Start from the texture's size, which stands if SDL writes no output size.
    int ww = st.tex_w, wh = st.tex_h;
    sdl().SDL_GetRendererOutputSize(st.ren, &ww, &wh);
    if (!st.fullscreen || st.tex_w <= 0 || st.tex_h <= 0) return SDL_Rect{0, 0, ww, wh};
    // The smaller ratio keeps the whole picture visible. A 1280x960 texture on 1920x1080 gives k =
    // 1.125, so 1440x1080 with 240 black columns on each side.
    double k = std::min(double(ww) / st.tex_w, double(wh) / st.tex_h);
    int dw = static_cast<int>(st.tex_w * k), dh = static_cast<int>(st.tex_h * k);
    return SDL_Rect{(ww - dw) / 2, (wh - dh) / 2, dw, dh};
}

// The mouse at window position (x, y), in the driver's units.
void move_mouse(int x, int y) {
    Window& st = w();
    // Until a picture has been presented there is nothing to map to, and a clamp up to -1 would be
    // invalid.
    if (st.frame_w <= 0 || st.frame_h <= 0) return;
    SDL_Rect d = destination();
    if (d.w <= 0 || d.h <= 0) return;
    // Undoes the placement by destination(), stretch included: with 320x200 shown at 1280x960,
    // window position (640, 480) becomes (160, 100). Positions on the black bars clamp to the
    // picture's edge.
    int fx = std::clamp((x - d.x) * st.frame_w / d.w, 0, st.frame_w - 1);
    int fy = std::clamp((y - d.y) * st.frame_h / d.h, 0, st.frame_h - 1);
    // Graphics: the driver counts x in half pixels (the runtime sets its
    // range to twice the width); text: 8 units a character cell, 640 across.
    if (st.frame_graphics) {
        mouse_host_move(fx * 2, fy);
    } else {
        mouse_host_move(fx * 640 / st.frame_w, fy * text_screen_rows() * 8 / st.frame_h);
    }
}

// Between the window and fullscreen on the desktop.
void toggle_fullscreen() {
    Window& st = w();
    st.fullscreen = !st.fullscreen;
    // The desktop kind of fullscreen keeps the monitor's resolution, so the texture can stay as it
    // is and destination() fits it at the next present.
    sdl().SDL_SetWindowFullscreen(st.win, st.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace

// Pictures of 320x200 and 320x400 are made 6/5 taller, since their pixels are not square on a 4:3
// monitor. Both heights divide by 5 exactly, so nothing is lost before scaling.
void window_output_size(int width, int height, int scale, int* out_width, int* out_height) {
    *out_width = width * scale;
    bool stretched = width == 320 && (height == 200 || height == 400);
    *out_height = (stretched ? height * 6 / 5 : height) * scale;
}

int window_source_row(int out_row, int height, int out_height) {
    return static_cast<int>((int64_t(2 * out_row + 1) * height) / (int64_t(2) * out_height));
}

// Returns true at once when a window exists, leaving its scale unchanged. On failure it reports
// the reason and returns false, with nothing left open.
bool window_open(int scale) {
    Window& st = w();
    if (st.win) return true;
    if (!sdl_load()) {
        std::fprintf(stderr, "QELrt: no window (%s); running without one\n", sdl_load_error());
        return false;
    }
    // Presenting must not wait for the host's refresh, as that would stall the program's own
    // thread. The hints come before the initialisation, renderer and textures that read them.
    sdl().SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The interrupt signal is the virtual PC's Ctrl+Break, not SDL's quit.
    sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "QELrt: no window (%s); running without one\n", sdl().SDL_GetError());
        return false;
    }
    // Set before the window is created, because window_close does nothing without it and is the
    // clean-up for a failure below.
    st.video_up = true;
    st.scale_setting = scale;
    // No picture is known yet, so the window opens at the size for 320x200 and window_present
    // resizes it. scale_for reads `scale_setting`, which therefore has to be stored first.
    int s = scale_for(320, 200), ow, oh;
    window_output_size(320, 200, s, &ow, &oh);
    st.win = sdl().SDL_CreateWindow("Qel Basic", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ow, oh, 0);
    if (st.win) st.ren = sdl().SDL_CreateRenderer(st.win, -1, 0);
    if (!st.win || !st.ren) {
        std::fprintf(stderr, "QELrt: no window (%s); running without one\n", sdl().SDL_GetError());
        window_close();
        return false;
    }
    st.fullscreen = false;
    return true;
}

bool window_is_open() { return w().win != nullptr; }

// Scales the picture on the CPU into `pixels`, uploads that and shows it. `frame.rgb` must hold
// width * height * 3 bytes, rows packed without padding.
void window_present(const Frame& frame) {
    Window& st = w();
    if (!st.win || frame.width <= 0 || frame.height <= 0) return;
    int s = scale_for(frame.width, frame.height), ow, oh;
    window_output_size(frame.width, frame.height, s, &ow, &oh);
    // A missing texture also leads here, so a failed creation is tried again with the next
    // picture.
    if (ow != st.tex_w || oh != st.tex_h || !st.tex) {
        if (st.tex) sdl().SDL_DestroyTexture(st.tex);
        st.tex = sdl().SDL_CreateTexture(st.ren, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        st.tex_w = ow;
        st.tex_h = oh;
        if (!st.fullscreen) sdl().SDL_SetWindowSize(st.win, ow, oh);
        st.pixels.assign(size_t(ow) * size_t(oh) * 3, 0);
    }
    // Stored before the texture check, so the mouse mapping follows the picture even when it
    // cannot be drawn.
    st.frame_w = frame.width;
    st.frame_h = frame.height;
    st.frame_graphics = frame.graphics;
    if (!st.tex) return;
    // Scale: every output row from its source row, columns repeated `s` times.
    size_t out_row = size_t(ow) * 3;
    // Matches no source row, so row 0 is always built and the copy below always has a row above
    // it.
    int previous = -1;
    for (int y = 0; y < oh; ++y) {
        int sy = window_source_row(y, frame.height, oh);
        uint8_t* dst = st.pixels.data() + size_t(y) * out_row;
        // A source row covers several output rows (four or five for 200 lines on 960), so repeats
        // are copied whole from the row above instead of being scaled again.
        if (sy == previous) {
            std::memcpy(dst, dst - out_row, out_row);
            continue;
        }
        const uint8_t* src = frame.rgb.data() + size_t(sy) * size_t(frame.width) * 3;
        // Writes width * s pixels, exactly `ow`, so `dst` ends at the end of its row.
        for (int x = 0; x < frame.width; ++x)
            for (int k = 0; k < s; ++k, dst += 3) std::memcpy(dst, src + size_t(x) * 3, 3);
        previous = sy;
    }
    sdl().SDL_UpdateTexture(st.tex, nullptr, st.pixels.data(), static_cast<int>(out_row));
    // Clearing to black paints the bars that destination() leaves around the picture in
    // fullscreen.
    sdl().SDL_SetRenderDrawColor(st.ren, 0, 0, 0, 255);
    sdl().SDL_RenderClear(st.ren);
    SDL_Rect d = destination();
    sdl().SDL_RenderCopy(st.ren, st.tex, nullptr, &d);
    sdl().SDL_RenderPresent(st.ren);
    // Events are also taken in with each picture, so input arrives while a program draws without
    // idling.
    window_pump();
}

// Drains SDL's whole queue and hands each event on at once, on the caller's thread. Does nothing
// without a window.
void window_pump() {
    Window& st = w();
    if (!st.win) return;
    SDL_Event e;
    while (sdl().SDL_PollEvent(&e)) {
        switch (e.type) {
            // Closing the window acts as Ctrl+Break for the program; the window itself is not
            // closed here.
            case SDL_QUIT: input_ctrl_break(); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                SDL_Scancode sc = e.key.keysym.scancode;
                bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // These keys belong to the window, so a press of them is not passed to the
                // keyboard controller. Ignoring repeats stops a held key from switching back and
                // forth.
                if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
                    if (down && !e.key.repeat) toggle_fullscreen();
                    break;
                }
                // The keyboard repeats a held key itself.
                if (e.key.repeat) break;
                // Pause and Print Screen do not fit the one code plus prefix that Scan holds, so
                // they bypass scan_of. Pause has no release code, so only its press counts.
                if (sc == SDL_SCANCODE_PAUSE) {
                    if (down) kbc_pause_key((e.key.keysym.mod & KMOD_CTRL) != 0);
                    break;
                }
                if (sc == SDL_SCANCODE_PRINTSCREEN) {
                    kbc_print_screen(down, alt);
                    break;
                }
                Scan k = scan_of(sc);
                if (!k.code) break;
                if (down) kbc_key_down(k.code, k.extended);
                else kbc_key_up(k.code, k.extended);
                break;
            }
            case SDL_MOUSEMOTION: move_mouse(e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Takes the state of all buttons instead of the one in the event, because the
                // driver is given a full mask: left 1, right 2, middle 4, so left and middle held
                // together give 5.
                Uint32 b = sdl().SDL_GetMouseState(nullptr, nullptr);
                int bits = ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) |
                           ((b & SDL_BUTTON_MMASK) ? 4 : 0);
                mouse_host_buttons(bits);
                break;
            }
            default: break;
        }
    }
}

// Also cleans up a half-finished window_open, hence the check of each pointer. The order matters:
// the texture belongs to the renderer and the renderer to the window, and the video subsystem goes
// last. A second call returns at once.
void window_close() {
    Window& st = w();
    if (!st.video_up) return;
    if (st.tex) sdl().SDL_DestroyTexture(st.tex);
    if (st.ren) sdl().SDL_DestroyRenderer(st.ren);
    if (st.win) sdl().SDL_DestroyWindow(st.win);
    // Nulled so that window_is_open reports false, present and pump do nothing, and window_open
    // can start afresh.
    st.tex = nullptr;
    st.ren = nullptr;
    st.win = nullptr;
    st.tex_w = st.tex_h = 0;
    st.video_up = false;
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
