// Input sources of the virtual PC: the script of timed events, piped
// standard input, the raw terminal with its escape sequences, and what the
// machine does headless when a program waits for input that never comes.
#include "input.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "clock.h"
#include "config.h"
#include "display.h"
#include "extender.h"
#include "gameport.h"
#include "kbc.h"
#include "keymap.h"
#include "mouse.h"
#include "printer.h"
#include "terminal.h"
#include "vpc.h"

namespace {

enum class Ev { Char, Down, Up, Tap, Pause, PrintScreen, Mouse, Buttons, Joy, JoyButtons, Break, Printer, Shot, End };

struct Event {
    uint64_t at;
    Ev kind;
    // Meaning depends on the kind: scan code and extended flag for Down, Up and Tap; x and y for
    // Mouse; stick, x and y for Joy; an index into shot_files for Shot.
    int a = 0, b = 0, c = 0;
};

// The scripted events, in time order.
struct Script : TimedSource {
    std::vector<Event> events;
    std::vector<std::string> shot_files;  // a shot's file, by the event's a
    // Index of the first event not yet run. Events before it stay in the vector, and those from it
    // on must be in time order, since next_event_ns and run_due look only at this one.
    size_t next = 0;
    uint64_t next_event_ns() override { return next < events.size() ? events[next].at : kNever; }
    void run_due(uint64_t now) override;
    bool is_input() const override { return true; }
};

// Standard input as keys typed one after another.
struct StdinKeys : TimedSource {
    bool enabled = false;
    bool interested = false;
    bool at_end = false;
    // Lets a CR LF pair count as one Enter, also when the two bytes are read in separate calls.
    bool last_cr = false;
    uint64_t next_at = 0;
    uint64_t gap = 10 * kNsPerMs;
    uint64_t next_event_ns() override { return enabled && interested && !at_end ? next_at : kNever; }
    void run_due(uint64_t now) override;
    bool is_input() const override { return true; }
};

struct Input {
    Script script;
    StdinKeys stdin_keys;
    bool terminal = false;  // keys come from the raw terminal
    int dead_ends = 0;
};

Input& in() {
    static Input* i = new Input();
    return *i;
}

// Run one event.
void run_event(const Event& e) {
    switch (e.kind) {
        case Ev::Char: input_type_char(static_cast<uint8_t>(e.a)); break;
        case Ev::Down: kbc_key_down(static_cast<uint8_t>(e.a), e.b != 0); break;
        case Ev::Up: kbc_key_up(static_cast<uint8_t>(e.a), e.b != 0); break;
        case Ev::Tap: kbc_tap(static_cast<uint8_t>(e.a), e.b != 0); break;
        case Ev::Pause: kbc_pause_key(kbc_key_held(kScanCtrl)); break;
        case Ev::PrintScreen: kbc_print_screen(e.a != 0, kbc_key_held(kScanAlt)); break;
        case Ev::Mouse: mouse_host_move(e.a, e.b); break;
        case Ev::Buttons: mouse_host_buttons(e.a); break;
        case Ev::Joy: gameport_set_axes(e.a, e.b, e.c); break;
        case Ev::JoyButtons: gameport_set_buttons(e.a); break;
        case Ev::Break: input_ctrl_break(); break;
        case Ev::Printer: printer_set_status(static_cast<uint8_t>(e.a)); break;
        case Ev::Shot: display_shot(in().script.shot_files[static_cast<size_t>(e.a)]); break;
        case Ev::End: vpc_end_run(); break;
    }
}

// The index moves on before the event runs, so an event that leads back into the clock cannot be
// run a second time. Several events due at once run in one call.
void Script::run_due(uint64_t now) {
    while (next < events.size() && events[next].at <= now) run_event(events[next++]);
}

// Types at most one key per call; the loop repeats only to drop the LF of a CR LF pair.
void StdinKeys::run_due(uint64_t now) {
    unsigned char c;
    for (;;) {
        ssize_t n = read(0, &c, 1);
        if (n <= 0) {
            at_end = true;
            return;
        }
        bool skip = c == '\n' && last_cr;
        last_cr = c == '\r';
        if (!skip) break;
    }
    input_type_char(c);
    // Counted from now and not from the old next_at, so a late call does not bring a burst of
    // keys: run at 530 ms with a gap of 10 ms, the next key is due at 540 ms.
    next_at = now + gap;
}

// Headless, the program waits for input that will never come: type Enter
// for it (so that Input and key waits end), then Ctrl+Break, then give up.
void dead_end() {
    Input& i = in();
    ++i.dead_ends;
    // Calls 1 to 16 since the reset type Enter, 17 to 32 press Ctrl+Break, and the 33rd ends the
    // process with status 3. Input that arrives in between does not lower the count.
    if (i.dead_ends <= 16) {
        input_type_char('\r');
    } else if (i.dead_ends <= 32) {
        input_ctrl_break();
    } else {
        vpc_shutdown();
        std::fputs("\nQELrt: the program waits for input that never comes\n", stderr);
        std::_Exit(3);
    }
}

// Decode the \n, \t, \r, \\, \e and \xNN escapes of a script's text.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') out += '\r';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'e') out += '\x1b';
        else if (c == 'x' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

// A number in decimal or 0x hexadecimal; false when the text is not one.
bool parse_int(const std::string& s, long* v) {
    // Base 0 lets the prefix pick the radix: 0x10 is 16 and 010, read as octal, is 8. The text
    // must be used up to its end, so 12ms is refused.
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtol(s.c_str(), &end, 0);
    return *end == '\0';
}

// The latest time a script may name, about 31 years: later ones are refused,
// so that sums of times never wrap around.
constexpr uint64_t kLatestScriptNs = 1000000000000ull * kNsPerMs;

// a + b, held at the latest script time.
uint64_t script_time_add(uint64_t a, uint64_t b) {
    return a >= kLatestScriptNs || b >= kLatestScriptNs - a ? kLatestScriptNs : a + b;
}

}  // namespace

void input_type_char(uint8_t ch) {
    KeyStroke k;
    if (keymap_stroke_for(ch, &k)) {
        if (k.ctrl) kbc_key_down(kScanCtrl);
        if (k.shift) kbc_key_down(kScanLeftShift);
        kbc_tap(k.scan);
        if (k.shift) kbc_key_up(kScanLeftShift);
        if (k.ctrl) kbc_key_up(kScanCtrl);
        return;
    }
    // Alt held while the code is typed on the keypad.
    kbc_key_down(kScanAlt);
    // Room for 255 and the terminating zero; code 225 taps 2, 2 and 5. By the BIOS convention the
    // character appears when Alt is released, so the release has to come last.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(ch));
    for (char* d = digits; *d; ++d) kbc_tap(keymap_keypad_digit(*d - '0'));
    kbc_key_up(kScanAlt);
}

void input_ctrl_break() {
    kbc_key_down(kScanCtrl);
    kbc_tap(kScanScrollLock, true);
    kbc_key_up(kScanCtrl);
}

void input_note_interest() {
    StdinKeys& s = in().stdin_keys;
    // Only the first call counts; without this test, a program that keeps asking for keys would
    // push next_at forward again and again.
    if (s.interested || !s.enabled) return;
    s.interested = true;
    s.next_at = vclock_ns() + s.gap;
}

void input_poll_host() {
    if (!in().terminal) return;
    uint8_t buf[64];
    int n = terminal_read_keys(buf, sizeof buf);
    if (n > 0) terminal_feed_keys(buf, n);
}

bool input_live() { return in().terminal; }

// True when neither the script nor standard input can bring anything more. A live terminal is
// never dry, and an enabled standard input counts as not dry until a read has met its end, even
// before the program shows interest.
bool input_dry() {
    Input& i = in();
    if (i.terminal) return false;
    bool stdin_done = !i.stdin_keys.enabled || i.stdin_keys.at_end;
    return stdin_done && i.script.next >= i.script.events.size();
}

bool input_load_script_text(const std::string& text, std::string* error) {
    Script& sc = in().script;
    std::istringstream lines(text);
    std::string line;
    uint64_t last = 0;
    int lineno = 0;
    uint64_t gap = in().stdin_keys.gap;
    while (std::getline(lines, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        // The events of the lines before the bad one stay loaded, so they need the same sort as at
        // the normal end. The error pointer may be null.
        auto fail = [&](const char* why) {
            if (error) *error = "input script line " + std::to_string(lineno) + ": " + why;
            std::stable_sort(sc.events.begin() + static_cast<long>(sc.next), sc.events.end(),
                             [](const Event& a, const Event& b) { return a.at < b.at; });
            return false;
        };
        std::istringstream ls(line.substr(p));
        std::string when, cmd;
        ls >> when >> cmd;
        // A plus sign counts from the previous event line: 100 key a followed by +50 key b taps b
        // at 150 ms.
        bool rel = !when.empty() && when[0] == '+';
        long ms;
        if (!parse_int(rel ? when.substr(1) : when, &ms) || ms < 0 || uint64_t(ms) > kLatestScriptNs / kNsPerMs)
            return fail("bad time");
        uint64_t at = script_time_add(rel ? last : 0, uint64_t(ms) * kNsPerMs);
        if (!rel && at < last) at = last;  // times never go back
        // The type and shot commands use this text with its inner and trailing blanks; leading
        // blanks are dropped, so a typed leading space has to be written \x20.
        std::string rest;
        std::getline(ls, rest);
        size_t q = rest.find_first_not_of(" \t");
        rest = q == std::string::npos ? "" : rest.substr(q);
        std::istringstream as(rest);
        std::vector<std::string> args;
        for (std::string a; as >> a;) args.push_back(a);
        auto num = [&](size_t i, long* v) { return i < args.size() && parse_int(args[i], v); };
        long a = 0, b = 0, c = 0;
        if (cmd == "type") {
            std::string t = unescape(rest);
            uint64_t t_at = at;
            for (size_t i = 0; i < t.size(); ++i) {
                if (i) t_at = script_time_add(t_at, gap);
                sc.events.push_back({t_at, Ev::Char, static_cast<uint8_t>(t[i])});
            }
            // The line ends with its last character: with a gap of 10 ms, 0 type abc types at 0,
            // 10 and 20 ms, a following +5 lands on 25 ms, and a following absolute 15 is moved to
            // 20 ms.
            at = t_at;
        } else if ((cmd == "key" || cmd == "down" || cmd == "up") && !args.empty() &&
                   (args[0] == "pause" || args[0] == "printscreen")) {
            // Keys whose codes are sequences: Pause all at its press.
            if (args[0] == "pause") {
                if (cmd != "up") sc.events.push_back({at, Ev::Pause});
            } else {
                if (cmd != "up") sc.events.push_back({at, Ev::PrintScreen, 1});
                if (cmd != "down") sc.events.push_back({at, Ev::PrintScreen, 0});
            }
        } else if (cmd == "key" || cmd == "down" || cmd == "up") {
            uint8_t scan;
            bool ext;
            if (args.empty() || !keymap_scan_of_name(args[0], &scan, &ext)) return fail("unknown key");
            Ev k = cmd == "key" ? Ev::Tap : cmd == "down" ? Ev::Down : Ev::Up;
            sc.events.push_back({at, k, scan, ext ? 1 : 0});
        } else if (cmd == "mouse") {
            if (!num(0, &a) || !num(1, &b)) return fail("mouse needs x and y");
            sc.events.push_back({at, Ev::Mouse, static_cast<int>(a), static_cast<int>(b)});
            // The button value is optional, and a third word that is not a number is ignored. It
            // is queued behind the move at the same time, so the buttons change at the new
            // position.
            if (num(2, &c)) sc.events.push_back({at, Ev::Buttons, static_cast<int>(c)});
        } else if (cmd == "buttons") {
            if (!num(0, &a)) return fail("buttons needs a number");
            sc.events.push_back({at, Ev::Buttons, static_cast<int>(a)});
        } else if (cmd == "joy") {
            if (!num(0, &a) || !num(1, &b) || !num(2, &c) || a < 0 || a > 1) return fail("joy needs stick, x and y");
            sc.events.push_back({at, Ev::Joy, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
        } else if (cmd == "joybuttons") {
            if (!num(0, &a)) return fail("joybuttons needs a number");
            sc.events.push_back({at, Ev::JoyButtons, static_cast<int>(a)});
        } else if (cmd == "break") {
            sc.events.push_back({at, Ev::Break});
        } else if (cmd == "printer") {
            if (!num(0, &a)) return fail("printer needs a status byte");
            sc.events.push_back({at, Ev::Printer, static_cast<int>(a)});
        } else if (cmd == "shot") {
            if (rest.empty()) return fail("shot needs a file name");
            sc.shot_files.push_back(absolute_path(rest));
            sc.events.push_back({at, Ev::Shot, static_cast<int>(sc.shot_files.size() - 1)});
            display_want_frames();
        } else if (cmd == "end") {
            sc.events.push_back({at, Ev::End});
        } else {
            return fail("unknown event");
        }
        last = at;
    }
    // Only the part not yet run is sorted, so next stays valid. Times within one text never fall,
    // but each text starts from 0 again and may have to be merged with events still waiting. The
    // stable sort keeps events of equal time in the order they were added.
    std::stable_sort(sc.events.begin() + static_cast<long>(sc.next), sc.events.end(),
                     [](const Event& x, const Event& y) { return x.at < y.at; });
    return true;
}

void input_reset(const VpcConfig& config) {
    Input& i = in();
    // Both sources are taken off the clock while their contents are replaced, and put back at the
    // end.
    vclock_remove_source(&i.script);
    vclock_remove_source(&i.stdin_keys);
    i.script.events.clear();
    i.script.shot_files.clear();
    i.script.next = 0;
    i.stdin_keys = StdinKeys{};
    // Has to be set before the script is loaded, because input_load_script_text takes the spacing
    // of typed characters from it.
    i.stdin_keys.gap = uint64_t(config.key_gap_ms) * kNsPerMs;
    i.dead_ends = 0;
    i.terminal = false;
    if (config.keys_from_stdin) {
        if (isatty(0)) {
            i.terminal = terminal_enter_raw();
        } else {
            i.stdin_keys.enabled = true;
        }
    }
    if (!config.input_script.empty()) {
        std::ifstream f(config.input_script, std::ios::binary);
        // Neither an unreadable script nor a bad line stops the reset; the machine runs on with
        // the events loaded so far.
        if (!f) {
            std::fprintf(stderr, "QELrt: cannot open input script %s\n", config.input_script.c_str());
        } else {
            std::stringstream ss;
            ss << f.rdbuf();
            std::string err;
            if (!input_load_script_text(ss.str(), &err)) std::fprintf(stderr, "QELrt: %s\n", err.c_str());
        }
    }
    vclock_add_source(&i.script);
    vclock_add_source(&i.stdin_keys);
    vpc_set_dead_end_handler(&dead_end);
}

// Undoes the raw mode that input_reset may have set; the terminal flag is left alone, so
// input_live keeps its answer until the next reset.
void input_shutdown() { terminal_leave_raw(); }
