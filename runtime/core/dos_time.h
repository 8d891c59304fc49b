// The date and the time of day on the PC stand-in's clock, and the timed
// waits and the speaker, for the interpreter's adapters and the compiled
// runtime. Time parts are numbered 0 hours, 1 minutes, 2 seconds, 3
// hundredths; date parts 0 year, 1 month, 2 day; any other part is 12.
#pragma once

#include <cstdint>

// GetTime, GetDate: one part of the current time or date.
int get_time_part(int32_t part, int32_t* value);
int get_date_part(int32_t part, int32_t* value);
// SetTime: read the current time, replace one part by the value's low byte
// and set the time. SetDate: the same for the date, the year taking the
// value's low 16 bits and the month and the day its low byte.
int set_time_part(int32_t part, int32_t value);
int set_date_part(int32_t part, int32_t value);

// Date$ as "DD-MM-YYYY" and Time$ as "HH:MM:SS" (printf "%.2d" and "%.4d":
// a part wider than that is written whole).
inline constexpr int kDateTextSize = 48;
void date_text(char out[kDateTextSize]);
void time_text(char out[kDateTextSize]);
// Timer: hours x minutes x seconds x hundredths of the current time (0
// whenever one of them is 0).
int32_t timer_value();

// Beep: start the speaker at `frequency` Hz (none below 1), run `wait_loop`
// for `duration` rounds, stop the speaker. A Ctrl+Break ends the wait early
// with `hadctrlbreak` set, as in Wait.
void beep(int32_t frequency, int32_t duration);
// Sleep: the plain delay of `ms` milliseconds (none below 1), with no
// polling for Ctrl+Break.
void sleep_ms(int32_t ms);
