/* The Mode-X library: the planar 256-colour VGA layer behind screen modes 3
   to 8. Its first half sets the six unchained modes, lays out and flips the
   pages, splits the display, waits for the retrace and loads, fades and
   cycles the DAC palette; its second half converts linear images to planar
   bitmaps and puts them (plain or masked, clipped or not), draws tiles,
   run-length bitmaps, filled rectangles, latch copies, pixels and text.
   Video memory is addressed as an offset within one plane from A0000h.
   The library keeps its state in the globals below and reports through its
   return values; translated programs link it as it is (usable from C). */
#ifndef QEL_MODEX_H
#define QEL_MODEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- State -------------------------------------------------------------- */

extern uint16_t core_select;          /* selector of the first megabyte */
extern int OldVideoMode;              /* BIOS mode x_set_text_mode returns to */
extern unsigned char InGraphics;      /* 1 in a Mode-X mode */
extern int ScrnPhysicalPixelWidth, ScrnPhysicalByteWidth, ScrnPhysicalHeight;
extern int ScrnLogicalByteWidth, ScrnLogicalHeight;
extern int Page0_Offs, Page1_Offs;
extern int VisiblePageOffs, HiddenPageOffs;
extern int NonVisibleOffs;            /* first offset beyond the pages */
extern int VisibleOffset, Page0_Disp_Offs, Page1_Disp_Offs;
extern int SplitStartLine, SplitStartOffset, SplitLines, NonSplitLines;
extern int XClipMin, XClipMax, YClipMin, YClipMax;              /* byte columns, lines */
extern int text_XClipMin, text_XClipMax, text_YClipMin, text_YClipMax;
extern int XPaletteLevel;             /* fade level 0..32 */
extern int XPaletteStep;
extern unsigned char Pal[768];        /* the fades' scratch palette */

/* Back to the state of a program that has not used the library yet. */
void modex_reset(void);

/* ---- Modes, pages, retrace ---------------------------------------------- */

/* Switch to library mode 1..6 (320x200, 320x240, 320x400, 320x480, 360x240,
   360x480); 1 on success, 0 for another number or without a VGA. */
int x_set_mode(int mode);
/* The BIOS mode that was active before x_set_mode. */
void x_set_text_mode(void);
/* Clear all four planes. */
void x_clear_buffer(void);
/* Show the page at `offset` (from the next retrace on); swaps the visible and hidden offsets. */
void x_show_page(int offset);
/* A virtual screen larger than the display by some byte columns and lines. */
void x_set_logical_size(int extra_columns, int extra_lines);
/* A split area from memory offset 0 below display line `line`. */
void x_set_split_screen(int line);
/* 1 when a VGA answers the colour page state query. */
int x_detect_VGA(void);
void x_wait_vertical_retrace_start(void);
void x_wait_vertical_retrace_end(void);
void x_wait_display_mode(void);
void x_wait_retrace_mode(void);
int x_vertical_retrace_occuring(void);

/* ---- Palettes ----------------------------------------------------------- */

/* All 256 entries (768 bytes), after the start of a retrace or at once. */
void x_set_palette(const unsigned char* palette);
void x_set_palette_noVR(const unsigned char* palette);
/* Entries first .. first + count - 1 from count x 3 bytes. */
void x_set_part_palette(int first, int count, const unsigned char* entries);
void x_set_part_palette_noVR(int first, int count, const unsigned char* entries);
void x_black_palette(void);
/* Fades of a whole palette and of entries first .. first + count - 1 of one. */
void x_fade_in(const unsigned char* palette);
void x_fade_out(const unsigned char* palette);
void x_part_fade_in(int first, int count, const unsigned char* palette);
void x_part_fade_out(int first, int count, const unsigned char* palette);
void x_Fade_in_noVR(const unsigned char* palette);
void x_fade_out_noVR(const unsigned char* palette);
void x_part_fade_in_noVR(int first, int count, const unsigned char* palette);
void x_part_fade_out_noVR(int first, int count, const unsigned char* palette);
/* One step of a fade from the current level. */
void x_fade_in_step(const unsigned char* palette);
void x_fade_out_step(const unsigned char* palette);
void x_part_fade_in_step(int first, int count, const unsigned char* palette);
void x_part_fade_out_step(int first, int count, const unsigned char* palette);
/* Rotate entries first .. first + count - 1 of a palette one place toward
   the start (L) or the end (R), in place, and load them. */
void x_part_cycleL(int first, int count, unsigned char* palette);
void x_part_cycleR(int first, int count, unsigned char* palette);
void x_part_cycleL_noVR(int first, int count, unsigned char* palette);
void x_part_cycleR_noVR(int first, int count, unsigned char* palette);

/* ---- Planar bitmaps, blits, pixels -------------------------------------- */

/* A screen buffer (u16 width, u16 height, pixels) as a planar bitmap
   (u16 width / 4, u16 height, four planes). */
void x_BM_to_PBM(const unsigned char* screen, unsigned char* planar);
void x_put_PBM(int x, int y, int page, const unsigned char* bitmap);
void x_put_PBM_masked(int x, int y, int page, const unsigned char* bitmap);
/* Clipped puts: 1 when nothing is visible (nothing drawn), else 0. */
int x_put_PBM_clipx(int x, int y, int page, const unsigned char* bitmap);
int x_put_PBM_clipy(int x, int y, int page, const unsigned char* bitmap);
int x_put_PBM_clipxy(int x, int y, int page, const unsigned char* bitmap);
int x_put_PBM_masked_clipx(int x, int y, int page, const unsigned char* bitmap);
int x_put_PBM_masked_clipy(int x, int y, int page, const unsigned char* bitmap);
int x_put_PBM_masked_clipxy(int x, int y, int page, const unsigned char* bitmap);
/* The bitmap clip rectangle (byte columns and lines, corners in any order). */
void x_set_cliprect(int left, int top, int right, int bottom);
void x_tile16(int x, int y, int page, const unsigned char* bitmap);
void x_tile32(int x, int y, int page, const unsigned char* bitmap);
void x_tile32_clipy(int x, int y, int page, const unsigned char* bitmap);
/* The run-length form of a planar bitmap for a screen `screen_width` byte
   columns wide: bytes written, and the bytes it needs. */
int x_PBM_to_RLE(const unsigned char* bitmap, unsigned char* out, int screen_width);
int x_sizeof_RLE(const unsigned char* bitmap, int screen_width);
void x_put_RLE(int x, int y, int page, const unsigned char* rle);
/* Fill x0 <= x < x1, y0 <= y < y1. */
void x_rect_fill(int x0, int y0, int x1, int y1, int page, int colour);
/* Copy a rectangle between pages through the latches (source and
   destination with the same x modulo 4; line widths in pixels). */
void x_cp_vid_rect(int sx0, int sy0, int sx1, int sy1, int dx, int dy, int source_page, int dest_page,
                   int source_width, int dest_width);
void x_put_pixel(int x, int y, int page, int colour);
int x_get_pixel(int x, int y, int page);

/* ---- Text --------------------------------------------------------------- */

/* A character of a Mode-X font (a font bank from its fourth byte: first
   code, height, advance, glyphs; the bank's glyph count before it bounds
   the codes drawn) or of a colour font (glyphs as planar bitmaps); each
   returns the advance in pixels. */
int x_char_put(int x, int y, int page, int colour, const unsigned char* font, int c);
int x_char_put_clipxy(int x, int y, int page, int colour, const unsigned char* font, int c);
int x_color_char_put(int x, int y, int page, const unsigned char* font, int c);
int x_color_char_put_clipxy(int x, int y, int page, const unsigned char* font, int c);
/* Formatted text (at most 99 characters) character by character. */
void x_printf(int x, int y, int page, int colour, const unsigned char* font, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
void x_printf_clipxy(int x, int y, int page, int colour, const unsigned char* font, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
int x_cprintf(int x, int y, int page, const unsigned char* font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int x_cprintf_clipxy(int x, int y, int page, const unsigned char* font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
/* The text clip rectangle (stored as given). */
void x_set_cliptext(int left, int top, int right, int bottom);

#ifdef __cplusplus
}
#endif

#endif
