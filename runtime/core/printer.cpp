// The printer through the BIOS printer service of the PC stand-in.
#include "runtime/core/printer.h"

#include "platform/dpmi.h"
#include "runtime/core/status.h"

uint8_t cur_printer_no = 0;

namespace {

constexpr int32_t kStatusTimeOut = 0x01;
constexpr int32_t kStatusIoError = 0x08;
constexpr int32_t kStatusOutOfPaper = 0x20;
constexpr int32_t kStatusNotBusy = 0x80;

// The status a printer status byte stands for.
int printer_status(int32_t st) {
    if (st & kStatusOutOfPaper) return kPrinterOutOfPaper;
    if (st & (kStatusTimeOut | kStatusIoError)) return kPrinterError;
    return kOk;
}

}  // namespace

// BIOS interrupt 17h on printer cur_printer_no: cmd 1 reads the status
// (AH = 2), cmd 2 prints ch (AH = 0); the status byte returned in AH.
int32_t print_er(int32_t cmd, int32_t ch) {
    DpmiRegs r{};
    r.set_ah(cmd == 1 ? 2 : 0);
    r.set_al(static_cast<uint8_t>(ch));
    r.set_dx(cur_printer_no);
    dpmi_simulate_real_mode_interrupt(0x17, &r);
    return r.ah();
}

int lprint_text(const char* text) {
    if (!text) return kOk;
    for (const char* p = text; *p; ++p) {
        if (int s = printer_status(print_er(1, 0))) return s;
        if (int s = printer_status(print_er(2, static_cast<uint8_t>(*p)))) return s;
    }
    return kOk;
}

int set_printer(int32_t printer) {
    if (printer < 0 || printer > 2) return kOutOfRange;
    cur_printer_no = static_cast<uint8_t>(printer);
    return kOk;
}

int get_printer_status(int32_t* out) {
    const int32_t st = print_er(1, 0);
    if (st & kStatusOutOfPaper) *out = 1;
    else if (st & (kStatusTimeOut | kStatusIoError)) *out = 2;
    else if (st & kStatusNotBusy) *out = 0;
    else *out = 2;
    return kOk;
}
