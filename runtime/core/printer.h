/* The printer: the BIOS printer service on the selected printer, and text
   sent to it character by character with its status watched. Lprint in
   the interpreter and in translated programs both print through here. */
#ifndef QEL_PRINTER_H
#define QEL_PRINTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The printer SetPrinter selected (0 the first). */
extern uint8_t cur_printer_no;

/* BIOS printer service on printer `cur_printer_no`: cmd 1 reads the status,
   cmd 2 prints `ch`; returns the status byte. */
int32_t print_er(int32_t cmd, int32_t ch);

/* Send a text to the printer, reading its status before and after every
   character: 0, 71 ("Printer Out of Paper") or 72 ("Printer Error"). A null
   text sends nothing. */
int lprint_text(const char* text);

/* SetPrinter: select printer 0 to 2; 12 ("Out of Range") otherwise. */
int set_printer(int32_t printer);

/* GetPrinterStatus: the selected printer's status byte read as 1 (paper
   out), 2 (time-out or I/O error), 0 (not busy) or 2 (busy). */
int get_printer_status(int32_t* out);

#ifdef __cplusplus
}
#endif

#endif
