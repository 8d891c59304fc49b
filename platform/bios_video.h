// The video BIOS basics (interrupt 10h) of the text screen: set mode (00h,
// text modes; other mode numbers are recorded for the graphics devices),
// cursor shape (01h), cursor position (02h, 03h), current mode (0Fh), the
// 8x8 font that gives 50 rows (1112h), blink toggle (1003h), the colour page
// state (101Ah, which only a VGA answers) and the display combination query
// (1A00h) that tells a VGA is present. Graphics devices
// put their own service on interrupt 10h and pass what they do not serve to
// bios_video_service.
#pragma once

#include "dpmi.h"

bool bios_video_service(DpmiRegs& r);
void bios_video_attach();
