// The Sound Blaster driver: detection (BLASTER or probing the standard
// ports, the IRQ found by having the DSP raise one), installation (DOS
// buffer, interrupt vector, time constant, output started as the DSP
// version needs), the end-of-block handler, and uninstallation. Every wait
// on the card is bounded, so a card that does not answer is reported, not
// waited for.
#include "runtime/sound/sb_driver.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_mod.h"

// The starting values describe a card at base 0x220: reset at +6, read at +0x0A, write at +0x0C
// and status at +0x0E, with IRQ 5, DMA channel 1 and version 0 until a DSP reset reads the real
// one.
sb_info_t sb_info = {0x226, 0x22A, 0x22C, 0x22E, 5, 1, 0};
// Starts of the two halves of the DOS buffer. The stereo pair is 48 bytes apart (24 frames of two
// bytes), the mini pair 24 bytes apart (24 mono frames); both pairs begin at the same address, and
// the DSP version decides which is used.
uint32_t sb_dmaBufferLinearAddress[2] = {0, 0};
uint32_t sb_miniDMABufferAddress[2] = {0, 0};
int sb_currentBlock = 0;
int sb_sample_frequency = 0;
char sb_driver_error[80] = "";
uint16_t dmaBufferSelector = 0;
int endOfDMAInterruptVector = 0;
// Interrupt masks and mixer register as found at installation; uninstalling writes them back.
uint8_t pic1Default = 0, pic2Default = 0, mixerDefault = 0;
PmVector oldHandler{}, newHandler{}, wrapper{};
// Set once a program has chosen its own DMA channel; detection then leaves sb_info.dma alone.
int dontSetDMA = 0;
uint8_t dmaCommand = 0;
// Volatile because a probe handler changes it at interrupt time while findInterrupt polls it; 0
// means no interrupt yet.
volatile int testCount = 0;

namespace {

// Two blocks of 24 stereo frames at two bytes each: 2 * 24 * 2 = 96. Mono versions use the first
// 48 bytes.
constexpr int kDmaBufferBytes = 96;
// Reads of a DSP port before a wait gives up.
constexpr int kDspWaitReads = 10000;
// The probe waits this many milliseconds for the DSP's interrupt.
constexpr int kProbeWaitMs = 100;
constexpr uint16_t kPorts[7] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280};
constexpr uint16_t kProbeOrder[7] = {0x220, 0x240, 0x210, 0x230, 0x250, 0x260, 0x280};
// The page register of each DMA channel.
constexpr uint16_t kPagePort[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// The texts of the installation codes.
const char* const kCodeText[6] = {
    "",
    "General failure/No sound card detected.",
    "BLASTER environment variable incomplete!",
    "Incorrect address specified in BLASTER environment variable!",
    "Incorrect IRQ specified in BLASTER environment variable!",
    "Incorrect DMA channel specified in BLASTER environment variable!",
};

void set_error(const char* text) {
    // strncpy leaves no terminator when the text fills the space, so the last byte is set by hand;
    // longer texts are cut to 79 characters.
    std::strncpy(sb_driver_error, text, sizeof sb_driver_error - 1);
    sb_driver_error[sizeof sb_driver_error - 1] = 0;
}

// Lock a block through the DPMI host; true when locked.
bool lock(const void* p, size_t n) {
    return dpmi_lock_linear_region(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(n)) == 0;
}

// Lock the code between two marker functions.
bool lock_code(void (*top)(), void (*bottom)()) {
    uintptr_t a = reinterpret_cast<uintptr_t>(top), b = reinterpret_cast<uintptr_t>(bottom);
    // The two markers may be laid out in either order in memory, so the lower address is taken as
    // the start before the length is computed.
    if (a > b) std::swap(a, b);
    return lock(reinterpret_cast<const void*>(a), b - a + 1);
}

// The card's four DSP ports from its base.
void set_ports(uint16_t base) {
    sb_info.reset = static_cast<uint16_t>(base + 0x06);
    sb_info.read = static_cast<uint16_t>(base + 0x0A);
    sb_info.write = static_cast<uint16_t>(base + 0x0C);
    sb_info.status = static_cast<uint16_t>(base + 0x0E);
}

uint16_t base_port() { return static_cast<uint16_t>(sb_info.reset - 6); }

// Code and data of the probe handlers lie between these markers.
__attribute__((noinline, used)) void probeTopOfFunctions() {}

// A probe handler: note the line, acknowledge the DSP and the controllers.
void probe_seen(int irq) {
    // The line number doubles as the "seen" flag. Reading the status port makes the DSP drop its
    // request, and a line from 8 up needs an end-of-interrupt at the second controller as well as
    // the first.
    testCount = irq;
    inportb(sb_info.status);
    if (irq >= 8) outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}

__attribute__((noinline, used)) void probeBottomOfFunctions() {}

// The handler's code lies between these markers (defined around it below).
void topOfFunctions();
void bottomOfFunctions();

// Give back what a failed installation took: the interrupt line is masked
// again, the wrapper and the DOS block freed.
void undo_install() {
    // Needs pic1Default and pic2Default already read from the controllers. The installation clears
    // wrapper and dmaBufferSelector at its start, so a zero there means nothing was taken and
    // nothing is freed.
    outportb(0x21, pic1Default);
    outportb(0xA1, pic2Default);
    if (wrapper.offset) dpmi_free_iret_wrapper(&wrapper);
    if (dmaBufferSelector) dpmi_free_dos_memory(dmaBufferSelector);
    dmaBufferSelector = 0;
}

// Read the decimal number after position `at` of a text (0 when none).
int decimal_after(const std::string& s, size_t at) { return std::atoi(s.c_str() + at + 1); }

}  // namespace

// An interrupt handler gets no argument, so each probed line has its own small function that
// passes on its number.
void testInt2() { probe_seen(2); }
void testInt3() { probe_seen(3); }
void testInt5() { probe_seen(5); }
void testInt7() { probe_seen(7); }
void testInt10() { probe_seen(10); }

// Opens the gate of timer channel 2 (bit 0) and keeps the speaker silent (bit 1 clear).
// sb_microWait counts with this channel, so this must run before any timed wait; with the gate
// shut the count stands still and waits run to their loop limit.
void sb_waitInit() { outportb(0x61, static_cast<uint8_t>((inportb(0x61) & 0xFD) | 1)); }

// Waits the given number of timer ticks, about 0.84 microseconds each. Channel 2 is loaded with
// 0xFFFF and counts down, so the elapsed time is 0xFFFF minus the latched count: a reading of
// 0xFFFB means 4 ticks have passed. The ticks must stay below 65536, as the counter has 16 bits.
void sb_microWait(int ticks) {
    outportb(0x43, 0xB0);
    outportb(0x42, 0xFF);
    outportb(0x42, 0xFF);
    // Ends the wait even if the counter never moves; the limit grows with the ticks asked for,
    // 40001 rounds for 4 ticks.
    long limit = 10000L * ticks + 1;
    for (long i = 0; i < limit; ++i) {
        // Latches the count so that its low and high bytes, read one after the other, belong to
        // the same moment.
        outportb(0x43, 0x80);
        int lo = inportb(0x42);
        int hi = inportb(0x42);
        if (0xFFFF - (lo | (hi << 8)) >= ticks) return;
    }
}

// Bit 7 of the write port stays set while the DSP is busy. After the last allowed read the byte is
// sent regardless, and the caller is not told.
void sb_dspWrite(uint8_t value) {
    for (int i = 0; i < kDspWaitReads && (inportb(sb_info.write) & 0x80); ++i) {
    }
    outportb(sb_info.write, value);
}

// Bit 7 of the status port says a byte is ready. When the wait runs out, whatever the read port
// holds is returned, so callers must check the value themselves.
uint8_t sb_dspRead() {
    for (int i = 0; i < kDspWaitReads && !(inportb(sb_info.status) & 0x80); ++i) {
    }
    return inportb(sb_info.read);
}

// The reset line is held high for about 3 microseconds, then released; a DSP answers with 0xAA.
// Returns 0 without that answer, leaving the version unchanged. Otherwise command 0xE1 fetches the
// version, major byte first, so 2.01 is stored as 0x201 and versions compare as plain numbers.
int sb_dspReset() {
    outportb(sb_info.reset, 1);
    sb_microWait(4);
    outportb(sb_info.reset, 0);
    for (int i = 0; i < 1000 && !(inportb(sb_info.status) & 0x80); ++i) {
    }
    bool answered = false;
    for (int i = 0; i < 1000 && !answered; ++i) answered = inportb(sb_info.read) == 0xAA;
    if (!answered) return 0;
    sb_dspWrite(0xE1);
    int major = sb_dspRead();
    int minor = sb_dspRead();
    sb_info.version = major * 256 + minor;
    return 1;
}

void sb_dspSetTimeConstant(int rate) {
    sb_dspWrite(0x40);
    // The constant is 256 minus the sample period in microseconds: 22222 Hz gives 1000000 / 22222
    // = 45, so 211 is sent. The rate must not be zero; the installation keeps it at 5000 or more.
    sb_dspWrite(static_cast<uint8_t>((256 - 1000000 / rate) & 0xFF));
}

void sb_dspSetHighSpeedTimeConstant(int rate) {
    sb_dspWrite(0x40);
    // Works in 1/256 microseconds and sends just the high byte: 45454 Hz gives 256000000 / 45454 =
    // 5632, 65536 - 5632 = 59904, and 59904 >> 8 = 234.
    sb_dspWrite(static_cast<uint8_t>(((65536 - 256000000 / rate) >> 8) & 0xFF));
}

// Plays one block and stops, so the handler must start the next. The count, here and in the two
// functions below, is the number of bytes minus one, low byte first: 23 plays 24 bytes.
void sb_dspStartDMATransferSC(int count) {
    sb_dspWrite(0x14);
    sb_dspWrite(static_cast<uint8_t>(count & 0xFF));
    sb_dspWrite(static_cast<uint8_t>((count >> 8) & 0xFF));
}

// Sets the block size first, then starts auto-initialized output: the DSP interrupts after each
// block and carries on without a new command.
void sb_dspStartDMATransferAI(int count) {
    sb_dspWrite(0x48);
    sb_dspWrite(static_cast<uint8_t>(count & 0xFF));
    sb_dspWrite(static_cast<uint8_t>((count >> 8) & 0xFF));
    sb_dspWrite(0x1C);
}

void sb_dspStartHighSpeedDMATransferAI(int count) {
    sb_dspWrite(0x48);
    sb_dspWrite(static_cast<uint8_t>(count & 0xFF));
    sb_dspWrite(static_cast<uint8_t>((count >> 8) & 0xFF));
    sb_dspWrite(0x90);
}

namespace {
// Program the DMA channel for a read transfer in the given mode.
void dma_program(uint32_t address, int count, uint8_t mode) {
    int ch = sb_info.dma & 7;
    dmaCommand = mode;
    // The channel is masked while its registers change and unmasked last, so no transfer runs on a
    // half-written address. Clearing the byte flip-flop at 0x0C makes the next writes count as low
    // byte, then high byte.
    outportb(0x0A, static_cast<uint8_t>(ch | 4));
    outportb(0x0C, 0);
    outportb(0x0B, static_cast<uint8_t>(ch | mode));
    // Address and count ports come in pairs per channel: channel 1 uses ports 2 and 3, with its
    // page register at 0x83. The page holds address bits 16 to 23.
    outportb(static_cast<uint16_t>(ch * 2), static_cast<uint8_t>(address & 0xFF));
    outportb(static_cast<uint16_t>(ch * 2), static_cast<uint8_t>((address >> 8) & 0xFF));
    outportb(static_cast<uint16_t>(ch * 2 + 1), static_cast<uint8_t>(count & 0xFF));
    outportb(static_cast<uint16_t>(ch * 2 + 1), static_cast<uint8_t>((count >> 8) & 0xFF));
    outportb(kPagePort[ch], static_cast<uint8_t>((address >> 16) & 0xFF));
    outportb(0x0A, static_cast<uint8_t>(ch));
}
}  // namespace

// Mode 0x58 reloads address and count at the end, so the buffer loops on its own; 0x48 in the
// function below runs through once.
void sb_dma8bitReadAI(uint32_t address, int count) { dma_program(address, count, 0x58); }

void sb_dma8bitReadSC(uint32_t address, int count) { dma_program(address, count, 0x48); }

// Hooks all five candidate vectors, has the DSP raise an interrupt and returns the number of the
// line that fired, or 0 when none did or the memory could not be locked. sb_info must already hold
// the card's ports, as both the command and the handlers use them.
int findInterrupt() {
    testCount = 0;
    sb_waitInit();  // the time limit below is kept with timer channel 2
    if (!lock_code(probeTopOfFunctions, probeBottomOfFunctions) ||
        !lock(const_cast<int*>(&testCount), sizeof testCount))
        return 0;
    static const int kVectors[5] = {0x0A, 0x0B, 0x0D, 0x0F, 0x72};
    static void (*const kProbes[5])() = {testInt2, testInt3, testInt5, testInt7, testInt10};
    PmVector saved[5], wrappers[5];
    for (int i = 0; i < 5; ++i) {
        dpmi_get_protected_mode_interrupt_vector(kVectors[i], &saved[i]);
        dpmi_allocate_iret_wrapper(kProbes[i], &wrappers[i]);
        dpmi_set_protected_mode_interrupt_vector(kVectors[i], &wrappers[i]);
    }
    uint8_t mask1 = inportb(0x21);
    uint8_t mask2 = inportb(0xA1);
    // 0x53 clears mask bits 2, 3, 5 and 7, and 0xFB clears bit 2 of the second controller, which
    // is IRQ 10. Bit 2 of the first also lets the second controller through.
    outportb(0x21, static_cast<uint8_t>(mask1 & 0x53));
    outportb(0xA1, static_cast<uint8_t>(mask2 & 0xFB));
    sb_dspWrite(0xF2);
    // A card that interrupts on none of the five lines ends the wait after
    // the time limit, as no card.
    for (int ms = 0; ms < kProbeWaitMs && testCount == 0; ++ms) sb_microWait(1193);
    // The old masks go back before the vectors, so the lines opened for the probe are closed again
    // before their wrappers are freed.
    outportb(0x21, mask1);
    outportb(0xA1, mask2);
    for (int i = 0; i < 5; ++i) {
        dpmi_set_protected_mode_interrupt_vector(kVectors[i], &saved[i]);
        dpmi_free_iret_wrapper(&wrappers[i]);
    }
    return testCount;
}

// Takes the first port where a DSP answers its reset. If no interrupt arrives from that one, the
// search ends as failed without trying the remaining ports. sb_is_present hands the result on as
// its own code.
int findSoundBlaster() {
    for (uint16_t port : kProbeOrder) {
        set_ports(port);
        if (!sb_dspReset()) continue;
        int irq = findInterrupt();
        if (irq == 0) return 1;
        sb_info.irq = irq;
        if (!dontSetDMA) sb_info.dma = 1;
        return 0;
    }
    return 1;
}

int sb_is_present() {
    sb_waitInit();
    const char* env = std::getenv("BLASTER");
    // The probe handlers read sb_info.status at interrupt time, so the record is locked before any
    // probing.
    if (!lock(&sb_info, sizeof sb_info)) return kSbNoCard;
    if (!env) return findSoundBlaster();
    // Each field is the text after the last occurrence of its letter.
    std::string b(env);
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t a = b.rfind('A'), i = b.rfind('I'), d = b.rfind('D');
    if (a == std::string::npos || i == std::string::npos || d == std::string::npos) return kSbIncomplete;
    // The address is hexadecimal and ends at the first other character: "A220 I5 D1" gives 0x220,
    // IRQ 5 and DMA 1.
    auto port = static_cast<uint16_t>(std::strtoul(b.c_str() + a + 1, nullptr, 16) & 0xFFFF);
    bool known = false;
    for (uint16_t p : kPorts) known = known || p == port;
    if (!known) return kSbBadAddress;
    set_ports(port);
    int irq = decimal_after(b, i), dma = decimal_after(b, d);
    if (irq != 2 && irq != 3 && irq != 5 && irq != 7 && irq != 10) return kSbBadIrq;
    if (dma != 0 && dma != 1 && dma != 3) return kSbBadDma;
    sb_info.irq = irq;
    if (!dontSetDMA) sb_info.dma = dma;
    // The settings are not taken on trust: a DSP must answer at the address, and its interrupt
    // must arrive on the stated line.
    if (!sb_dspReset()) return kSbBadAddress;
    if (findInterrupt() != irq) return kSbBadIrq;
    return kSbInstalled;
}

void sb_change_dma_channel(int channel) {
    sb_info.dma = channel;
    dontSetDMA = 1;
}

// The DMA controller does not carry from address bit 15 into the page register, so the block must
// not cross a 64 KB boundary. For 96 bytes, segment 0x1FFB spans 0x1FFB0 to 0x2000F and is
// rejected. Returns 1 with segment and selector set, or 0 with both untouched, after at most 16
// tries.
int allocateDosMem(int size, uint16_t* segment, uint16_t* selector) {
    uint16_t tried[16];
    int count = 0;
    int found = 0;
    auto paragraphs = static_cast<uint16_t>((size + 15) / 16);
    while (count < 16) {
        uint16_t seg = 0, sel = 0;
        if (dpmi_allocate_dos_memory(paragraphs, &seg, &sel) != 0) break;
        uint32_t first = uint32_t(seg) * 16, last = first + static_cast<uint32_t>(size) - 1;
        if ((first >> 16) == (last >> 16)) {
            *segment = seg;
            *selector = sel;
            found = 1;
            break;
        }
        // Kept until a good one comes, so the host hands out another block.
        tried[count++] = sel;
    }
    for (int i = 0; i < count; ++i) dpmi_free_dos_memory(tried[i]);
    return found;
}

// The limits match whole time constants: 1000000 / 45 = 22222 and 1000000 / 22 = 45454. Versions
// 3.x send the two stereo channels in turn, so each gets half, 22727.
int sb_highest_rate(int version) {
    if (version < 0x203) return 22222;
    if (version < 0x300) return 45454;
    if (version < 0x400) return 22727;
    return 45454;
}

int sb_install_driver(int rate) {
    int code = sb_is_present();
    if (code != kSbInstalled) {
        set_error(kCodeText[code]);
        return code;
    }
    uint16_t segment = 0;
    dmaBufferSelector = 0;
    wrapper = PmVector{};
    if (!allocateDosMem(kDmaBufferBytes, &segment, &dmaBufferSelector)) {
        dmaBufferSelector = 0;
        set_error("Unable to allocate DOS memory buffer!");
        return kSbNoCard;
    }
    uint32_t linear = uint32_t(segment) * 16;
    // The card plays the buffer from the start: silence until the first mix.
    std::memset(lowmem() + linear, 128, kDmaBufferBytes);
    sb_dmaBufferLinearAddress[0] = linear;
    sb_dmaBufferLinearAddress[1] = linear + 48;
    sb_miniDMABufferAddress[0] = linear;
    sb_miniDMABufferAddress[1] = linear + 24;

    pic1Default = inportb(0x21);
    pic2Default = inportb(0xA1);
    if (sb_info.irq < 8) {
        // IRQ 0 to 7 arrive at vectors 8 to 0x0F and IRQ 8 to 15 at 0x70 to 0x77, so IRQ 5 gives
        // 0x0D and IRQ 10 gives 0x72.
        endOfDMAInterruptVector = sb_info.irq + 8;
        outportb(0x21, static_cast<uint8_t>(pic1Default & ~(1 << sb_info.irq)));
    } else {
        endOfDMAInterruptVector = sb_info.irq + 0x68;
        outportb(0x21, static_cast<uint8_t>(pic1Default & ~0x04));
        outportb(0xA1, static_cast<uint8_t>(pic2Default & ~(1 << (sb_info.irq - 8))));
    }
    dpmi_allocate_iret_wrapper(sb_interrupt_handler, &wrapper);

    bool locked = lock_code(topOfFunctions, bottomOfFunctions) && lock(&wrapper, sizeof wrapper) &&
                  lock(sb_dmaBufferLinearAddress, sizeof sb_dmaBufferLinearAddress) &&
                  lock(sb_miniDMABufferAddress, sizeof sb_miniDMABufferAddress) &&
                  lock(&sb_currentBlock, sizeof sb_currentBlock) &&
                  lock(&sb_sample_frequency, sizeof sb_sample_frequency) && lock(kPagePort, sizeof kPagePort) &&
                  lock(&dmaCommand, sizeof dmaCommand) && sb_digi_module_lock_your_memory() &&
                  sb_mod_module_lock_your_memory();
    if (!locked) {
        undo_install();
        set_error("Unable to lock appropriate memory.");
        return kSbNoCard;
    }
    // The handler mixes from its first interrupt on: without the mixing
    // buffer the installation fails before the vector is set.
    if (sb_digi_initialize() != 0) {
        undo_install();
        set_error(sb_digi_error);
        return kSbNoCard;
    }

    sb_currentBlock = 0;
    int highest = sb_highest_rate(sb_info.version);
    // A rate out of range is moved to the nearest limit, not refused: 44100 on version 2.01
    // becomes 22222. Callers find the rate in use in sb_sample_frequency.
    sb_sample_frequency = rate < 5000 ? 5000 : rate > highest ? highest : rate;

    dpmi_get_protected_mode_interrupt_vector(endOfDMAInterruptVector, &oldHandler);
    newHandler = wrapper;
    // The vector must be in place before output starts below, since the first block's end already
    // needs the handler.
    dpmi_set_protected_mode_interrupt_vector(endOfDMAInterruptVector, &newHandler);

    int v = sb_info.version;
    if (v < 0x203) sb_dspSetTimeConstant(sb_sample_frequency);
    else if (v >= 0x300 && v < 0x400) sb_dspSetHighSpeedTimeConstant(sb_sample_frequency * 2);
    else sb_dspSetHighSpeedTimeConstant(sb_sample_frequency);
    sb_mod_initialize_player();
    sb_dspWrite(0xD1);

    if (v < 0x200) {
        // The DMA count covers the whole looping buffer, the DSP count half of it, so an interrupt
        // comes at each half. Versions below 2.00 have no looping output and get a single 24-byte
        // block.
        sb_dma8bitReadSC(sb_miniDMABufferAddress[0], 23);
        sb_dspStartDMATransferSC(23);
    } else if (v < 0x203) {
        sb_dma8bitReadAI(sb_miniDMABufferAddress[0], 47);
        sb_dspStartDMATransferAI(23);
    } else if (v < 0x300) {
        sb_dma8bitReadAI(sb_miniDMABufferAddress[0], 47);
        sb_dspStartHighSpeedDMATransferAI(23);
    } else if (v < 0x400) {
        // Stereo, output filter off.
        outportb(static_cast<uint16_t>(base_port() + 4), 0x0E);
        // Kept for uninstalling; 0x22 then adds the stereo bit and the filter-off bit.
        mixerDefault = inportb(static_cast<uint16_t>(base_port() + 5));
        outportb(static_cast<uint16_t>(base_port() + 4), 0x0E);
        outportb(static_cast<uint16_t>(base_port() + 5), static_cast<uint8_t>(mixerDefault | 0x22));
        sb_dma8bitReadAI(sb_dmaBufferLinearAddress[0], 95);
        sb_dspStartHighSpeedDMATransferAI(47);
    } else {
        sb_dma8bitReadAI(sb_dmaBufferLinearAddress[0], 95);
        // Version 4 commands: 8-bit looping output, unsigned stereo, then the block length minus
        // one, low byte first.
        sb_dspWrite(0xC4);
        sb_dspWrite(0x20);
        sb_dspWrite(47);
        sb_dspWrite(0);
    }
    return kSbInstalled;
}

namespace {
__attribute__((noinline, used)) void topOfFunctions() {}

// Clamp a mix sum to a byte.
inline uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

void sb_interrupt_handler() {
    // 128 is silence for unsigned 8-bit output. The mixers add signed values to it, and the clamp
    // later cuts loud sums instead of letting them wrap.
    for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
    uint8_t* mem = lowmem();
    if (sb_info.version > 0x2FF) {
        if (sb_mod_active) sb_mod_parse_file();
        sb_mix_stereo_samples();
        // The block that has just finished playing is refilled while the card plays the other one.
        // Left and right bytes alternate, left first.
        uint8_t* block = mem + sb_dmaBufferLinearAddress[sb_currentBlock];
        for (int i = 0; i < 24; ++i) {
            block[2 * i] = clamp_byte(sb_left_buffer[i]);
            block[2 * i + 1] = clamp_byte(sb_right_buffer[i]);
        }
    } else {
        if (sb_mod_active) sb_mod_parse_file_mono();
        sb_mix_mono_samples();
        uint8_t* block = mem + sb_miniDMABufferAddress[sb_currentBlock];
        for (int i = 0; i < 24; ++i) block[i] = clamp_byte(sb_mixing_buffer[i]);
    }
    // Flipped after the fill, so single-cycle cards are now started on the other block, which was
    // filled one interrupt earlier. On looping cards it names the block to refill next time.
    sb_currentBlock ^= 1;
    if (sb_info.version < 0x200) {
        sb_dma8bitReadSC(sb_miniDMABufferAddress[sb_currentBlock], 23);
        sb_dspStartDMATransferSC(23);
    }
    // Reading the status port acknowledges the DSP's interrupt; 0x20 then tells the controllers
    // that the handler is done.
    inportb(sb_info.status);
    outportb(0x20, 0x20);
    outportb(0xA0, 0x20);
}

namespace {
__attribute__((noinline, used)) void bottomOfFunctions() {}
}  // namespace

// Expects a completed installation, as the saved masks, vector, wrapper and buffer are given back
// without a check. Output is stopped first, because the handler and the DMA transfer still use the
// memory freed at the end.
void sb_uninstall_driver() {
    sb_mod_pause();
    if (sb_info.version <= 0x202) {
        if (sb_info.version == 0x200) sb_dspWrite(0xDA);
        sb_dspWrite(0xD0);
    }
    // The reset also ends high-speed output, during which the DSP accepts no commands; that is why
    // the halt command above is limited to versions up to 2.02.
    sb_dspReset();
    sb_dspWrite(0xD3);
    dpmi_set_protected_mode_interrupt_vector(endOfDMAInterruptVector, &oldHandler);
    outportb(0x21, pic1Default);
    outportb(0xA1, pic2Default);
    if (sb_info.version >= 0x300 && sb_info.version < 0x400) {
        outportb(static_cast<uint16_t>(base_port() + 4), 0x0E);
        outportb(static_cast<uint16_t>(base_port() + 5), mixerDefault);
    }
    dpmi_free_iret_wrapper(&wrapper);
    dpmi_free_dos_memory(dmaBufferSelector);
    dmaBufferSelector = 0;
    sb_digi_free_buffer();
}
