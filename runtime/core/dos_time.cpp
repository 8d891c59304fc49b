// Date, time, Timer, Beep and Sleep over the DOS services of the PC
// stand-in (the virtual clock's calendar and delay, timer channel 2 for the
// speaker).
#include "runtime/core/dos_time.h"

#include <cstdio>

#include "platform/dos_services.h"
#include "runtime/core/status.h"
#include "runtime/core/wait_loop.h"

namespace {

// The field of a time or date part; none for a part out of range.
int* time_field(DosTime& t, int32_t part) {
    switch (part) {
        case 0: return &t.hour;
        case 1: return &t.minute;
        case 2: return &t.second;
        case 3: return &t.hundredths;
        default: return nullptr;
    }
}
int* date_field(DosDate& d, int32_t part) {
    switch (part) {
        case 0: return &d.year;
        case 1: return &d.month;
        case 2: return &d.day;
        default: return nullptr;
    }
}

}  // namespace

// The whole time is read first and one field picked from it. A part outside 0 to 3 returns before
// `*value` is written, so the caller's variable keeps its old content.
int get_time_part(int32_t part, int32_t* value) {
    DosTime t{};
    dos_gettime(&t);
    int* field = time_field(t, part);
    if (!field) return kOutOfRange;
    *value = *field;
    return kOk;
}

int get_date_part(int32_t part, int32_t* value) {
    DosDate d{};
    dos_getdate(&d);
    int* field = date_field(d, part);
    if (!field) return kOutOfRange;
    *value = *field;
    return kOk;
}

// The clock takes only a complete time, so the other three parts go back as just read. The value
// is masked, not range-checked: 300 is stored as 44.
int set_time_part(int32_t part, int32_t value) {
    DosTime t{};
    dos_gettime(&t);
    int* field = time_field(t, part);
    if (!field) return kOutOfRange;
    *field = value & 0xFF;
    dos_settime(&t);
    return kOk;
}

// The year needs the wider mask: cut to a byte, 1999 would become 207.
int set_date_part(int32_t part, int32_t value) {
    DosDate d{};
    dos_getdate(&d);
    int* field = date_field(d, part);
    if (!field) return kOutOfRange;
    *field = value & (part == 0 ? 0xFFFF : 0xFF);
    dos_setdate(&d);
    return kOk;
}

void date_text(char out[kDateTextSize]) {
    DosDate d{};
    dos_getdate(&d);
    std::snprintf(out, kDateTextSize, "%.2d-%.2d-%.4d", d.day, d.month, d.year);
}

void time_text(char out[kDateTextSize]) {
    DosTime t{};
    dos_gettime(&t);
    std::snprintf(out, kDateTextSize, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
}

int32_t timer_value() {
    DosTime t{};
    dos_gettime(&t);
    // At 10:30:20.50 this gives 10 x 30 x 20 x 50 = 300000. Even 23:59:59.99 gives 7926237, well
    // inside 32 bits.
    return t.hour * t.minute * t.second * t.hundredths;
}

void beep(int32_t frequency, int32_t duration) {
    // Clamped before the cast, since a negative frequency would turn into a huge unsigned one.
    dos_sound(frequency > 0 ? static_cast<unsigned>(frequency) : 0u);
    wait_loop(duration);
    // Reached after an early end of the wait too, so a break does not leave the tone sounding.
    dos_nosound();
}

void sleep_ms(int32_t ms) {
    // A negative count cast to unsigned would become a delay of weeks.
    if (ms > 0) dos_delay(static_cast<unsigned>(ms));
}
