// The UARTs of the virtual PC. One class per chip generation: the 8250 has
// the registers, divisor latch and loopback but no scratch register; the
// 16450 adds the scratch register; the 16550A adds 16-byte receive and
// transmit FIFOs behind the FIFO control register. A character written to
// the transmitter occupies the shift register for its time on the line at
// the programmed rate; work that falls due is done whenever a register is
// touched, so a polling driver sees the chip as it would on a PC.
#include "uart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "clock.h"
#include "port_bus.h"

namespace {

constexpr uint16_t kBases[2] = {0x3F8, 0x2F8};
constexpr size_t kFifoDepth = 16;
constexpr size_t kSentLogMax = 65536;

// Line status bits.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrThrEmpty = 0x20;
constexpr uint8_t kLsrTxEmpty = 0x40;
// Modem control bits.
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08, kMcrLoop = 0x10;
// Modem status lines (upper nibble of the modem status register).
constexpr uint8_t kCts = 0x10, kDsr = 0x20, kRi = 0x40, kDcd = 0x80;

// The far end of the cable.
struct Line {
    UartBackend kind = UartBackend::Absent;
    int master = -1;  // pseudo-terminal master
    int slave = -1;   // kept open so the terminal stays up without a reader
    std::string name, link;
    std::deque<uint8_t> sent;

    ~Line() { close_all(); }

    // Open a pseudo-terminal in raw mode; false when the host has none.
    bool open_pty(const std::string& link_path, int com) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return fail_pty();
        const char* slave_name = ptsname(master);
        if (!slave_name) return fail_pty();
        name = slave_name;
        slave = ::open(slave_name, O_RDWR | O_NOCTTY);
        if (slave < 0) return fail_pty();
        termios t{};
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        if (!link_path.empty()) make_link(link_path, com + 1);
        std::fprintf(stderr, "QELrt: COM%d is the terminal %s%s%s\n", com + 1, name.c_str(),
                     link.empty() ? "" : " linked as ", link.c_str());
        return true;
    }

    // Link `link_path` to the terminal. Only an old symbolic link is replaced:
    // a file or directory of that name is the user's and stays untouched.
    void make_link(const std::string& link_path, int com_number) {
        struct stat st {};
        if (::lstat(link_path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "QELrt: %s exists and is not a link; COM%d is not linked there\n",
                             link_path.c_str(), com_number);
                return;
            }
            ::unlink(link_path.c_str());
        }
        if (::symlink(name.c_str(), link_path.c_str()) == 0) link = link_path;
    }

    // Give up on a pseudo-terminal: the line is left unconnected.
    bool fail_pty() {
        close_all();
        kind = UartBackend::Absent;
        return false;
    }

    // Close the terminal and remove our link (if it is still a link).
    void close_all() {
        struct stat st {};
        if (!link.empty() && ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(link.c_str());
        link.clear();
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
        slave = master = -1;
    }

    // Put a byte on the line; false when the far end cannot take it yet.
    bool send(uint8_t b) {
        if (kind == UartBackend::Pty) {
            ssize_t n = ::write(master, &b, 1);
            return n == 1 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        if (sent.size() >= kSentLogMax) sent.pop_front();
        sent.push_back(b);
        return true;
    }

    // A byte from the far end's own sender (the pseudo-terminal's writer).
    bool poll_byte(uint8_t* b) { return kind == UartBackend::Pty && ::read(master, b, 1) == 1; }

    // The modem status lines the far end drives, given our DTR and RTS.
    uint8_t lines(uint8_t mcr) const {
        switch (kind) {
            case UartBackend::Loopback:
                return static_cast<uint8_t>(((mcr & kMcrRts) ? kCts : 0) | ((mcr & kMcrDtr) ? (kDsr | kDcd) : 0));
            case UartBackend::Pty: return kCts | kDsr | kDcd;
            default: return 0;
        }
    }
};

// The 8250: registers, divisor latch, single-byte receive and transmit
// holding registers, line and modem status, internal loopback.
class Uart8250 : public PortDevice {
public:
    Uart8250(uint16_t base, int com, const UartPortConfig& cfg) : base_(base), com_(com) {
        line_.kind = cfg.backend;
        if (cfg.backend == UartBackend::Pty) line_.open_pty(cfg.pty_link, com);
        msr_lines_ = current_lines();
    }

    uint8_t in8(uint16_t port) override {
        advance(vclock_ns());
        switch (port - base_) {
            case 0:
                if (dlab()) return dll_;
                return read_rbr();
            case 1: return dlab() ? dlm_ : ier_;
            case 2: return read_iir();
            case 3: return lcr_;
            case 4: return mcr_;
            case 5: return read_lsr();
            case 6: return read_msr();
            default: return has_scratch() ? scr_ : 0xFF;
        }
    }

    void out8(uint16_t port, uint8_t v) override {
        uint64_t now = vclock_ns();
        advance(now);
        switch (port - base_) {
            case 0:
                if (dlab())
                    dll_ = v;
                else
                    write_thr(v, now);
                break;
            case 1:
                if (dlab()) {
                    dlm_ = v;
                } else {
                    if ((v & 0x02) && !(ier_ & 0x02) && tx_.empty()) thre_pending_ = true;
                    ier_ = v & 0x0F;
                }
                break;
            case 2: write_fcr(v); break;
            case 3: lcr_ = v; break;
            case 4:
                mcr_ = v & 0x1F;
                update_lines();
                break;
            case 7:
                if (has_scratch()) scr_ = v;
                break;
            default: break;  // the status registers are read-only here
        }
    }

    // A byte arrives from the line (or from the internal loopback).
    void receive(uint8_t b) {
        size_t depth = fifo_on_ ? kFifoDepth : 1;
        if (rx_.size() < depth) {
            rx_.push_back(b);
        } else {
            lsr_errors_ |= kLsrOverrun;
            if (!fifo_on_) rx_.back() = b;  // the holding register is overwritten
        }
    }

    UartState state() const {
        return {true, model(), static_cast<uint16_t>(dll_ | dlm_ << 8), lcr_, mcr_, fcr_, fifo_on_, line_.name};
    }
    std::deque<uint8_t> take_sent() { return std::exchange(line_.sent, {}); }
    virtual UartModel model() const { return UartModel::U8250; }

protected:
    virtual bool has_scratch() const { return false; }
    // FIFO control: only chips with FIFOs decode the register.
    virtual void write_fcr(uint8_t) {}

    uint16_t base_;
    int com_;
    uint8_t dll_ = 0x0C, dlm_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0, fcr_ = 0;
    bool fifo_on_ = false;
    std::deque<uint8_t> rx_, tx_;

private:
    bool dlab() const { return lcr_ & 0x80; }

    // Nanoseconds one character takes on the line: start bit, data bits,
    // parity and stop bits at 115200 / divisor bits per second.
    uint64_t char_time_ns() const {
        uint64_t divisor = static_cast<uint64_t>(dll_ | dlm_ << 8);
        if (divisor == 0) divisor = 65536;
        uint64_t data_bits = 5 + (lcr_ & 3);
        uint64_t half_bits = 2 * (1 + data_bits + ((lcr_ & 0x08) ? 1 : 0));
        half_bits += (lcr_ & 0x04) ? (data_bits == 5 ? 3 : 4) : 2;
        return half_bits * divisor * 1000000000ull / (2 * 115200ull);
    }

    // Finish the characters whose time on the line is over, start the next
    // ones, and take in what the far end has sent meanwhile.
    void advance(uint64_t now) {
        while (shifting_ && shift_done_ns_ <= now) {
            if (mcr_ & kMcrLoop) {
                receive(shift_byte_);
            } else if (!line_.send(shift_byte_)) {
                shift_done_ns_ = now + char_time_ns();  // the far end is full: keep trying
                break;
            } else if (line_.kind == UartBackend::Loopback) {
                receive(shift_byte_);
            }
            shifting_ = false;
            start_next_char(shift_done_ns_);
        }
        // Bytes from the far end arrive one character time apart and only
        // while there is room, so a slow program is not flooded.
        if (line_.kind == UartBackend::Pty && !(mcr_ & kMcrLoop) && now >= next_rx_ns_) {
            uint8_t b;
            size_t depth = fifo_on_ ? kFifoDepth : 1;
            if (rx_.size() < depth && line_.poll_byte(&b)) receive(b);
            next_rx_ns_ = now + char_time_ns();
        }
    }

    // Move the next byte of the holding register or FIFO into the shift register.
    void start_next_char(uint64_t t) {
        if (shifting_ || tx_.empty()) return;
        shift_byte_ = tx_.front();
        tx_.pop_front();
        shifting_ = true;
        shift_done_ns_ = t + char_time_ns();
        if (tx_.empty()) thre_pending_ = true;
    }

    void write_thr(uint8_t v, uint64_t now) {
        size_t depth = fifo_on_ ? kFifoDepth : 1;
        thre_pending_ = false;
        if (tx_.size() < depth) tx_.push_back(v);  // a full transmitter loses the byte
        start_next_char(now);
    }

    uint8_t read_rbr() {
        if (!rx_.empty()) {
            last_rbr_ = rx_.front();
            rx_.pop_front();
        }
        return last_rbr_;
    }

    uint8_t read_lsr() {
        uint8_t v = lsr_errors_;
        if (!rx_.empty()) v |= kLsrDataReady;
        if (tx_.empty()) v |= kLsrThrEmpty;
        if (tx_.empty() && !shifting_) v |= kLsrTxEmpty;
        lsr_errors_ = 0;
        return v;
    }

    // Interrupt identification: the highest-priority enabled cause, or 1.
    uint8_t read_iir() {
        uint8_t id = 0x01;
        if ((ier_ & 0x04) && lsr_errors_) {
            id = 0x06;
        } else if ((ier_ & 0x01) && !rx_.empty()) {
            id = 0x04;
        } else if ((ier_ & 0x02) && thre_pending_) {
            id = 0x02;
            thre_pending_ = false;  // reading the identification clears this cause
        } else if ((ier_ & 0x08) && (msr_delta_ & 0x0F)) {
            id = 0x00;
        }
        return static_cast<uint8_t>(id | (fifo_on_ ? 0xC0 : 0));
    }

    uint8_t read_msr() {
        update_lines();
        uint8_t v = static_cast<uint8_t>(msr_lines_ | msr_delta_);
        msr_delta_ = 0;
        return v;
    }

    // The modem status lines: our own outputs in loopback, else the far end's.
    uint8_t current_lines() const {
        if (mcr_ & kMcrLoop)
            return static_cast<uint8_t>(((mcr_ & kMcrRts) ? kCts : 0) | ((mcr_ & kMcrDtr) ? kDsr : 0) |
                                        ((mcr_ & kMcrOut1) ? kRi : 0) | ((mcr_ & kMcrOut2) ? kDcd : 0));
        return line_.lines(mcr_);
    }

    // Record the changes of the modem lines in the delta bits.
    void update_lines() {
        uint8_t now = current_lines();
        uint8_t changed = now ^ msr_lines_;
        if (changed & kCts) msr_delta_ |= 0x01;
        if (changed & kDsr) msr_delta_ |= 0x02;
        if ((changed & kRi) && !(now & kRi)) msr_delta_ |= 0x04;
        if (changed & kDcd) msr_delta_ |= 0x08;
        msr_lines_ = now;
    }

    Line line_;
    uint8_t lsr_errors_ = 0, msr_lines_ = 0, msr_delta_ = 0, last_rbr_ = 0, shift_byte_ = 0;
    bool shifting_ = false, thre_pending_ = false;
    uint64_t shift_done_ns_ = 0, next_rx_ns_ = 0;
};

// The 16450: the 8250 with a scratch register.
class Uart16450 : public Uart8250 {
public:
    using Uart8250::Uart8250;
    UartModel model() const override { return UartModel::U16450; }

protected:
    bool has_scratch() const override { return true; }
};

// The 16550A: the 16450 with working 16-byte FIFOs.
class Uart16550A : public Uart16450 {
public:
    using Uart16450::Uart16450;
    UartModel model() const override { return UartModel::U16550A; }

protected:
    // Bit 0 switches the FIFOs on (a change empties them), bits 1 and 2
    // empty the receive and transmit FIFO.
    void write_fcr(uint8_t v) override {
        bool on = v & 0x01;
        if (on != fifo_on_) {
            rx_.clear();
            tx_.clear();
        }
        fifo_on_ = on;
        fcr_ = v;
        if (on && (v & 0x02)) rx_.clear();
        if (on && (v & 0x04)) tx_.clear();
    }
};

std::unique_ptr<Uart8250> g_ports[2];
bool g_built = false;

// A new chip of the configured model, or none.
std::unique_ptr<Uart8250> make_uart(int com, const UartPortConfig& c) {
    switch (c.model) {
        case UartModel::U8250: return std::make_unique<Uart8250>(kBases[com], com, c);
        case UartModel::U16450: return std::make_unique<Uart16450>(kBases[com], com, c);
        case UartModel::U16550A: return std::make_unique<Uart16550A>(kBases[com], com, c);
        default: return nullptr;
    }
}

// Compare a text with a lower-case word, ignoring letter case.
bool same_word(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

bool uart_parse_port(const char* text, UartPortConfig* out) {
    *out = UartPortConfig{};
    std::string s = text ? text : "";
    size_t colon = s.find(':');
    std::string model = s.substr(0, colon);
    std::string backend = colon == std::string::npos ? "" : s.substr(colon + 1);
    UartPortConfig c;
    if (same_word(model, "none") || model.empty()) return backend.empty() || same_word(backend, "none");
    if (same_word(model, "8250")) c.model = UartModel::U8250;
    else if (same_word(model, "16450")) c.model = UartModel::U16450;
    else if (same_word(model, "16550a") || same_word(model, "16550")) c.model = UartModel::U16550A;
    else return false;
    if (backend.empty() || same_word(backend, "none")) {
        c.backend = UartBackend::Absent;
    } else if (same_word(backend, "loopback")) {
        c.backend = UartBackend::Loopback;
    } else if (same_word(backend.substr(0, 3), "pty") && (backend.size() == 3 || backend[3] == '=')) {
        c.backend = UartBackend::Pty;
        if (backend.size() > 4) c.pty_link = backend.substr(4);
    } else {
        return false;
    }
    *out = c;
    return true;
}

UartConfig uart_config_from_env() {
    UartConfig c;
    const char* names[2] = {"QEL_COM1", "QEL_COM2"};
    for (int i = 0; i < 2; ++i) {
        const char* v = std::getenv(names[i]);
        if (v && *v && !uart_parse_port(v, &c.com[i]))
            std::fprintf(stderr, "QELrt: %s=%s not understood; the port is left empty\n", names[i], v);
    }
    return c;
}

void uart_reset(const UartConfig& config) {
    for (int com = 0; com < 2; ++com) {
        if (g_ports[com]) port_unregister(g_ports[com].get());
        g_ports[com].reset();
        g_ports[com] = make_uart(com, config.com[com]);
        if (g_ports[com]) port_register(kBases[com], static_cast<uint16_t>(kBases[com] + 7), g_ports[com].get());
    }
    g_built = true;
}

void uart_ensure() {
    if (!g_built) uart_reset(uart_config_from_env());
}

void uart_shutdown() {
    for (auto& p : g_ports) {
        if (p) port_unregister(p.get());
        p.reset();
    }
    g_built = false;
}

UartState uart_state(int com) {
    if (com < 0 || com > 1 || !g_ports[com]) return {false, UartModel::None, 0, 0, 0, 0, false, ""};
    return g_ports[com]->state();
}

void uart_inject(int com, uint8_t byte) {
    if (com >= 0 && com <= 1 && g_ports[com]) g_ports[com]->receive(byte);
}

std::deque<uint8_t> uart_take_sent(int com) {
    if (com < 0 || com > 1 || !g_ports[com]) return {};
    return g_ports[com]->take_sent();
}
