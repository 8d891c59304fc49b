// The sound commands through the dispatcher: the install preamble, each
// command's checks in order with its statuses and results, the sample type
// from the file name, reshaping and resampling, and the rule that a sample
// or module is stopped before its memory changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dma.h"
#include "platform/soundblaster.h"
#include "runtime/core/status.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"
#include "runtime/sound/sound.h"
#include "tests/unit/cmd_fixture.h"
#include "tests/unit/sound_fixture.h"

namespace {

using soundtest::advance_us;
using soundtest::BlasterEnv;

// Drives commands by number against a virtual machine and compares the returned status, ret_int
// and the driver's globals with fixed expectations. start() builds the machine, notes the counted
// blocks and begins a run; finish() ends that run and requires the count to be back where it was.
// restart() chains the two, so a test can change the card, or drop loaded samples and the
// installed driver, midway. Many sound commands install the driver on first need, which is why
// tests read sound.have_sb_init around a call. Playing samples progress when advance_us() moves
// the clock.
struct SoundCommandTest : soundtest::MachineFixture {
    int32_t count_before = 0;
    std::string dir;

    void SetUp() override { start("4.05"); }
    // A fresh machine with this card and a fresh run.
    void start(const char* card) {
        build(card);
        // Taken after the machine is built and before the run starts, so the comparison in
        // finish() covers what the run itself allocates.
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
        dir = testing::TempDir() + "snd_" + std::to_string(getpid()) + "/";
        // After a restart the directory is already there and mkdir fails; the result is ignored
        // for that reason.
        mkdir(dir.c_str(), 0700);
    }
    void restart(const char* card) {
        finish();
        start(card);
    }
    void finish() {
        // Disarmed first, because a test that left early at an ASSERT may still have an allocation
        // failure pending, which would hit the end of this run or the start of the next.
        qel_alloc_fail_after(0);
        RunFixture::release_ret_str();
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    void TearDown() override {
        // The run ends while the machine still exists, since ending it stops the card's output.
        finish();
        soundtest::MachineFixture::TearDown();
    }
    // A file of bytes in the test's directory; its full name.
    std::string file(const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // An empty vector may give a null data(), so the write is skipped and the file is simply
        // left empty.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // Load `bytes` as a raw sample into slot n.
    void load_raw(int32_t n, const std::vector<uint8_t>& bytes) {
        // The .raw ending makes the loader take the bytes without a header. A failed ASSERT leaves
        // this helper but not the calling test, which then goes on with the slot not loaded.
        ASSERT_EQ(call(kCmdLoadSam, {file("s.raw", bytes), n}), 0);
    }
    static int32_t result(int32_t number, std::initializer_list<Arg> args) {
        // The call has to come before ret_int is read. The check is an EXPECT because an ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(call(number, args), 0) << number;
        return ret_int;
    }
};

// ---- Installation --------------------------------------------------------------------------

TEST_F(SoundCommandTest, EveryInstallationFailureIsError38) {
    BlasterEnv env(nullptr);
    restart("none");
    EXPECT_EQ(call(kCmdSamPlay, {1}), kSoundInitFailed);
    EXPECT_EQ(call(kCmdGetDefaultFreq, {}), kSoundInitFailed);
    EXPECT_EQ(call(kCmdSetDefaultFreq, {22050}), kSoundInitFailed);
    EXPECT_EQ(call(kCmdModVol, {5}), kSoundInitFailed);
    // A failed installation leaves the flag at 0, even after four commands have tried.
    EXPECT_EQ(sound.have_sb_init, 0);
    restart("4.05");
    // Set after the restart and still effective: BLASTER is read when the first sound command
    // installs the driver, not when the run starts. The card is present here, so the wrong IRQ
    // alone causes the failure.
    BlasterEnv bad("A220 I9 D1");
    EXPECT_EQ(call(kCmdSamQueue, {1}), kSoundInitFailed);
}

struct FreqCase {
    const char* card;
    int32_t asked, got;
};

TEST_F(SoundCommandTest, SetDefaultFreqReinstallsAtOnceAtTheRateTheDriverGives) {
    // Requests below 5000 are raised, those above the card's limit lowered. In whole numbers the
    // limits seen here are 1,000,000 / 45 = 22222 for 2.01 and 1,000,000 / 44 = 22727 for 3.02;
    // 4.05 takes 44100 unchanged.
    const FreqCase cases[] = {{"4.05", 50, 5000},     {"4.05", 4000, 5000}, {"2.01", 44100, 22222},
                              {"3.02", 44100, 22727}, {"4.05", 44100, 44100}};
    for (const FreqCase& c : cases) {
        restart(c.card);
        ASSERT_EQ(call(kCmdSetDefaultFreq, {c.asked}), 0) << c.card;
        // Checked before GetDefaultFreq runs, as that command would install the driver by itself
        // and hide a SetDefaultFreq that did not.
        EXPECT_EQ(sound.have_sb_init, 1);
        EXPECT_EQ(result(kCmdGetDefaultFreq, {}), c.got) << c.card << " " << c.asked;
    }
}

TEST_F(SoundCommandTest, FirstSoundCommandInstallsAt11000) {
    EXPECT_EQ(sound.have_sb_init, 0);
    // The query is itself the first sound command, so it performs the installation before it
    // answers.
    EXPECT_EQ(result(kCmdGetDefaultFreq, {}), 11000);
    EXPECT_TRUE(soundblaster_state().playing);
}

TEST_F(SoundCommandTest, SetDmaTakesTheChannelsBlasterAllowsForTheNextInstallation) {
    restart("4.05,A220,I5,D3");
    EXPECT_EQ(call(kCmdSetDMA, {2}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetDMA, {4}), kOutOfRange);
    result(kCmdGetDefaultFreq, {});
    // Changing the channel takes the installed driver down, as the next two checks show; the query
    // after them installs it again on channel 3.
    ASSERT_EQ(call(kCmdSetDMA, {3}), 0);
    EXPECT_EQ(sound.have_sb_init, 0);
    EXPECT_FALSE(soundblaster_state().playing);
    result(kCmdGetDefaultFreq, {});
    // 0x58 is the auto-initialising playback mode and the low two bits carry the channel, giving
    // 0x5B.
    EXPECT_EQ(dma_channel_state(3).mode, 0x58 | 3);
    // A block is 24 frames of 91 microseconds, 2184 in all, so 3000 microseconds hold one finished
    // block and part of a second. A card wired to another channel would finish none.
    advance_us(3000);
    EXPECT_EQ(soundblaster_state().blocks, 1u);
}

// ---- Checks and statuses ------------------------------------------------------------------------

struct StatusCase {
    const char* what;
    int32_t number;
    std::vector<int32_t> ints;
    int status;
    bool installs;  // the driver is installed afterwards
};

TEST_F(SoundCommandTest, ChecksComeInOrderWithTheirStatuses) {
    // The last column shows where the installation stands among the checks. SamPlay 0 is refused
    // with the driver installed, so the preamble ran before the slot check; ModPlay 0 is refused
    // without it, while ModPlay 1 passes the range check, installs and then finds no module. Valid
    // slots end at 64. Asking the length of an empty slot or deleting it succeeds, but its base
    // address is an error.
    const StatusCase cases[] = {
        {"SamPlay 0", kCmdSamPlay, {0}, kOutOfRange, true},
        {"SamPlay 65", kCmdSamPlay, {65}, kOutOfRange, true},
        {"SamPlay empty", kCmdSamPlay, {1}, kNoSampleLoaded, true},
        {"SamQueue empty", kCmdSamQueue, {1}, kNoSampleLoaded, true},
        {"SetFreq empty", kCmdSetFreq, {1, 8000}, kNoSampleLoaded, true},
        {"SamVol empty", kCmdSamVol, {1, 10, 10}, kNoSampleLoaded, true},
        {"SamVol 0", kCmdSamVol, {0, 10, 10}, kOutOfRange, true},
        {"GetSamLength 0", kCmdGetSamLength, {0}, kOutOfRange, false},
        {"GetSamLength empty", kCmdGetSamLength, {1}, 0, false},
        {"GetSamBase empty", kCmdGetSamBase, {1}, kNoSampleLoaded, false},
        {"GetSamBase 65", kCmdGetSamBase, {65}, kOutOfRange, false},
        {"SetSamStart empty", kCmdSetSamStart, {1, 0}, kNoSampleLoaded, false},
        {"SetSamLength 0", kCmdSetSamLength, {0, 5}, kOutOfRange, false},
        {"SetSamLength empty", kCmdSetSamLength, {1, -5}, kNoSampleLoaded, false},
        {"SamDel empty", kCmdSamDel, {1}, 0, false},
        {"SamDel 0", kCmdSamDel, {0}, kOutOfRange, false},
        {"ModPlay 0", kCmdModPlay, {0}, kOutOfRange, false},
        {"ModPlay empty", kCmdModPlay, {1}, kModNotLoaded, true},
        {"ModDel 25", kCmdModDel, {25}, kOutOfRange, false},
        {"BankLoadMod bank 0", kCmdBankLoadMod, {0, 1}, kOutOfRange, false},
        {"BankLoadMod not reserved", kCmdBankLoadMod, {1, 1}, kNotReserved, false},
        {"ModVol 13", kCmdModVol, {13}, kOutOfRange, true},
        {"ModVol -1", kCmdModVol, {-1}, kOutOfRange, true},
        {"ModStop", kCmdModStop, {}, 0, true},
        {"SetDMA 2", kCmdSetDMA, {2}, kOutOfRange, false},
        {"SamStop", kCmdSamStop, {}, 0, false},
        {"ConvertFreq bank 0", kCmdConvertFreq, {0, 11000, 22000}, kOutOfRange, false},
        {"ConvertFreq not reserved", kCmdConvertFreq, {1, 11000, 22000}, kNotReserved, false},
        {"SetIdle", kCmdSetIdle, {1}, kNotSupportedInDos, false},
        {"SamStatus", kCmdSamStatus, {1}, kNotSupportedInDos, false},
    };
    for (const StatusCase& c : cases) {
        // A new run for each row, or a driver installed by an earlier row would still be there and
        // spoil the check of the last column.
        restart("4.05");
        int status = 0;
        // An initializer list cannot be made from a vector at run time, so the number of arguments
        // picks the call. The default branch passes three, which is the longest row; a row with
        // four would lose its last argument.
        switch (c.ints.size()) {
            case 0: status = call(c.number, {}); break;
            case 1: status = call(c.number, {c.ints[0]}); break;
            case 2: status = call(c.number, {c.ints[0], c.ints[1]}); break;
            default: status = call(c.number, {c.ints[0], c.ints[1], c.ints[2]}); break;
        }
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(sound.have_sb_init, c.installs ? 1 : 0) << c.what;
    }
}

TEST_F(SoundCommandTest, SamVolTakesVolumes0To63) {
    load_raw(1, std::vector<uint8_t>(10, 0x90));
    EXPECT_EQ(call(kCmdSamVol, {1, 64, 10}), kOutOfRange);
    EXPECT_EQ(call(kCmdSamVol, {1, 10, -1}), kOutOfRange);
    // The second refused call had a valid left volume of 10, yet the left side still holds the 32
    // it was loaded with: both volumes are checked before either is stored.
    EXPECT_EQ(sound.sample_h[0]->left_volume, 32);
    ASSERT_EQ(call(kCmdSamVol, {1, 63, 0}), 0);
    EXPECT_EQ(sound.sample_h[0]->left_volume, 63);
    EXPECT_EQ(sound.sample_h[0]->right_volume, 0);
}

TEST_F(SoundCommandTest, ModVolSetsThePlayersVolumeTwoAboveAndAMissingModuleIsError42) {
    ASSERT_EQ(call(kCmdModVol, {12}), 0);
    EXPECT_EQ(sb_mod_volume, 14);
    ASSERT_EQ(call(kCmdModVol, {0}), 0);
    EXPECT_EQ(sb_mod_volume, 2);
    EXPECT_EQ(call(kCmdLoadMod, {dir + "none.mod", 1}), kModLoadError);
    // The file exists but is three bytes long. The answer is the range error and not the load
    // error, so the slot number is judged before the content.
    EXPECT_EQ(call(kCmdLoadMod, {file("x.mod", {1, 2, 3}), 0}), kOutOfRange);
}

TEST_F(SoundCommandTest, ModResumeWithoutAModuleDoesNothingAndNothingPlays) {
    // With no module loaded this succeeds without starting the player, and the position queries
    // below answer 0 rather than an error.
    ASSERT_EQ(call(kCmdModResume, {}), 0);
    EXPECT_EQ(sb_mod_active, 0);
    EXPECT_EQ(result(kCmdModActive, {}), 0);
    EXPECT_EQ(result(kCmdModGetPlayPattern, {}), 0);
    EXPECT_EQ(result(kCmdModGetPlayRow, {}), 0);
    EXPECT_EQ(result(kCmdModGetPlayIndex, {}), 0);
}

// ---- Sample types and loading ---------------------------------------------------------------------

TEST_F(SoundCommandTest, SampleTypeComesFromTheLastFourCharactersOfTheName) {
    // Case does not matter, and a name shorter than four characters has no type. "A.WAVE" fails
    // because its last four characters are "WAVE", without the dot; ".WAV" is just long enough.
    // VOC data is known under the ending .VOX alone.
    const std::pair<const char*, int> cases[] = {
        {"A.WAV", 1}, {"a.wav", 1}, {"X.VOX", 2}, {"x.vox", 2}, {"X.VOC", -1}, {"s.raw", 0}, {".WAV", 1},
        {"A.WAVE", -1}, {"WAV", -1}, {"ab", -1}, {"", -1}, {"c:\\snd\\B.Raw", 0}, {"noext", -1},
    };
    for (auto [name, type] : cases) EXPECT_EQ(findsamtype(name), type) << name;
}

// A VOC file holding `sound`.
std::vector<uint8_t> voc_file(const std::vector<uint8_t>& sound) {
    std::vector<uint8_t> b = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e',
                              ' ', 'F', 'i', 'l', 'e', 0x1A, 26, 0, 0x0A, 0x01, 0x29, 0x11};
    // The block length counts the rate byte and the packing byte as well as the sound: 3 bytes of
    // sound give 5. The third length byte is written as 0, so `sound` has to stay below 65534
    // bytes.
    uint32_t n = static_cast<uint32_t>(sound.size() + 2);
    b.insert(b.end(), {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 166, 0});
    b.insert(b.end(), sound.begin(), sound.end());
    // A block of type 0 ends the file.
    b.push_back(0);
    return b;
}

TEST_F(SoundCommandTest, AVocFileLoadsNamedVoxAndIsRefusedNamedVoc) {
    std::vector<uint8_t> voc = voc_file({0x81, 0x82, 0x83});
    EXPECT_EQ(call(kCmdLoadSam, {file("X.VOC", voc), 1}), kUnsupportedSample);
    ASSERT_EQ(call(kCmdLoadSam, {file("X.VOX", voc), 1}), 0);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 3);
    // The slot gets 11000, not the 11111 that the file's rate byte works out to (1,000,000 / (256
    // - 166)).
    EXPECT_EQ(sound.sample_freq[0], 11000);
    EXPECT_EQ(call(kCmdLoadSam, {dir + "missing.wav", 2}), kSampleLoadError);
    EXPECT_EQ(call(kCmdLoadSam, {file("X.VOX", voc), 0}), kOutOfRange);
    EXPECT_EQ(sound.have_sb_init, 0);  // loading needs no driver
}

TEST_F(SoundCommandTest, LoadSamFreesTheSlotsOldSampleEvenWhenTheNewOneFails) {
    load_raw(1, {1, 2, 3});
    // The .raw ending passes the type check, so the failure comes from opening the file, and by
    // then the old sample is already gone.
    EXPECT_EQ(call(kCmdLoadSam, {dir + "missing.raw", 1}), kSampleLoadError);
    EXPECT_EQ(sound.sample_h[0], nullptr);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 0);
}

TEST_F(SoundCommandTest, GetSamBaseIsTheAddressOfTheDataAProgramCanPeek) {
    load_raw(1, {0x90, 0x91});
    // The address travels as an ordinary 32-bit result. The samples behind it are stored relative
    // to silence, so Peek sees the file's byte less 128.
    int32_t base = result(kCmdGetSamBase, {1});
    EXPECT_EQ(result(kCmdPeek, {base + 1}), 0x11);  // 0x91 - 128
}

// ---- Reshaping and resampling ---------------------------------------------------------------------

// The file bytes slot n's sample holds (its data plus 128).
std::vector<uint8_t> sound_bytes(int32_t n) {
    // Slot n must hold a sample, as the handle is used unchecked. Adding 128 and keeping the low
    // byte undoes the loader's shift: file byte 1 is held as -127 and comes back as 1.
    std::vector<uint8_t> b;
    const sb_sample* s = sound.sample_h[n - 1];
    for (int32_t i = 0; i < s->length; ++i) b.push_back(static_cast<uint8_t>(s->data[i] + 128));
    return b;
}

TEST_F(SoundCommandTest, SetSamStartCutsTheFirstBytesOrEmptiesTheSample) {
    load_raw(1, {1, 2, 3, 4, 5});
    ASSERT_EQ(call(kCmdSetSamStart, {1, 2}), 0);
    EXPECT_EQ(sound_bytes(1), (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_EQ(call(kCmdSetSamStart, {1, -1}), kOutOfRange);
    EXPECT_EQ(sound_bytes(1), (std::vector<uint8_t>{3, 4, 5}));
    // The start counts from the sample as already cut, so 3 is exactly its present length and
    // nothing remains. The start of 10 further down lies past the end and has the same outcome,
    // with status 0.
    ASSERT_EQ(call(kCmdSetSamStart, {1, 3}), 0);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 0);
    load_raw(1, {1, 2, 3});
    ASSERT_EQ(call(kCmdSetSamStart, {1, 10}), 0);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 0);
    // An emptied sample keeps its data block and its slot stays loaded, unlike a slot after
    // SamDel.
    EXPECT_NE(sound.sample_h[0]->data, nullptr);
}

TEST_F(SoundCommandTest, SetSamLengthCutsToTheAbsoluteLength) {
    std::vector<uint8_t> bytes(20);
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    load_raw(1, bytes);
    // The requests that change nothing come first, so each is compared with the full 20 bytes. A
    // length beyond the end does not extend the sample.
    ASSERT_EQ(call(kCmdSetSamLength, {1, 30}), 0);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 20);
    // The absolute value of INT32_MIN does not fit in 32 bits, so this is the edge of the sign
    // handling; the sample must keep its 20 bytes.
    ASSERT_EQ(call(kCmdSetSamLength, {1, INT32_MIN}), 0);
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 20);
    ASSERT_EQ(call(kCmdSetSamLength, {1, -10}), 0);
    EXPECT_EQ(sound_bytes(1), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
}

TEST_F(SoundCommandTest, SetFreqResamplesFromTheSlotsRateAndRemembersTheNewOne) {
    std::vector<uint8_t> bytes(20);
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    load_raw(1, bytes);
    // The slot starts at 11000, so 22000 is a step of two: bytes 0, 2, 4 and so on are kept and 20
    // become 10. The next conversion starts from these 10 bytes and the remembered 22000.
    ASSERT_EQ(call(kCmdSetFreq, {1, 22000}), 0);
    EXPECT_EQ(sound_bytes(1), (std::vector<uint8_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    EXPECT_EQ(sound.sample_freq[0], 22000);
    ASSERT_EQ(call(kCmdSetFreq, {1, 50}), 0);  // counts as 100: 220 times longer
    EXPECT_EQ(result(kCmdGetSamLength, {1}), 2200);
    EXPECT_EQ(sound.sample_freq[0], 100);
}

// Reserve bank n holding `bytes`.
void bank_with(int32_t n, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(call(kCmdReserve, {n, static_cast<int32_t>(bytes.size())}), 0);
    // Reached when the reservation succeeded, as the ASSERT returns otherwise. Banks are numbered
    // from 1 and mem_bank from 0.
    std::copy(bytes.begin(), bytes.end(), mem_bank[n - 1]);
}

TEST_F(SoundCommandTest, ConvertFreqResamplesTheBytesOfABank) {
    bank_with(1, {1, 2, 3, 4});
    // Raising the rate lengthens the data here, the opposite of SetFreq: twice as many bytes are
    // needed to last as long at 22000 as at 11000.
    ASSERT_EQ(call(kCmdConvertFreq, {1, 11000, 22000}), 0);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    ASSERT_EQ(call(kCmdConvertFreq, {1, 22000, 11000}), 0);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(call(kCmdConvertFreq, {1, 0, 11000}), kOutOfRange);
    EXPECT_EQ(call(kCmdConvertFreq, {1, 11000, -5}), kOutOfRange);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{1, 2, 3, 4}));
    // 3 bytes from 3 to 10 Hz: the truncated step would make 11 bytes; the bank gets its 10.
    bank_with(2, {7, 8, 9});
    // The length is 3 * 10 / 3 = 10. Output byte i comes from input position i * 0.3 rounded down:
    // 0 to 3 read byte 0, 4 to 6 byte 1, 7 to 9 byte 2.
    ASSERT_EQ(call(kCmdConvertFreq, {2, 3, 10}), 0);
    EXPECT_EQ(bytes_of(2), (std::vector<uint8_t>{7, 7, 7, 7, 8, 8, 8, 9, 9, 9}));
    EXPECT_EQ(result(kCmdLength, {2}), 10);
}

TEST_F(SoundCommandTest, ConvertFreqOutOfMemoryIs3AndKeepsTheBank) {
    bank_with(1, {1, 2, 3, 4});
    qel_alloc_fail_after(1);
    // The bank must survive the failure, so the old block may be given up after the new one has
    // been obtained and not before.
    EXPECT_EQ(call(kCmdConvertFreq, {1, 11000, 22000}), kOutOfMemory);
    qel_alloc_fail_after(0);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// ---- Playing -------------------------------------------------------------------------------------

TEST_F(SoundCommandTest, SamPlayingCountsPlaysUntilTheyEnd) {
    load_raw(1, std::vector<uint8_t>(10, 0x90));
    ASSERT_EQ(call(kCmdSamPlay, {1}), 0);
    ASSERT_EQ(call(kCmdSamPlay, {1}), 0);
    // Two plays of one slot count as two, since the count is of plays and not of slots.
    EXPECT_EQ(result(kCmdSamPlaying, {}), 2);
    // Three blocks of 24 samples at 91 microseconds each. The 10 bytes fit in one block, so both
    // plays are over well before that.
    advance_us(3 * 24 * 91);
    EXPECT_EQ(result(kCmdSamPlaying, {}), 0);
}

TEST_F(SoundCommandTest, SeventeenthSamPlayDropsTheOldestAndSamPlayingStaysRight) {
    load_raw(1, std::vector<uint8_t>(5000, 0x90));
    // No time passes between the calls and 5000 bytes last about 450 ms, so none of the plays can
    // end by itself; the drop from 17 to 16 comes from the limit of the mix.
    for (int i = 0; i < 17; ++i) ASSERT_EQ(call(kCmdSamPlay, {1}), 0);
    EXPECT_EQ(sb_numInMix, 16);
    EXPECT_EQ(result(kCmdSamPlaying, {}), 16);
}

TEST_F(SoundCommandTest, SamStopStopsEveryPlayingSample) {
    load_raw(1, std::vector<uint8_t>(5000, 0x90));
    call(kCmdSamPlay, {1});
    // Puts the slot in the queue as well as in the mix, so both lists have something to clear.
    call(kCmdSamQueue, {1});
    ASSERT_EQ(call(kCmdSamStop, {}), 0);
    EXPECT_EQ(sb_numInMix, 0);
    EXPECT_EQ(sb_numInQueue, 0);
    EXPECT_EQ(result(kCmdSamPlaying, {}), 0);
    EXPECT_EQ(sound.have_sb_init, 1);
}

TEST_F(SoundCommandTest, ChangingOrFreeingAPlayingSampleStopsItFirst) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain pointer. The fixture is passed in
        // because load_raw is a member, whereas call() can be used without it.
        void (*change)(SoundCommandTest* t);
    };
    const Case cases[] = {
        {"LoadSam", [](SoundCommandTest* t) { t->load_raw(1, {1, 2, 3}); }},
        {"SamDel", [](SoundCommandTest*) { EXPECT_EQ(call(kCmdSamDel, {1}), 0); }},
        {"SetFreq", [](SoundCommandTest*) { EXPECT_EQ(call(kCmdSetFreq, {1, 5000}), 0); }},
        {"SetSamStart", [](SoundCommandTest*) { EXPECT_EQ(call(kCmdSetSamStart, {1, 100}), 0); }},
        {"SetSamLength", [](SoundCommandTest*) { EXPECT_EQ(call(kCmdSetSamLength, {1, 100}), 0); }},
    };
    for (const Case& c : cases) {
        restart("4.05");
        load_raw(1, std::vector<uint8_t>(5000, 0x90));
        ASSERT_EQ(call(kCmdSamPlay, {1}), 0);
        // The slot is now both playing and waiting, and the change has to remove it from both
        // lists.
        ASSERT_EQ(call(kCmdSamQueue, {1}), 0);
        c.change(this);
        EXPECT_EQ(sb_numInMix, 0) << c.what;
        EXPECT_EQ(sb_numInQueue, 0) << c.what;
        EXPECT_EQ(result(kCmdSamPlaying, {}), 0) << c.what;
        advance_us(5 * 24 * 91);  // the handler runs on with nothing gone under it
    }
}

TEST_F(SoundCommandTest, RunEndsWithSamplesPlayingAndLeavesNothing) {
    load_raw(1, std::vector<uint8_t>(5000, 0x90));
    load_raw(2, std::vector<uint8_t>(5000, 0x70));
    call(kCmdSamPlay, {1});
    call(kCmdSamQueue, {2});
    // Slot 1 is in the mix and the queue at once, so ending the run has to drop two references to
    // the same sample before freeing it.
    call(kCmdSamQueue, {1});
    advance_us(2 * 24 * 91);
    finish();
    EXPECT_EQ(sound.have_sb_init, 0);
    EXPECT_FALSE(soundblaster_state().playing);
    // TearDown calls finish() again, so it needs a new run to end.
    start("4.05");
}

}  // namespace
