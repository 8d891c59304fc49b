// Serial ports: the adapters of the serial-port commands, over the
// runtime's polled serial driver.
#include "interp/dispatch.h"
#include "runtime/core/serial.h"

namespace {

int cmd_SerialOpen(int32_t) { return serial_port_open(arg_int[0], arg_int[1]); }
int cmd_SerialClose(int32_t) { return serial_port_close(); }
int cmd_SerialSend(int32_t) { return serial_port_send(arg_int[0]); }
// The byte received, 0 to 255, or -1 when nothing new has arrived.
int cmd_SerialReceive(int32_t) {
    int32_t byte = -1;
    if (int s = serial_port_receive(&byte)) return s;
    ret_int = byte;
    return 0;
}

}  // namespace

const SysprocBinding cmd_serial_bindings[] = {
    {kCmdSerialOpen, cmd_SerialOpen},
    {kCmdSerialClose, cmd_SerialClose},
    {kCmdSerialSend, cmd_SerialSend},
    {kCmdSerialReceive, cmd_SerialReceive},
    {-1, nullptr},
};
