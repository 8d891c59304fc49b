// The devices and services of this virtual PC, reset and attached in
// dependency order: the keyboard path (controller, BIOS, input sources),
// the text screen and its backend, mouse, game port, printer, video BIOS,
// drives and DOS, the serial ports, the display adapter (VGA and VESA)
// with its backends, and sound (DMA, the sound card, the audio output).
#include "machine.h"

#include <cstdlib>

#include "audio_out.h"
#include "bios_keyboard.h"
#include "bios_video.h"
#include "console_backend.h"
#include "display.h"
#include "dma.h"
#include "dos_services.h"
#include "gameport.h"
#include "input.h"
#include "joystick_sdl.h"
#include "kbc.h"
#include "mouse.h"
#include "printer.h"
#include "soundblaster.h"
#include "uart.h"
#include "vesa.h"
#include "vga.h"

void conio_reset();

namespace {

// At the end of the program: show the last screen, restore the terminal.
void at_exit() { machine_shutdown_devices(); }

}  // namespace

void machine_reset_devices(const VpcConfig& config) {
    kbc_reset();
    kbc_attach();
    bios_keyboard_reset();
    bios_keyboard_attach();
    conio_reset();
    bios_video_attach();
    console_reset(config);
    mouse_reset(config.mouse_present);
    mouse_attach();
    gameport_reset(config.joystick_present);
    gameport_attach();
    if (config.joystick_sdl) joystick_sdl_open();
    else joystick_sdl_close();
    printer_reset(config.printer_file, config.printer_status);
    printer_attach();
    dos_services_reset(config);
    dos_services_attach();
    vga_reset();
    vga_attach();
    vesa_reset(config.vesa);
    display_reset(config);
    input_reset(config);
    uart_reset(uart_config_from_env());
    dma_reset();
    dma_attach();
    soundblaster_reset(config.soundcard);
    soundblaster_attach();
    audio_reset(config);
    static bool registered = false;
    if (!registered) {
        std::atexit(&at_exit);
        registered = true;
    }
}

void machine_idle_backends() {
    input_note_interest();
    input_poll_host();
    display_idle();
    console_show();
}

bool machine_input_dry() { return input_dry() && !display_window_open(); }

bool machine_input_live() { return input_live() || display_window_open(); }

void machine_shutdown_devices() {
    display_shutdown();
    console_shutdown();
    printer_shutdown();
    uart_shutdown();
    input_shutdown();
    joystick_sdl_close();
    audio_shutdown();
}
