// DOS services of the standard library and of interrupt 21h over the
// virtual PC: date and time on the virtual clock (a configured start for
// headless runs), the millisecond delay, the PC speaker through timer
// channel 2, program execution through /bin/sh, and the drive probes that
// programs issue (interrupt 21h 4409h, 13h 15h, 2Fh 1500h and 150Bh) over
// the drive table.
#pragma once

#include "config.h"

struct DosDate {
    int year, month, day, day_of_week;  // day_of_week 0 = Sunday
};
struct DosTime {
    int hour, minute, second, hundredths;
};

// The current date and time.
void dos_getdate(DosDate* d);
void dos_gettime(DosTime* t);
// Set them (the virtual clock's calendar moves; the host's is untouched);
// 0, or -1 for an invalid date or time.
int dos_setdate(const DosDate* d);
int dos_settime(const DosTime* t);

// Wait milliseconds: headless the clock jumps ahead (running the events on
// the way); on the wall clock it sleeps.
void dos_delay(unsigned ms);
// Start the speaker at a frequency in Hz (timer channel 2 and port 61h);
// stop it.
void dos_sound(unsigned frequency);
void dos_nosound();
// Run a command line through /bin/sh; its exit status (-1 when it could not run).
int dos_system(const char* command);

void dos_services_reset(const VpcConfig& config);
void dos_services_attach();
