// Interrupt 10h for the text modes over the console's text screen.
#include "bios_video.h"

#include "conio.h"
#include "lowmem.h"

// Dispatches on AH and passes arguments and results through the caller's registers, while the
// screen's state stays in the console layer. A true return means the call was handled, even where
// nothing changed; false marks a function or subfunction not provided here. The attach function
// must run before interrupt 10h reaches this handler.
bool bios_video_service(DpmiRegs& r) {
    switch (r.ah()) {
        case 0x00: {
            // Bit 7 asks the BIOS to keep the screen contents; it is masked off, so 83h selects
            // mode 3.
            int mode = r.al() & 0x7F;
            if (mode <= 3 || mode == 7) text_screen_set_mode(mode, 25);
            else text_screen_note_graphics_mode(mode);
            return true;
        }
        case 0x01: {
            int start = r.ch(), end = r.cl();
            // Bit 5 of the start line hides the cursor; otherwise height decides: 0607h spans 1
            // and is normal, 0007h spans 7 and is solid.
            if (start & 0x20) _setcursortype(_NOCURSOR);
            else if (end - start >= 4) _setcursortype(_SOLIDCURSOR);
            else _setcursortype(_NORMALCURSOR);
            return true;
        }
        case 0x02:
            // The BIOS counts from 0, the console from 1.
            text_screen_set_cursor(r.dl() + 1, r.dh() + 1);
            return true;
        case 0x03: {
            r.set_dl(static_cast<uint8_t>(text_screen_cursor_x() - 1));
            r.set_dh(static_cast<uint8_t>(text_screen_cursor_y() - 1));
            int t = text_screen_cursor_type();
            r.set_cx(t == _NOCURSOR ? 0x2000 : t == _SOLIDCURSOR ? 0x0007 : 0x0607);
            return true;
        }
        case 0x0F:
            r.set_al(static_cast<uint8_t>(text_screen_bios_mode() & 0xFF));
            r.set_ah(static_cast<uint8_t>(text_screen_bios_mode() <= 3 || text_screen_bios_mode() == 7
                                              ? text_screen_cols()
                                              : lowmem_read16(0x44A)));
            r.set_bh(0);
            return true;
        case 0x10:
            if (r.al() == 0x03) return true;  // blink or intensity: accepted
            if (r.al() == 0x1A) {              // colour page state: paging mode 0, page 0
                r.set_bl(0);
                r.set_bh(0);
                return true;
            }
            return false;
        case 0x11:
            if (r.al() == 0x12 || r.al() == 0x02) {
                // Font calls become row counts: 8-line characters give 50 rows, but only at 80
                // columns.
                if (text_screen_cols() == 80) text_screen_set_mode(3, 50);
                return true;
            }
            if (r.al() == 0x14 || r.al() == 0x04 || r.al() == 0x11 || r.al() == 0x01) {
                // Mode 7 and graphics modes fall back to mode 3.
                text_screen_set_mode(text_screen_bios_mode() <= 3 ? text_screen_bios_mode() : 3, 25);
                return true;
            }
            return false;
        case 0x1A:
            if (r.al() != 0x00) return false;
            r.set_al(0x1A);
            r.set_bl(0x08);  // VGA with colour display
            r.set_bh(0x00);
            return true;
        default:
            return false;
    }
}

void bios_video_attach() { realmode_set_service(0x10, &bios_video_service); }
