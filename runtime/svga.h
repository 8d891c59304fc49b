/* The VESA driver of the runtime: sets a VESA mode through the VESA BIOS
   (the linear frame buffer when the BIOS offers one, else 64 KB windows)
   and copies finished frames into video memory. */
#ifndef QEL_SVGA_H
#define QEL_SVGA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What svga_set_mode found out and svga_flush uses. */
struct SvgaState {
    unsigned char controller_info[512]; /* "VESA", version at offset 4 */
    unsigned char mode_info[256];       /* granularity at 4, width 18, height 20, frame buffer 40 */
    int prefer_linear;                  /* use the linear frame buffer when there is one (on) */
    int linear;                         /* the mode set uses the linear frame buffer */
    int in_first_megabyte;              /* the frame buffer is mode 13h's at A0000h */
    uint32_t linear_address;            /* where the linear frame buffer is mapped */
    int width, height;
    uint32_t bytes_per_line;            /* the stride of video memory, at least the width */
    uint32_t frame_size;                /* width x height bytes */
    uint32_t full_windows;              /* 64 KB windows of a frame (bytes_per_line x height) */
    uint32_t last_window_bytes;         /* bytes of the last, partial window */
    uint32_t granularity_kb;            /* window granularity */
};
extern struct SvgaState svga;

/* Set a VESA mode (256 and above) or mode 19; 1 on success, 0 on failure
   (no VESA BIOS, a mode it does not describe or refuses, a window
   granularity that cannot step through a frame, a frame buffer that cannot
   be mapped). The linear frame buffer is used only when the BIOS is 2.0 or
   later and the mode has one. */
int svga_set_mode(int mode);
/* Copy a frame (the pixel bytes of a screen buffer of the mode's size) to video memory. */
void svga_flush(const unsigned char* pixels);
/* Forget the mode: the state of a run that has set none. */
void svga_reset(void);

#ifdef __cplusplus
}
#endif

#endif
