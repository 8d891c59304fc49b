// The printer (BIOS interrupt 17h): print a character (AH = 0), initialise
// (1) and read the status (2) of printer DX. Printed characters go to a file
// when one is configured; the status byte is scriptable (default 90h: not
// busy, selected). While it reports paper out, an I/O error or a time-out,
// nothing is printed; while it is busy, printing times out.
#pragma once

#include <cstdint>
#include <string>

// Set the status byte the printer reports.
void printer_set_status(uint8_t status);
uint8_t printer_status();
// Everything printed since the reset (tests read it).
const std::string& printer_output();

void printer_reset(const std::string& file, uint8_t status);
void printer_attach();
void printer_shutdown();
