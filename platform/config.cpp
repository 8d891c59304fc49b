// Reading the virtual PC's configuration from the environment.
#include "config.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The value of an environment variable, or nullptr when unset or empty.
const char* env(const char* name) {
    // The value is returned as getenv hands it out, not copied, so callers use or copy it before
    // the environment can change.
    const char* v = std::getenv(name);
    // An empty value counts as unset, so setting a variable to nothing gives the same default as
    // leaving it out.
    return v && *v ? v : nullptr;
}

// "1", "on", "yes", "true" (any case) read as on.
bool env_flag(const char* name, bool dflt) {
    const char* v = env(name);
    if (!v) return dflt;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[0])));
    // Only the first letter is compared. A set value that matches nothing here, such as "2", reads
    // as off and does not fall back to the default.
    if (c == '1' || c == 'y' || c == 't') return true;
    // "on" and "off" share their first letter, so the second decides. It can be read without a
    // length check, because env() returns no empty text and v[1] is at worst the terminating zero.
    if (c == 'o') return std::tolower(static_cast<unsigned char>(v[1])) == 'n';
    return false;
}

// Parse "C=fixed:/host/dir;A=floppy;D=cdrom:/mnt/cd" into drive entries.
std::vector<DriveConfig> parse_drives(const char* text) {
    std::vector<DriveConfig> out;
    std::string s(text);
    size_t pos = 0;
    // The bound is <= so that an empty text or a trailing ';' yields one empty last item, which
    // the length test below drops. After the last item pos is size + 1 and the loop ends.
    while (pos <= s.size()) {
        size_t end = s.find(';', pos);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(pos, end - pos);
        pos = end + 1;
        // A malformed item is skipped by itself and the items after it are still read.
        if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0]))) continue;
        DriveConfig d{static_cast<char>(std::toupper(static_cast<unsigned char>(item[0]))), DriveKind::Fixed, ""};
        std::string rest = item.substr(2);
        // The split is at the first colon, so a host path may hold colons of its own. Without one,
        // substr(0, npos) takes the whole text: "A=floppy" gives kind "floppy" and an empty host
        // root.
        size_t colon = rest.find(':');
        std::string kind = rest.substr(0, colon);
        if (colon != std::string::npos) d.host_root = rest.substr(colon + 1);
        // A relative directory is taken from where the program starts, before
        // it moves into its source's directory.
        if (!d.host_root.empty() && d.host_root[0] != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd)) d.host_root = std::string(cwd) + "/" + d.host_root;
        }
        // "." and ".." steps are taken out, so that "fixed:." is the start
        // directory itself and the start directory is found inside it.
        if (!d.host_root.empty()) {
            // The normalising works on the text alone and does not follow links on the disk.
            // "/home/u/." becomes "/home/u/", and the loop then strips the slash; its size test
            // keeps a plain "/" whole.
            std::string norm = std::filesystem::path(d.host_root).lexically_normal().string();
            while (norm.size() > 1 && norm.back() == '/') norm.pop_back();
            d.host_root = norm;
        }
        if (kind == "floppy") d.kind = DriveKind::Floppy;
        else if (kind == "cdrom") d.kind = DriveKind::CdRom;
        else if (kind == "fixed") d.kind = DriveKind::Fixed;
        else continue;
        // Entries keep the order of the text, and a repeated letter gives two entries.
        out.push_back(d);
    }
    return out;
}

// Read a field of at most `digits` decimal digits at *p, stepping over it;
// false when there is none.
bool read_field(const char** p, int digits, int* out) {
    // The digit limit bounds the value, so four digits cannot overflow an int. *out is written
    // even on failure, as 0.
    int v = 0, n = 0;
    while (n < digits && std::isdigit(static_cast<unsigned char>(**p))) {
        v = v * 10 + (**p - '0');
        ++*p;
        ++n;
    }
    *out = v;
    return n > 0;
}

// Parse "YYYY-MM-DD HH:MM:SS[.hh]" (the time part optional; fields after
// the date are read while their separators follow).
bool parse_datetime(const char* text, VpcConfig* c) {
    int y, mo, d, h = 0, mi = 0, s = 0, hs = 0;
    const char* p = text;
    // The tests run left to right and stop at the first mismatch, so p steps over a '-' only after
    // a field was read and cannot run past the terminating zero.
    if (!read_field(&p, 4, &y) || *p++ != '-' || !read_field(&p, 2, &mo) || *p++ != '-' || !read_field(&p, 2, &d))
        return false;
    // Each separator that follows brings the next field: " HH", ":MM", ":SS", ".hh".
    int* fields[] = {&h, &mi, &s, &hs};
    const char seps[] = " ::.";
    // "2000-01-02 08:30" fills h and mi, then meets the terminating zero where ':' is wanted; s
    // and hs stay 0.
    for (int i = 0; i < 4 && *p == seps[i]; ++i) {
        ++p;
        if (!read_field(&p, 2, fields[i])) break;
    }
    // The ranges are checked before the first write to *c, so a rejected text leaves the
    // configuration as it was.
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 59 || hs < 0 || hs > 99)
        return false;
    c->year = y;
    c->month = mo;
    c->day = d;
    c->hour = h;
    c->minute = mi;
    c->second = s;
    c->hundredths = hs;
    return true;
}

}  // namespace

bool parse_soundcard(const char* text, SoundCardConfig* card) {
    if (!std::strcmp(text, "none")) {
        card->present = false;
        return true;
    }
    // Fields are gathered in a fresh card and copied out only after the whole text has parsed. A
    // field left out therefore gets the struct's default, not the value the caller's card had.
    SoundCardConfig c;
    const char* p = text;
    int major = 0, minor = 0;
    if (!read_field(&p, 2, &major) || *p++ != '.' || !read_field(&p, 2, &minor)) return false;
    // "4.05" gives 4 * 256 + 5 = 1029, which is 0x405.
    c.version = static_cast<uint16_t>(major * 256 + minor);
    while (*p == ',') {
        ++p;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
        char* end = nullptr;
        long v = std::strtol(p, &end, letter == 'A' ? 16 : 10);
        if (end == p) return false;
        p = end;
        if (letter == 'A' && v > 0 && v <= 0xFFF0) c.base = static_cast<uint16_t>(v);
        else if (letter == 'I' && v >= 0 && v <= 15) c.irq = static_cast<int>(v);
        else if (letter == 'D' && v >= 0 && v <= 3) c.dma = static_cast<int>(v);
        else return false;
    }
    if (*p) return false;
    *card = c;
    return true;
}

std::string absolute_path(const std::string& path) {
    // An empty path stays empty, since an empty file name in the configuration stands for no file.
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The order of the steps matters: the video choice sets headless and the default clock, and the
// audio choice may change the clock again. For the settings matched against fixed words, an
// unknown word leaves the default in place.
VpcConfig vpc_config_from_env() {
    VpcConfig c;
    bool headless_env = env_flag("QEL_HEADLESS", false);
    bool display = env("DISPLAY") || env("WAYLAND_DISPLAY");
    c.video = display && !headless_env ? VideoOutput::Window : VideoOutput::None;
    if (const char* v = env("QEL_VIDEO")) {
        if (!std::strcmp(v, "window")) c.video = VideoOutput::Window;
        if (!std::strcmp(v, "none")) c.video = VideoOutput::None;
    }
    c.headless = c.video == VideoOutput::None;
    bool interactive = !headless_env && (isatty(0) || isatty(1));
    // A window, or a terminal on standard input or output, selects the wall clock. QEL_HEADLESS
    // switches off the terminal test, but a window forced by QEL_VIDEO still brings the wall clock
    // with it.
    c.clock = interactive || c.video == VideoOutput::Window ? ClockMode::Wall : ClockMode::Virtual;
    if (const char* v = env("QEL_CLOCK")) {
        if (!std::strcmp(v, "wall")) c.clock = ClockMode::Wall;
        if (!std::strcmp(v, "virtual")) c.clock = ClockMode::Virtual;
    }
    c.datetime_from_host = !headless_env;
    if (const char* v = env("QEL_DATETIME")) {
        if (!std::strcmp(v, "host")) c.datetime_from_host = true;
        else if (parse_datetime(v, &c)) c.datetime_from_host = false;
    }
    c.drives = parse_drives(env("QEL_DRIVES") ? env("QEL_DRIVES") : "C=fixed:/");
    // A drive list without one usable item falls back to the default, so the table is not left
    // empty.
    if (c.drives.empty()) c.drives = parse_drives("C=fixed:/");
    c.mouse_present = env_flag("QEL_MOUSE", true);
    c.joystick_present = env_flag("QEL_JOYSTICK", false);
    // env_flag reads "sdl" as off, so the word is tested separately and turns the joystick on
    // itself.
    if (const char* v = env("QEL_JOYSTICK"); v && !std::strcmp(v, "sdl")) {
        c.joystick_present = true;
        c.joystick_sdl = true;
    }
    if (const char* v = env("QEL_PRINTER")) c.printer_file = v;
    // Base 0 lets the number be written as "0x90" or "144"; the mask keeps the low byte.
    if (const char* v = env("QEL_PRINTER_STATUS")) c.printer_status = static_cast<uint8_t>(std::strtoul(v, nullptr, 0) & 0xFF);
    if (const char* v = env("QEL_INPUT")) c.input_script = v;
    c.keys_from_stdin = env_flag("QEL_STDIN_KEYS", true);
    if (const char* v = env("QEL_KEY_GAP_MS")) c.key_gap_ms = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    if (const char* v = env("QEL_CONSOLE")) {
        if (!std::strcmp(v, "transcript")) c.console = ConsoleOutput::Transcript;
        else if (!std::strcmp(v, "terminal")) c.console = ConsoleOutput::Terminal;
        else if (!std::strcmp(v, "none")) c.console = ConsoleOutput::None;
    }
    if (const char* v = env("QEL_SCREEN_DUMP")) c.screen_dump = v;
    if (const char* v = env("QEL_PORT_LOG")) c.port_log = v;
    // Sound: the card, and where it is heard (unless headless, SDL's device
    // when one opens; a game heard through SDL runs on the wall clock).
    if (const char* v = env("QEL_SOUNDCARD")) parse_soundcard(v, &c.soundcard);
    const char* audio = env("QEL_AUDIO");
    // "wav:" without a file name matches none of these branches and leaves the audio at None, as
    // any other unknown word does.
    if (audio && !std::strncmp(audio, "wav:", 4) && audio[4]) {
        c.audio = AudioOutput::Wav;
        c.audio_file = absolute_path(audio + 4);
    } else if (audio && !std::strcmp(audio, "sdl")) {
        c.audio = AudioOutput::Sdl;
    } else if (!audio && !headless_env) {
        c.audio = AudioOutput::Auto;
    }
    // A clock named in QEL_CLOCK wins even over SDL sound, which is why the variable is looked up
    // again here.
    if (c.audio == AudioOutput::Sdl && !env("QEL_CLOCK")) c.clock = ClockMode::Wall;
    if (const char* v = env("QEL_AUDIO_STATS")) c.audio_stats = absolute_path(v);
    // Text that is not a number reads as 0, the automatic scale, and 40 is cut to 16.
    if (const char* v = env("QEL_SCALE")) c.video_scale = std::max(0, std::min(16, std::atoi(v)));
    if (const char* v = env("QEL_SHOT")) c.shot_file = absolute_path(v);
    if (const char* v = env("QEL_FRAME_LOG")) c.frame_log = absolute_path(v);
    if (const char* v = env("QEL_VGA_DUMP")) c.vga_dump = absolute_path(v);
    if (const char* v = env("QEL_VESA")) {
        if (!std::strcmp(v, "none")) c.vesa = VesaKind::None;
        else if (!std::strcmp(v, "banked")) c.vesa = VesaKind::Banked;
        else if (!std::strcmp(v, "banked4k")) c.vesa = VesaKind::Banked4k;
        else if (!std::strcmp(v, "linear")) c.vesa = VesaKind::Linear;
    }
    if (const char* v = env("QEL_TIME_LIMIT")) c.time_limit_s = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    return c;
}

VpcConfig vpc_test_config() {
    // Nothing is read from the environment here, so tests get the same settings whatever the
    // caller's shell has set.
    VpcConfig c;
    c.headless = true;
    c.clock = ClockMode::Virtual;
    c.drives = parse_drives("C=fixed:/");
    c.keys_from_stdin = false;
    c.console = ConsoleOutput::None;
    c.time_limit_s = 0;
    return c;
}
