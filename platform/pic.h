// The two 8259 interrupt controllers of the PC: master at 20h/21h (IRQ 0-7),
// slave at A0h/A1h (IRQ 8-15, cascaded on IRQ 2). Devices raise and lower
// lines; the machine asks for the next vector to deliver at poll points.
#pragma once

#include <cstdint>

// Raise or lower an IRQ line (0-15). A raised line is requested until it is
// acknowledged; edge-triggered, so a line must be lowered before it can
// request again.
void pic_raise_irq(int irq);
void pic_lower_irq(int irq);

// The vector of the highest-priority request that may be delivered now
// (unmasked, above everything in service), or -1. Does not acknowledge.
int pic_pending_vector();
// Acknowledge that request: its in-service bit is set and its request cleared;
// returns the vector delivered (-1 when nothing was pending).
int pic_acknowledge();

// The state, for tests and traces.
uint8_t pic_mask(int chip);        // 0 master, 1 slave
uint8_t pic_in_service(int chip);
uint8_t pic_requests(int chip);
uint8_t pic_vector_base(int chip);  // 08h and 70h after reset

// Back to the state the BIOS leaves: bases 08h and 70h, masks as the BIOS
// sets them (all but the timer, keyboard and cascade masked), nothing pending.
void pic_reset();
// Put both controllers on the port bus.
void pic_attach();
