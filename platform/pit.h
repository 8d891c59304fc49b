// Channel 2 of the 8253/8254 interval timer (ports 42h, 43h) and its gate
// and speaker bits at port 61h. Counting follows the virtual clock at
// 1,193,182 Hz; the speaker's tone (on/off and frequency) is recorded, so
// a sound backend or a test can read it.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t kPitHz = 1193182;

// One change of the speaker: its time, whether it sounds, and the frequency.
struct SpeakerEvent {
    uint64_t time_ns;
    bool on;
    uint32_t frequency_hz;
    bool operator==(const SpeakerEvent&) const = default;
};

// True while the speaker sounds (gate and data bits on, a count loaded).
bool pit_speaker_on();
// The tone's frequency in Hz from channel 2's count (0 when none loaded).
uint32_t pit_speaker_frequency();
// Every change of the speaker since the reset.
const std::vector<SpeakerEvent>& pit_speaker_log();

// Back to power-on state (no count, gate off), and onto the port bus.
void pit_reset();
void pit_attach();
