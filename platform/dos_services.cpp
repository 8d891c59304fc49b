// Date and time as a calendar offset on the virtual clock, delay, speaker,
// command execution, and interrupts 21h, 13h and 2Fh for what programs ask
// of DOS, the disk BIOS and the CD-ROM extension.
#include "dos_services.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "clock.h"
#include "console_backend.h"
#include "dos_file.h"
#include "dpmi.h"
#include "input.h"
#include "port_bus.h"
#include "terminal.h"
#include "vpc.h"

namespace {

// Days from 1970-01-01 of a civil date, and back.
int64_t days_from_civil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls last. For 2000-03-01 the era is 5 and the day within it 0, giving 5 * 146097 -
    // 719468 = 11017.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 yields the days before each month: 0, 31, 61
    // and so on.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The corrections keep the last day of a leap cycle in its own year: day 1460 gives 1459 / 365
    // = 3, where a plain division would give 4.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, since it indexes the table unchecked.
int days_in(int y, int m) {
    static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : k[m - 1];
}

constexpr int64_t kCsPerDay = 24LL * 3600 * 100;

// Only the offset is stored. The date and time are this plus the virtual clock, so setting them
// moves the offset and leaves the clock and anything timed by it alone.
struct Calendar {
    int64_t start_cs = 0;  // hundredths since 1970 at clock time 0
};

Calendar& cal() {
    static Calendar* c = new Calendar();
    return *c;
}

// Hundredths of a second since 1970 now.
int64_t now_cs() { return cal().start_cs + int64_t(vclock_ns() / (10 * kNsPerMs)); }

// Interrupt 21h: the functions programs issue themselves.
bool int21(DpmiRegs& r) {
    switch (r.ah()) {
        case 0x0E:
            // DL counts from 0 = A while the drive table counts from 1. AL gets the drive count
            // even when the switch is refused.
            r.set_al(static_cast<uint8_t>(dos_setdrive(r.dl() + 1)));
            return true;
        case 0x19:
            r.set_al(static_cast<uint8_t>(dos_getdrive() - 1));
            return true;
        case 0x2A: {
            DosDate d;
            dos_getdate(&d);
            r.set_cx(static_cast<uint16_t>(d.year));
            r.set_dh(static_cast<uint8_t>(d.month));
            r.set_dl(static_cast<uint8_t>(d.day));
            r.set_al(static_cast<uint8_t>(d.day_of_week));
            return true;
        }
        case 0x2B: {
            // The weekday passed as 0 is not read; dos_getdate derives it from the day number.
            DosDate d{r.cx(), r.dh(), r.dl(), 0};
            r.set_al(dos_setdate(&d) == 0 ? 0x00 : 0xFF);
            return true;
        }
        case 0x2C: {
            DosTime t;
            dos_gettime(&t);
            r.set_ch(static_cast<uint8_t>(t.hour));
            r.set_cl(static_cast<uint8_t>(t.minute));
            r.set_dh(static_cast<uint8_t>(t.second));
            r.set_dl(static_cast<uint8_t>(t.hundredths));
            return true;
        }
        case 0x2D: {
            DosTime t{r.ch(), r.cl(), r.dh(), r.dl()};
            r.set_al(dos_settime(&t) == 0 ? 0x00 : 0xFF);
            return true;
        }
        case 0x30:
            // AL holds the major version 6 and AH the minor, 0x16 = 22.
            r.set_ax(0x1606);  // DOS 6.22
            r.set_bx(0);
            return true;
        case 0x36: {
            DosDiskFree f;
            if (!dos_getdfree(r.dl(), &f)) {
                r.set_ax(0xFFFF);
                return true;
            }
            r.set_ax(f.sectors_per_cluster);
            r.set_bx(f.available_clusters);
            r.set_cx(f.bytes_per_sector);
            r.set_dx(f.total_clusters);
            return true;
        }
        case 0x44:
            if (r.al() == 0x09) {
                int drive = r.bl() == 0 ? dos_getdrive() : r.bl();
                DriveKind k = dos_drive_kind(drive);
                if (k == DriveKind::None) {
                    r.set_ax(0x000F);
                    r.set_carry(true);
                    return true;
                }
                // Bit 12 marks a remote drive, which is how the CD-ROM extension presents its
                // drives.
                r.set_dx(k == DriveKind::CdRom ? 0x1000 : 0x0000);
                r.set_carry(false);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Interrupt 13h, AH = 15h: the disk type of a floppy drive.
bool int13(DpmiRegs& r) {
    if (r.ah() != 0x15) return false;
    int dl = r.dl();
    if (dl < 2 && dos_drive_kind(dl + 1) == DriveKind::Floppy) {
        r.set_ah(0x02);  // floppy with change line
        r.set_carry(false);
        return true;
    }
    // Fixed disks are numbered in drive order from 80h: with two fixed drives in the table, 80h
    // and 81h answer and 82h falls through to the failure below.
    if (dl >= 0x80 && dl < 0x84) {
        int fixed = 0;
        for (int d = 3; d <= 26; ++d)
            if (dos_drive_kind(d) == DriveKind::Fixed) ++fixed;
        if (dl - 0x80 < fixed) {
            r.set_ah(0x03);
            r.set_carry(false);
            return true;
        }
    }
    r.set_ah(0x00);
    r.set_carry(true);
    return true;
}

// Interrupt 2Fh: the CD-ROM extension's drive count and drive check.
bool int2f(DpmiRegs& r) {
    if (r.ax() == 0x1500) {
        int count = 0, first = 0;
        // Counting down from Z leaves the lowest CD-ROM drive in `first`: with D: and E: it ends
        // as 3, counted from 0 = A.
        for (int d = 26; d >= 1; --d)
            if (dos_drive_kind(d) == DriveKind::CdRom) {
                ++count;
                first = d - 1;
            }
        r.set_bx(static_cast<uint16_t>(count));
        r.set_cx(static_cast<uint16_t>(first));
        return true;
    }
    if (r.ax() == 0x150B) {
        // AX tells whether the drive in CX is a CD-ROM; the signature in BX is set either way,
        // showing that the extension is present.
        r.set_ax(dos_drive_kind(r.cx() + 1) == DriveKind::CdRom ? 0x5AD8 : 0x0000);
        r.set_bx(0xADAD);
        return true;
    }
    return false;
}

}  // namespace

void dos_getdate(DosDate* d) {
    vpc_ensure();
    int64_t days = now_cs() / kCsPerDay;
    civil_from_days(days, &d->year, &d->month, &d->day);
    // Day 0 gives 11 % 7 = 4, with Sunday as 0. Adding 11 rather than 4 keeps the sum positive
    // when the remainder is negative.
    d->day_of_week = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

void dos_gettime(DosTime* t) {
    vpc_ensure();
    int64_t cs = now_cs() % kCsPerDay;
    t->hour = static_cast<int>(cs / 360000);
    t->minute = static_cast<int>(cs / 6000 % 60);
    t->second = static_cast<int>(cs / 100 % 60);
    t->hundredths = static_cast<int>(cs % 100);
}

int dos_setdate(const DosDate* d) {
    vpc_ensure();
    // The month is tested before days_in is called, because that call indexes its table by month.
    if (d->year < 1980 || d->year > 2099 || d->month < 1 || d->month > 12 || d->day < 1 ||
        d->day > days_in(d->year, d->month))
        return -1;
    int64_t within = now_cs() % kCsPerDay;
    int64_t target = days_from_civil(d->year, d->month, d->day) * kCsPerDay + within;
    // Shifting the offset by the difference makes now_cs() arrive at the target while the time of
    // day carries over.
    cal().start_cs += target - now_cs();
    return 0;
}

int dos_settime(const DosTime* t) {
    vpc_ensure();
    if (t->hour < 0 || t->hour > 23 || t->minute < 0 || t->minute > 59 || t->second < 0 || t->second > 59 ||
        t->hundredths < 0 || t->hundredths > 99)
        return -1;
    // The day number is kept, so only the time within the current day changes.
    int64_t day = now_cs() / kCsPerDay;
    int64_t target = day * kCsPerDay + t->hour * 360000LL + t->minute * 6000LL + t->second * 100LL + t->hundredths;
    cal().start_cs += target - now_cs();
    return 0;
}

// Waits in slices, polling host input and the machine between them, so both stay serviced during a
// long delay. A delay of 0 skips the loop but still shows the console.
void dos_delay(unsigned ms) {
    vpc_ensure();
    console_show();
    uint64_t target = vclock_ns() + uint64_t(ms) * kNsPerMs;
    while (vclock_ns() < target) {
        uint64_t next = vclock_next_event();
        // On the wall clock a slice lasts at most 10 ms, so a distant next event cannot hold up
        // input polling.
        if (vclock_mode() == ClockMode::Wall && next > vclock_ns() + 10 * kNsPerMs) next = vclock_ns() + 10 * kNsPerMs;
        vclock_wait_until(next < target ? next : target);
        input_poll_host();
        vpc_poll();
    }
}

void dos_sound(unsigned frequency) {
    // The timer's divisor has 16 bits: 1193182 / 18 = 66287 would not fit, 1193182 / 19 = 62799
    // does. The test also keeps 0 out of the division.
    if (frequency < 19) {
        dos_nosound();
        return;
    }
    uint32_t div = 1193182u / frequency;
    // Selects timer channel 2 as a square wave, loaded low byte first, so the two writes below
    // must keep their order. For 440 Hz the divisor is 2711 = 0x0A97, sent as 0x97 then 0x0A.
    outportb(0x43, 0xB6);
    outportb(0x42, static_cast<uint8_t>(div & 0xFF));
    outportb(0x42, static_cast<uint8_t>((div >> 8) & 0xFF));
    // Bits 0 and 1 gate the timer and connect the speaker; the port's other bits are preserved.
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) | 3));
}

void dos_nosound() { outportb(0x61, static_cast<uint8_t>(inportb(0x61) & 0xFC)); }

int dos_system(const char* command) {
    vpc_ensure();
    console_show();
    // Buffered output must go out first, or it would appear after the command's own.
    std::fflush(stdout);
    // The command reads the terminal as it normally is; keys come raw again after.
    bool raw = terminal_is_raw();
    terminal_leave_raw();
    int st = std::system(command);
    if (raw) terminal_enter_raw();
    // For a null command std::system reports whether a shell is available, not a wait status, so
    // the value is returned undecoded.
    if (!command) return st;
    if (st == -1) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void dos_services_reset(const VpcConfig& config) {
    int y = config.year, mo = config.month, d = config.day, h = config.hour, mi = config.minute, s = config.second,
        hs = config.hundredths;
    if (config.datetime_from_host) {
        time_t now = std::time(nullptr);
        tm lt{};
        localtime_r(&now, &lt);
        y = lt.tm_year + 1900;
        mo = lt.tm_mon + 1;
        d = lt.tm_mday;
        h = lt.tm_hour;
        mi = lt.tm_min;
        s = lt.tm_sec;
        hs = 0;
    }
    // Anchors the chosen date and time to clock time 0, so whatever the virtual clock already
    // shows is added on top.
    cal().start_cs = days_from_civil(y, mo, d) * kCsPerDay + h * 360000LL + mi * 6000LL + s * 100LL + hs;
    dos_file_reset(config);
}

void dos_services_attach() {
    realmode_set_service(0x21, &int21);
    realmode_set_service(0x13, &int13);
    realmode_set_service(0x2F, &int2f);
}
