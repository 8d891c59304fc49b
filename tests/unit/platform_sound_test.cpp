// The virtual PC's sound: the 8237 DMA controller, the Sound Blaster's DSP
// and mixer, the output stream that mixes the card's blocks with the PC
// speaker, the WAV capture, and the lock-free ring between the program's
// thread and SDL's audio thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"
#include "platform/audio_ring.h"
#include "platform/audio_wav.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dma.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"
#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/soundblaster.h"
#include "platform/vpc.h"

namespace {

// A backend that keeps every frame it is given.
struct CaptureBackend : AudioBackend {
    // Zero is the default and leaves the format to the stream, which then starts at the card's own
    // rate (11,111 Hz in the first playback test). The resampling test passes 22222 and 1 to pin
    // it.
    int rate_wanted = 0;
    int channels_wanted = 0;
    int started_rate = 0, started_channels = 0;
    // Borrowed, not owned: it points at the fixture's `out`, so the captured bytes can still be
    // read after the backend is destroyed.
    std::vector<uint8_t>* frames;
    explicit CaptureBackend(std::vector<uint8_t>* out, int rate = 0, int channels = 0)
        : rate_wanted(rate), channels_wanted(channels), frames(out) {}
    int fixed_rate() const override { return rate_wanted; }
    int fixed_channels() const override { return channels_wanted; }
    void start(int rate, int channels) override {
        started_rate = rate;
        started_channels = channels;
    }
    // `count` is in frames, not bytes, so 24 stereo frames append 48 bytes. start() has to come
    // first: until then started_channels is 0 and nothing would be kept.
    void write(const uint8_t* f, size_t count) override {
        frames->insert(frames->end(), f, f + count * static_cast<size_t>(started_channels));
    }
    void finish() override {}
};

// The machine with a card of the given kind and the output captured.
struct SoundTest : testing::Test {
    std::vector<uint8_t> out;
    CaptureBackend* capture = nullptr;

    // Tests that need another card call this again after SetUp has built the 4.05 one. It resets
    // the whole machine, so DMA programming and interrupt hooks belong after it. `out` is not
    // cleared here.
    void build(const char* card, int rate = 0, int channels = 0) {
        VpcConfig c = vpc_test_config();
        ASSERT_TRUE(parse_soundcard(card, &c.soundcard));
        vpc_reset(c);
        auto b = std::make_unique<CaptureBackend>(&out, rate, channels);
        // The raw pointer is taken before ownership moves to the audio layer. It is good until
        // that backend is replaced or shut down.
        capture = b.get();
        audio_set_backend(std::move(b));
    }
    void SetUp() override { build("4.05"); }
    void TearDown() override {
        // The backend writes into this fixture's `out`, so it is detached before the fixture goes
        // away.
        audio_set_backend(nullptr);
        port_log_enable(false);
    }

    // Write a DSP command and its argument bytes.
    static void dsp(std::initializer_list<uint8_t> bytes) {
        // Commands and arguments share one port and are told apart by their order, so several
        // commands can be chained in one list. The port is fixed to base 220h; a card elsewhere
        // has to be written to directly.
        for (uint8_t b : bytes) outportb(0x22C, b);
    }
    // Program 8-bit channel `ch` for a read transfer of `count` bytes at a linear address.
    static void program_dma(int ch, uint32_t linear, uint16_t count, uint8_t mode) {
        // The page registers do not follow the channel order, hence a table: channel 1, for
        // example, has its page at 83h.
        static const uint16_t page_port[4] = {0x87, 0x83, 0x81, 0x82};
        // Bit 2 masks the channel, so no transfer can run on a half-written address or count.
        outportb(0x0A, static_cast<uint8_t>(ch | 4));
        // Any write here resets the byte flip-flop, which makes the next byte the low half of the
        // address. Without it the halves could land swapped.
        outportb(0x0C, 0);
        // The callers pass 48h for a single-cycle read transfer or 58h for the same with
        // auto-initialise, which is bit 4.
        outportb(0x0B, static_cast<uint8_t>(ch | mode));
        outportb(static_cast<uint16_t>(ch * 2), linear & 0xFF);
        outportb(static_cast<uint16_t>(ch * 2), (linear >> 8) & 0xFF);
        // The controller counts from N down through zero, so it is given one less than the length:
        // 8 bytes are programmed as 7. A `count` of 0 would wrap to FFFFh and mean 65,536 bytes.
        outportb(static_cast<uint16_t>(ch * 2 + 1), (count - 1) & 0xFF);
        outportb(static_cast<uint16_t>(ch * 2 + 1), ((count - 1) >> 8) & 0xFF);
        // The page holds the address bits above 15: 23450h splits into page 02h and address 3450h.
        outportb(page_port[ch], (linear >> 16) & 0xFF);
        // The same register without bit 2 unmasks the channel; this comes last, once everything
        // else is in place.
        outportb(0x0A, static_cast<uint8_t>(ch));
    }
    // Let virtual time pass, running what falls due (polled every 10 us).
    static void advance_us(uint64_t us) {
        // The end is fixed at the start and the last step is trimmed to it, so a span that is no
        // multiple of 10 us is not overrun: 2,165 us runs as 216 full steps and one of 5.
        uint64_t end = vclock_ns() + us * kNsPerUs;
        while (vclock_ns() < end) {
            uint64_t step = vclock_ns() + 10 * kNsPerUs;
            vclock_wait_until(step < end ? step : end);
            vpc_poll();
        }
    }
};

// ---- DMA controller ------------------------------------------------------------------

TEST_F(SoundTest, DmaChannelReadsMemoryFromItsPageAndAddressThroughTheFlipFlop) {
    for (int i = 0; i < 8; ++i) lowmem_write8(0x23450 + i, static_cast<uint8_t>(0x10 + i));
    program_dma(1, 0x23450, 8, 0x48);
    DmaChannelState st = dma_channel_state(1);
    EXPECT_EQ(st.base_address, 0x3450);
    EXPECT_EQ(st.base_count, 7);
    EXPECT_EQ(st.page, 0x02);
    EXPECT_FALSE(st.masked);
    uint8_t got[8] = {};
    EXPECT_EQ(dma_read_bytes(1, got, 8), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], 0x10 + i);
    // Reading the current address back goes low byte, then high byte.
    outportb(0x0C, 0);
    // Eight bytes have been read since the channel was programmed, so the current address has
    // moved from 3450h to 3458h.
    EXPECT_EQ(inportb(0x02), 0x58);
    EXPECT_EQ(inportb(0x02), 0x34);
    EXPECT_EQ(inportb(0x83), 0x02);
}

TEST_F(SoundTest, SingleCycleTransferMasksTheChannelAtTerminalCount) {
    program_dma(3, 0x10000, 4, 0x48);
    uint8_t got[8];
    // Eight bytes are asked for but the transfer holds four, so the read comes back short.
    EXPECT_EQ(dma_read_bytes(3, got, 8), 4u);
    EXPECT_TRUE(dma_channel_state(3).masked);
    EXPECT_EQ(inportb(0x08) & 0x08, 0x08);  // terminal count of channel 3
    EXPECT_EQ(inportb(0x08) & 0x0F, 0);     // reading the status cleared it
}

TEST_F(SoundTest, AutoInitialiseTransferStartsOverFromItsBase) {
    for (int i = 0; i < 4; ++i) lowmem_write8(0x10000 + i, static_cast<uint8_t>(i + 1));
    program_dma(0, 0x10000, 4, 0x58);
    uint8_t got[10];
    // Ten bytes from a four-byte buffer wrap twice and stop two bytes into the third pass; the
    // channel stays unmasked for more.
    EXPECT_EQ(dma_read_bytes(0, got, 10), 10u);
    const uint8_t want[10] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    EXPECT_TRUE(std::equal(got, got + 10, want));
    EXPECT_FALSE(dma_channel_state(0).masked);
}

// ---- DSP ------------------------------------------------------------------------------

TEST_F(SoundTest, ResetAnswersAaAndE1GivesTheConfiguredVersion) {
    for (const char* card : {"2.01", "3.02", "4.05"}) {
        build(card);
        // Writing 1 and then 0 is the DSP's reset sequence. Bit 7 of 22Eh then says a byte is
        // waiting, and reading AAh from 22Ah empties the queue and clears that bit.
        outportb(0x226, 1);
        outportb(0x226, 0);
        EXPECT_EQ(inportb(0x22E) & 0x80, 0x80) << card;
        EXPECT_EQ(inportb(0x22A), 0xAA) << card;
        EXPECT_EQ(inportb(0x22E) & 0x80, 0) << card;
        EXPECT_EQ(inportb(0x22C) & 0x80, 0) << card;  // ready for a command
        dsp({0xE1});
        // The two declarators are evaluated in order, so the major number is read first. For 4.05
        // the sum is 4 * 256 + 5 = 1029.
        int major = inportb(0x22A), minor = inportb(0x22A);
        SoundCardConfig c;
        parse_soundcard(card, &c);
        EXPECT_EQ(major * 256 + minor, c.version) << card;
    }
}

TEST_F(SoundTest, AbsentCardLeavesItsPortsUnanswered) {
    build("none");
    outportb(0x226, 1);
    outportb(0x226, 0);
    EXPECT_EQ(inportb(0x22A), 0xFF);
    EXPECT_EQ(inportb(0x22C), 0xFF);
}

// A global, because the interrupt handler is a plain function pointer and can capture nothing.
// Tests that count interrupts zero it before hooking.
int irqs_seen = 0;
void count_irq() {
    ++irqs_seen;
    inportb(0x22E);  // acknowledge the DSP
    // End of interrupt to the controller; without it, later interrupts of this priority would be
    // held back.
    outportb(0x20, 0x20);
}

// Hook the card's IRQ 5 and open its line at the controller.
void hook_irq5() {
    irqs_seen = 0;
    // The first controller's lines start at vector 8, so IRQ 5 arrives at 0Dh. The mask is then
    // changed in bit 5 alone, leaving the other lines as they were.
    PmVector v{kCodeSelector, count_irq};
    dpmi_set_protected_mode_interrupt_vector(0x0D, &v);
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x20));
}

TEST_F(SoundTest, F2RaisesTheIrqAtOnceAndTheStatusReadAcknowledgesIt) {
    hook_irq5();
    dsp({0xF2});
    EXPECT_EQ(irqs_seen, 1);
    // The line is already down because count_irq read 22Eh during the interrupt. That is what lets
    // the second F2 raise it again.
    EXPECT_FALSE(soundblaster_state().irq_line);
    dsp({0xF2});
    EXPECT_EQ(irqs_seen, 2);
}

TEST_F(SoundTest, CardOnAnotherIrqRaisesThatLine) {
    build("4.05,A240,I7,D3");
    irqs_seen = 0;
    // IRQ 7 arrives at vector 0Fh and has mask bit 80h. The handler is a separate one because
    // count_irq acknowledges at 22Eh, while this card's status port is 24Eh.
    PmVector v{kCodeSelector, [] {
                   ++irqs_seen;
                   inportb(0x24E);
                   outportb(0x20, 0x20);
               }};
    dpmi_set_protected_mode_interrupt_vector(0x0F, &v);
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x80));
    outportb(0x24C, 0xF2);
    EXPECT_EQ(irqs_seen, 1);
    EXPECT_EQ(inportb(0x22A), 0xFF);  // nothing at the default base
}

// Fill the first `n` bytes of a DMA buffer at 0x10000 with 1, 2, 3, ...
void fill_buffer(int n) {
    // The values wrap after 255; the tests here fill at most 96 bytes, so each byte tells its own
    // position.
    for (int i = 0; i < n; ++i) lowmem_write8(0x10000 + i, static_cast<uint8_t>(i + 1));
}

TEST_F(SoundTest, AutoInitialiseOutputPlaysBlocksAtTheTimeConstantsRateAndInterruptsEach) {
    build("2.01");
    hook_irq5();
    fill_buffer(48);
    program_dma(1, 0x10000, 48, 0x58);
    dsp({0xD1, 0x40, 166, 0x48, 23, 0, 0x1C});  // 90 us a byte, blocks of 24
    SoundBlasterState st = soundblaster_state();
    EXPECT_TRUE(st.playing);
    EXPECT_EQ(st.frame_ns, 90000u);
    EXPECT_EQ(st.channels, 1);
    // A block lasts 24 * 90 = 2,160 us. The clock stops at 2,150, then 2,170, then 6,490 us, just
    // before the first block's end, just after it, and just after the third's at 6,480.
    advance_us(24 * 90 - 10);
    EXPECT_EQ(irqs_seen, 0);
    advance_us(20);
    EXPECT_EQ(irqs_seen, 1);
    advance_us(24 * 90 * 2);
    EXPECT_EQ(irqs_seen, 3);
    // The stream is the buffer's bytes, block after block, at 11,111 Hz.
    EXPECT_EQ(capture->started_rate, 11111);
    EXPECT_EQ(capture->started_channels, 1);
    // 72 bytes are three finished blocks. The fourth, 10 us old by now, has added nothing. The DMA
    // buffer holds two blocks, so the third repeats the first, hence i % 48.
    ASSERT_EQ(out.size(), 72u);
    for (int i = 0; i < 72; ++i) EXPECT_EQ(out[i], (i % 48) + 1) << i;
}

TEST_F(SoundTest, SingleCycleOutputPlaysOneBlockAndStops) {
    build("1.05");
    hook_irq5();
    fill_buffer(24);
    program_dma(1, 0x10000, 24, 0x48);
    // Command 14h carries its own length, again less one (23 for 24 bytes), and starts at once; no
    // 48h is needed.
    dsp({0xD1, 0x40, 166, 0x14, 23, 0});
    advance_us(24 * 90 * 3);
    EXPECT_EQ(irqs_seen, 1);
    EXPECT_FALSE(soundblaster_state().playing);
    EXPECT_EQ(out.size(), 24u);
}

TEST_F(SoundTest, SpeakerOffSilencesAnOlderCard) {
    build("2.01");
    fill_buffer(48);
    program_dma(1, 0x10000, 48, 0x58);
    dsp({0xD3, 0x40, 166, 0x48, 23, 0, 0x1C});
    advance_us(24 * 90 + 5);
    ASSERT_EQ(out.size(), 24u);
    // 128 is the midpoint of unsigned 8-bit sound. The block still runs and fills the stream at
    // its usual length; just its samples are replaced.
    for (uint8_t b : out) EXPECT_EQ(b, 128);
}

TEST_F(SoundTest, Pro3xxIsStereoWithMixerBit1AtHalfTheByteRate) {
    build("3.02");
    fill_buffer(96);
    // The mixer is an index port and a data port: 224h selects register 0Eh, and 225h then writes
    // or reads it. Bit 1 of 22h is the stereo switch.
    outportb(0x224, 0x0E);
    outportb(0x225, 0x22);
    EXPECT_EQ(inportb(0x225), 0x22);
    program_dma(1, 0x10000, 96, 0x58);
    // High-speed time constant for 2 x 11,000 Hz: 256 - 46 us a byte.
    dsp({0xD1, 0x40, 210, 0x48, 47, 0, 0x90});
    SoundBlasterState st = soundblaster_state();
    EXPECT_EQ(st.channels, 2);
    // On this card the time constant is spent on each byte, so a stereo frame takes 2 * 46 = 92
    // us. The rate is 1,000,000 / 92, rounded from 10,869.6 to 10,870.
    EXPECT_EQ(st.frame_ns, 92000u);
    advance_us(24 * 92 + 5);
    EXPECT_EQ(capture->started_channels, 2);
    EXPECT_EQ(capture->started_rate, 10870);
    ASSERT_EQ(out.size(), 48u);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(out[i], i + 1);
}

TEST_F(SoundTest, Sb16EightBitStereoOutputTakesItsModeAndLengthFromC4) {
    fill_buffer(96);
    program_dma(1, 0x10000, 96, 0x58);
    // Here the constant covers a whole stereo frame, 256 - 165 = 91 us, unlike on the 3.02 card.
    // Mode 20h selects stereo, and the length 47 means 48 bytes, or 24 frames. No D1 is sent, yet
    // the samples come through.
    dsp({0x40, 165, 0xC4, 0x20, 47, 0});  // 91 us a frame, 48 bytes a block
    SoundBlasterState st = soundblaster_state();
    EXPECT_TRUE(st.auto_init);
    EXPECT_EQ(st.channels, 2);
    EXPECT_EQ(st.block_bytes, 48u);
    EXPECT_EQ(st.frame_ns, 91000u);
    advance_us(2 * 24 * 91 + 5);
    EXPECT_EQ(st.present, true);
    EXPECT_EQ(capture->started_rate, 10989);
    ASSERT_EQ(out.size(), 96u);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(out[i], i + 1);
}

TEST_F(SoundTest, ExitAutoInitialiseEndsAfterTheBlockAndResetStopsAtOnce) {
    fill_buffer(96);
    program_dma(1, 0x10000, 96, 0x58);
    dsp({0x40, 165, 0xC4, 0x20, 47, 0});
    dsp({0xDA});
    // Time for five blocks passes but one is counted: DA lets the block in progress finish and
    // starts no other.
    advance_us(5 * 24 * 91);
    EXPECT_EQ(soundblaster_state().blocks, 1u);
    EXPECT_FALSE(soundblaster_state().playing);
    // The time constant sent earlier still holds, so the mode and length are enough to start
    // again.
    dsp({0xC4, 0x20, 47, 0});
    EXPECT_TRUE(soundblaster_state().playing);
    outportb(0x226, 1);
    outportb(0x226, 0);
    EXPECT_FALSE(soundblaster_state().playing);
}

TEST_F(SoundTest, HaltPausesTheTransferAndContinueResumesIt) {
    fill_buffer(96);
    program_dma(1, 0x10000, 96, 0x58);
    // D0 follows the start with no virtual time between them, so the transfer is halted with its
    // whole block still to play. After D4 a full 24 * 91 us is therefore needed.
    dsp({0x40, 165, 0xC4, 0x20, 47, 0, 0xD0});
    advance_us(10 * 24 * 91);
    EXPECT_EQ(soundblaster_state().blocks, 0u);
    dsp({0xD4});
    advance_us(24 * 91 + 5);
    EXPECT_EQ(soundblaster_state().blocks, 1u);
}

// ---- The output stream ------------------------------------------------------------------

// Sound the speaker at `hz` for `ms` milliseconds, as Beep does.
void beep(unsigned hz, unsigned ms) {
    // 1,000 Hz gives a divisor of 1193. Below 19 Hz the quotient no longer fits 16 bits and the
    // cast would cut it.
    uint16_t div = static_cast<uint16_t>(1193182u / hz);
    // B6h sets timer channel 2 to a square wave and to take its divisor low byte first. Bits 0 and
    // 1 of port 61h then open the timer's gate and connect the speaker.
    outportb(0x43, 0xB6);
    outportb(0x42, div & 0xFF);
    outportb(0x42, div >> 8);
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) | 3));
    vclock_wait_until(vclock_ns() + ms * kNsPerMs);
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) & 0xFC));
}

TEST_F(SoundTest, SpeakerAloneIsASquareWaveAtItsFrequencyForItsDuration) {
    beep(1000, 20);
    audio_shutdown();  // the capture backend is gone after this: the stream's own record says
    EXPECT_EQ(audio_stats().rate, kSpeakerOnlyRate);
    EXPECT_EQ(audio_stats().channels, 1);
    // 20 ms at 22,050 Hz, every frame high or low, switching every half period.
    EXPECT_NEAR(static_cast<double>(out.size()), 0.020 * kSpeakerOnlyRate, 2.0);
    int switches = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(out[i] == 128 + kSpeakerLevel || out[i] == 128 - kSpeakerLevel) << i;
        if (i && out[i] != out[i - 1]) ++switches;
    }
    // 20 periods are 40 half periods with 39 changes between them; the margin of one allows for
    // where the last frame falls.
    EXPECT_NEAR(switches, 2 * 20 - 1, 1);  // 1,000 Hz: two switches a millisecond
    EXPECT_EQ(out[0], 128 + kSpeakerLevel);
}

TEST_F(SoundTest, SpeakerIsMixedOverTheCardsBlocksAndClamped) {
    build("2.01");
    // The first block is near the top of the range, to force clamping; the second is silence, so
    // the speaker's own level shows.
    for (int i = 0; i < 48; ++i) lowmem_write8(0x10000 + i, i < 24 ? 250 : 128);
    program_dma(1, 0x10000, 48, 0x58);
    // The start command is held back until the speaker is on, so the two overlap from the card's
    // first frame.
    dsp({0xD1, 0x40, 166, 0x48, 23, 0});
    outportb(0x43, 0xB6);
    // A divisor of 0 counts as 65,536, a period of about 55 ms. Its high half, about 27 ms,
    // outlasts the two blocks' 4.3 ms.
    outportb(0x42, 0x00);
    outportb(0x42, 0x00);  // the slowest tone: high for the whole test
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) | 3));
    dsp({0x1C});
    advance_us(2 * 24 * 90 + 5);
    ASSERT_GE(out.size(), 48u);
    size_t at = out.size() - 48;  // the two blocks, after the speaker's lead-in
    for (int i = 0; i < 24; ++i) EXPECT_EQ(out[at + i], 255) << i;  // 250 + 32 clamped
    for (int i = 24; i < 48; ++i) EXPECT_EQ(out[at + i], 128 + kSpeakerLevel) << i;
}

TEST_F(SoundTest, AnotherRateIsResampledOntoTheStreamsTimeline) {
    build("2.01", 22222, 1);
    for (int i = 0; i < 48; ++i) lowmem_write8(0x10000 + i, i % 2 ? 200 : 100);
    program_dma(1, 0x10000, 48, 0x58);
    dsp({0xD1, 0x40, 211, 0x48, 23, 0, 0x1C});  // 45 us a byte: 22,222 Hz, the stream's own rate
    advance_us(2 * 24 * 45 + 2);
    size_t native = out.size();
    EXPECT_EQ(native, 48u);
    // Now 90 us a byte: after the block in flight, every card frame spans two of the stream's.
    dsp({0x40, 166});
    advance_us(24 * 45 + 24 * 90 + 2);
    // 24 frames finish the block in flight at the old rate, and the next 24 card frames become 48.
    EXPECT_NEAR(static_cast<double>(out.size() - native), 24.0 + 48.0, 1.0);
    for (size_t i = native + 2; i < out.size(); ++i) EXPECT_GE(out[i], 100) << i;
}

TEST_F(SoundTest, PauseInTheCardsOutputIsSilenceOnTheTimeline) {
    build("2.01");
    fill_buffer(24);
    program_dma(1, 0x10000, 24, 0x48);
    dsp({0xD1, 0x40, 166, 0x14, 23, 0});
    advance_us(24 * 90 + 1);
    advance_us(100 * 90);  // 100 frames' time with nothing playing
    program_dma(1, 0x10000, 24, 0x48);
    // Speaker state and time constant carry over, but the single-cycle DMA masked its channel when
    // it ended, so that had to be programmed again.
    dsp({0x14, 23, 0});
    advance_us(24 * 90 + 1);
    ASSERT_NEAR(static_cast<double>(out.size()), 24 + 100 + 24, 2.0);
    EXPECT_EQ(out[23], 24);
    EXPECT_EQ(out[24], 128);
    EXPECT_EQ(out[out.size() - 1], 24);
}

// ---- WAV capture -----------------------------------------------------------------------

std::vector<uint8_t> file_bytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, so the tests assert the size before
    // indexing.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to unsigned before its shift; as an int, a value of 80h or more
    // would run into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(WavCaptureTest, HeaderDescribesEightBitPcmAndKeepsUpWithTheData) {
    std::string path = testing::TempDir() + "capture_" + std::to_string(getpid()) + ".wav";
    auto wav = audio_wav_backend(path);
    wav->start(10989, 2);
    std::vector<uint8_t> frames(5000 * 2);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<uint8_t>(i);
    wav->write(frames.data(), 5000);
    // Mid-run the file already reads as a whole WAV of what it holds.
    std::vector<uint8_t> mid = file_bytes(path);
    // 44 bytes is the header: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the data
    // chunk's name and length.
    ASSERT_GE(mid.size(), 44u);
    // The lengths are checked against the file's own size, not against 10,000, so the writer may
    // still be holding frames back.
    EXPECT_EQ(le32(mid, 40), mid.size() - 44);
    EXPECT_EQ(le32(mid, 4), mid.size() - 8);
    wav->write(frames.data(), 1);
    wav->finish();
    std::vector<uint8_t> b = file_bytes(path);
    ASSERT_EQ(b.size(), 44u + 10002u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(b[20] | b[21] << 8, 1);    // PCM
    EXPECT_EQ(b[22] | b[23] << 8, 2);    // channels
    EXPECT_EQ(le32(b, 24), 10989u);      // rate
    EXPECT_EQ(le32(b, 28), 2u * 10989);  // bytes a second
    EXPECT_EQ(b[32] | b[33] << 8, 2);    // bytes a frame
    EXPECT_EQ(b[34] | b[35] << 8, 8);    // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 10002u);
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), b.begin() + 44));
    std::remove(path.c_str());
}

TEST(WavCaptureTest, OddDataGetsItsPadByteAndASilentRunAnEmptyCapture) {
    std::string path = testing::TempDir() + "odd_" + std::to_string(getpid()) + ".wav";
    auto wav = audio_wav_backend(path);
    wav->start(8000, 1);
    const uint8_t three[3] = {1, 2, 3};
    wav->write(three, 3);
    wav->finish();
    std::vector<uint8_t> b = file_bytes(path);
    // 44 of header, 3 of data and 1 of padding. The data length leaves the pad out (3), while the
    // RIFF length counts it: 48 - 8 = 40.
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(le32(b, 40), 3u);
    EXPECT_EQ(le32(b, 4), 40u);
    std::remove(path.c_str());

    auto silent = audio_wav_backend(path);
    // finish() without start(), as when nothing made a sound: the file is still a full header with
    // zero data.
    silent->finish();
    b = file_bytes(path);
    ASSERT_EQ(b.size(), 44u);
    EXPECT_EQ(le32(b, 40), 0u);
    std::remove(path.c_str());
}

// ---- The ring to SDL's thread --------------------------------------------------------------

TEST(AudioRingTest, FullRingDropsTheOldestBlockAndCountsItWithoutWaiting) {
    AudioRing ring(4, 2);
    for (uint32_t b = 0; b < 7; ++b) {
        uint32_t block[2] = {b, b};
        // push() stores the block either way; false says an older one was dropped for it. Blocks
        // 4, 5 and 6 push out 0, 1 and 2, leaving 3 to 6.
        EXPECT_EQ(ring.push(block), b < 4) << b;
    }
    EXPECT_EQ(ring.dropped(), 3u);
    EXPECT_EQ(ring.queued(), 4u);
    uint32_t got[2];
    for (uint32_t want = 3; want < 7; ++want) {
        ASSERT_TRUE(ring.pop(got));
        EXPECT_EQ(got[0], want);
    }
    EXPECT_FALSE(ring.pop(got));
}

TEST(AudioRingTest, ConsumerOnAnotherThreadNeverSeesATornOrReorderedBlock) {
    AudioRing ring(8, 64);
    std::atomic<bool> done{false};
    std::atomic<bool> bad{false};
    std::thread consumer([&] {
        uint32_t block[64];
        uint32_t last = 0;
        bool any = false;
        // The queue is checked as well as the flag, so blocks still waiting when the producer
        // finishes are drained and checked too.
        while (!done.load() || ring.queued() > 0) {
            if (!ring.pop(block)) continue;
            for (uint32_t w : block)
                if (w != block[0]) bad = true;
            // Gaps are allowed, since a full ring drops blocks; a repeated or earlier id is the
            // failure. `any` exempts the first block, which has no predecessor.
            if (any && block[0] <= last) bad = true;
            last = block[0];
            any = true;
        }
    });
    uint32_t block[64];
    for (uint32_t id = 1; id <= 200000; ++id) {
        std::fill(std::begin(block), std::end(block), id);
        // The result is ignored: drops are expected when the consumer falls behind.
        ring.push(block);
    }
    done = true;
    consumer.join();
    EXPECT_FALSE(bad.load());
}

}  // namespace
