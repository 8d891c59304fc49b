// The virtual Sound Blaster: the DSP's reset, read, write and status ports
// (base + 6, + 0Ah, + 0Ch, + 0Eh), the mixer's index and data ports (base +
// 4, + 5; register 0Eh switches a 3.xx card to stereo), and 8-bit playback
// through the DMA controller. The DSP version, base port, IRQ line and DMA
// channel come from the configuration (QEL_SOUNDCARD). The playback rate
// comes from the time constant the program writes; at each block end the
// card takes the block from its DMA channel, hands it to the audio output
// and raises its IRQ, which the program acknowledges by reading the status
// port.
#pragma once

#include <cstdint>

#include "config.h"

// What the card is doing, for tests.
struct SoundBlasterState {
    bool present;
    bool playing;          // a transfer runs
    bool auto_init;        // it runs on until told to stop
    bool speaker;          // the output is switched on
    int channels;          // 1, or 2 for stereo output
    uint32_t frame_ns;     // duration of one output frame
    uint32_t block_bytes;  // bytes between interrupts
    uint8_t time_constant;
    uint8_t mixer_0e;
    bool irq_line;         // the IRQ is raised and not yet acknowledged
    uint64_t blocks;       // blocks played since the reset
};
SoundBlasterState soundblaster_state();

// Build the card from the configuration (absent: its ports stay unanswered)
// and put it on the bus and the clock.
void soundblaster_reset(const SoundCardConfig& config);
void soundblaster_attach();
