// Interrupt 17h over a status byte and an output file.
#include "printer.h"

#include <cstdio>

#include "dpmi.h"

namespace {

struct Printer {
    uint8_t status = 0x90;
    std::string file;
    FILE* out = nullptr;
    std::string printed;
};

Printer& pr() {
    static Printer* p = new Printer();
    return *p;
}

// Print one character when the printer can take it; the status the BIOS
// returns. A printer that stays busy (bit 7 clear) never takes it: the BIOS
// gives up waiting and adds the time-out bit.
uint8_t print_char(uint8_t c) {
    Printer& p = pr();
    if (p.status & 0x29) return p.status;  // paper out, I/O error or time-out
    if (!(p.status & 0x80)) return static_cast<uint8_t>(p.status | 0x01);
    p.printed.push_back(static_cast<char>(c));
    if (!p.file.empty() && !p.out) p.out = std::fopen(p.file.c_str(), "wb");
    if (p.out) std::fputc(c, p.out);
    return p.status;
}

bool int17(DpmiRegs& r) {
    if (r.dx() > 2) return false;
    switch (r.ah()) {
        case 0x00:
            r.set_ah(print_char(r.al()));
            return true;
        case 0x01:
        case 0x02:
            r.set_ah(pr().status);
            return true;
        default:
            return false;
    }
}

}  // namespace

void printer_set_status(uint8_t status) { pr().status = status; }
uint8_t printer_status() { return pr().status; }
const std::string& printer_output() { return pr().printed; }

void printer_reset(const std::string& file, uint8_t status) {
    printer_shutdown();
    Printer& p = pr();
    p.file = file;
    p.status = status;
    p.printed.clear();
}

void printer_attach() { realmode_set_service(0x17, &int17); }

void printer_shutdown() {
    Printer& p = pr();
    if (p.out) {
        std::fclose(p.out);
        p.out = nullptr;
    }
}
