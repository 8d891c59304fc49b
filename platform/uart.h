// The virtual serial ports COM1 (3F8h) and COM2 (2F8h): UARTs of the 8250
// family on the port bus, with the registers, divisor latch, scratch
// register, FIFOs, line and modem status and internal loopback that a
// polled driver's detection and transfers rely on. Characters take their
// time on the line at the programmed baud rate (virtual clock). What is on
// the other end of the cable is a backend: nothing, a loopback plug, or a
// pseudo-terminal that a user can open from another terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// The chip at a port. None leaves the ports empty (they read FFh).
enum class UartModel { None, U8250, U16450, U16550A };
// What the cable is plugged into.
enum class UartBackend {
    Absent,    // nothing: sent bytes vanish, nothing arrives, modem lines low
    Loopback,  // a loopback plug: each sent byte comes back, RTS to CTS, DTR to DSR and DCD
    Pty,       // a pseudo-terminal: sent bytes to its reader, its writer's bytes arrive
};

struct UartPortConfig {
    UartModel model = UartModel::None;
    UartBackend backend = UartBackend::Absent;
    std::string pty_link;  // Pty: also make this path a symbolic link to the terminal
};

struct UartConfig {
    UartPortConfig com[2];  // COM1, COM2
};

// Parse one port's setting: "none", or MODEL[:BACKEND] with MODEL 8250,
// 16450 or 16550a and BACKEND none, loopback, pty or pty=PATH. False (and
// the port absent) when the text is not understood.
bool uart_parse_port(const char* text, UartPortConfig* out);
// The configuration that QEL_COM1 and QEL_COM2 ask for (both absent by default).
UartConfig uart_config_from_env();

// Build both ports afresh from a configuration and put them on the bus.
void uart_reset(const UartConfig& config);
// Build the ports from the environment the first time; later calls do nothing.
void uart_ensure();
// Close the backends (pseudo-terminals and their links).
void uart_shutdown();

// What a test or a trace can see of one port (0 COM1, 1 COM2).
struct UartState {
    bool present;
    UartModel model;
    uint16_t divisor;      // the divisor latch
    uint8_t line_control;
    uint8_t modem_control;
    uint8_t fifo_control;  // the last value written (16550A)
    bool fifo_enabled;
    std::string pty_name;  // the slave terminal's name (Pty backend)
};
UartState uart_state(int com);
// Make a byte arrive on the line of port `com` as if the far end sent it.
void uart_inject(int com, uint8_t byte);
// The bytes port `com` has put on the line so far (loopback and absent
// backends keep them for tests), emptied by the call.
std::deque<uint8_t> uart_take_sent(int com);
