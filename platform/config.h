// The virtual PC's configuration: which backends and devices a run gets,
// read from environment variables (documented in README.md) with defaults
// that make an ordinary run work. Tests build one by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clock.h"

// One drive of the drive table: its letter, its kind as the drive probes
// report it, and the host directory it stands for (empty: no files).
enum class DriveKind : uint8_t { None = 0, Floppy = 1, Fixed = 2, CdRom = 3 };
struct DriveConfig {
    char letter;
    DriveKind kind;
    std::string host_root;
};

// Where console output goes.
enum class ConsoleOutput { Auto, Transcript, Terminal, None };

// Where the sound card and the speaker are heard: nowhere, a WAV file, the
// host's sound device through SDL, or (Auto) SDL's device when one opens
// at the first sound of a wall-clock run, else nowhere.
enum class AudioOutput { None, Wav, Sdl, Auto };

// The virtual Sound Blaster: present or not, its DSP version (major * 256 +
// minor), base port, IRQ line and 8-bit DMA channel.
struct SoundCardConfig {
    bool present = true;
    uint16_t version = 0x405;
    uint16_t base = 0x220;
    int irq = 5;
    int dma = 1;
};
// Where the display goes: an SDL2 window, or nowhere (headless; captures only).
enum class VideoOutput { None, Window };
// The VESA BIOS: none, banked with 64 KB or 4 KB granularity (version 1.2),
// or with the linear frame buffer (version 2.0).
enum class VesaKind { None, Banked, Banked4k, Linear };

struct VpcConfig {
    bool headless = true;                 // no window, no audio device
    ClockMode clock = ClockMode::Virtual; // virtual (deterministic) or wall clock
    // Date and time at start; when from_host, the host's local time.
    bool datetime_from_host = false;
    int year = 2000, month = 1, day = 1, hour = 12, minute = 0, second = 0, hundredths = 0;
    std::vector<DriveConfig> drives;      // default: C: fixed, the host root
    bool mouse_present = true;
    bool joystick_present = false;        // a game port with its sticks
    bool joystick_sdl = false;            // the sticks are SDL's devices
    std::string printer_file;             // empty: printed text is dropped
    uint8_t printer_status = 0x90;
    std::string input_script;             // path of the input script, empty for none
    bool keys_from_stdin = true;          // read keys from standard input
    uint32_t key_gap_ms = 10;             // virtual time between keys piped in
    ConsoleOutput console = ConsoleOutput::Auto;
    std::string screen_dump;              // write the final text screen here
    std::string port_log;                 // write the port and interrupt log here
    AudioOutput audio = AudioOutput::None;
    std::string audio_file;               // the WAV file of AudioOutput::Wav
    std::string audio_stats;              // write the audio output's counts here at the end
    SoundCardConfig soundcard;
    VideoOutput video = VideoOutput::None;
    int video_scale = 0;                  // window scale; 0: the largest that fits, at least 2
    std::string shot_file;                // PNG of the last graphics frame
    std::string frame_log;                // one line per frame scanned out
    std::string vga_dump;                 // the VGA registers and DAC at the end
    VesaKind vesa = VesaKind::Linear;
    uint32_t time_limit_s = 600;          // virtual seconds without input before a run ends
};

// Parse a sound card description: "none", or a DSP version ("4.05") with
// optional ",A220", ",I5", ",D1" fields; false (card unchanged) when it is
// not one.
bool parse_soundcard(const char* text, SoundCardConfig* card);

// The configuration the environment asks for.
VpcConfig vpc_config_from_env();
// A file name made absolute from the current directory (the program may
// change directory before the file is written).
std::string absolute_path(const std::string& path);
// A configuration for tests: headless, virtual clock, no stdin keys, no output.
VpcConfig vpc_test_config();
