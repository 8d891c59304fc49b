// The host side of the virtual PC's input: where keys, mouse moves,
// joystick positions and Ctrl+Break come from. Sources: an input script of
// timed events (QEL_INPUT), standard input when it is a pipe or a file (one
// key every few milliseconds of virtual time), and the terminal in raw mode.
// All of them end up as scan codes at the keyboard controller and as state
// of the mouse driver and the game port, so the BIOS, the console and a
// program's own keyboard handler all see the same keys.
#pragma once

#include <cstdint>
#include <string>

#include "config.h"

// Type one character: press and release the keys that give it (with Shift
// or Ctrl; Alt and the keypad for characters no key gives).
void input_type_char(uint8_t ch);
// Press Ctrl+Break.
void input_ctrl_break();

// The program is interested in keys (starts reading piped standard input).
void input_note_interest();
// Read what the terminal has typed (wall clock, raw terminal).
void input_poll_host();
// True when no more input can ever arrive.
bool input_dry();
// True when input can come at any time from outside (the raw terminal).
bool input_live();

// Parse an input script. False with a message (line number and reason) for
// a malformed script; the events parsed so far are kept.
bool input_load_script_text(const std::string& text, std::string* error);

void input_reset(const VpcConfig& config);
// Put the terminal back into its normal mode.
void input_shutdown();
