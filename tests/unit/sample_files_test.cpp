// Raw, WAV and VOC sample files as the loader reads them, and damaged
// ones: each failure has its message, leaves nothing allocated and no file
// open; a file cut short at any byte fails cleanly or loads what it holds.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/sound/sb_digi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as both file formats store their numbers; bits above 15 are dropped. put32
// builds on it, so 300 becomes 2C 01 00 00.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Appends the characters without the terminating zero, since chunk names are bare text.
void put(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }
void put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A WAV: RIFF, WAVE, a format chunk of `fmt_size` bytes (PCM fields first),
// the chunks given, then "data" with `data` (its length field the data's
// length unless `data_len` gives another).
Bytes wav(const Bytes& data, uint32_t fmt_size = 16, uint16_t channels = 1, uint16_t bits = 8,
          const Bytes& before_data = {}, int64_t data_len = -1) {
    Bytes b;
    put(b, "RIFF");
    // The RIFF length stays zero. Files built this way load, so these tests do not rely on that
    // field.
    put32(b, 0);
    put(b, "WAVEfmt ");
    put32(b, fmt_size);
    Bytes fmt;
    put16(fmt, 1);
    put16(fmt, channels);
    put32(fmt, 22050);
    put32(fmt, 22050u * channels * bits / 8);
    put16(fmt, static_cast<uint16_t>(channels * bits / 8));
    put16(fmt, bits);
    // Cuts or zero-pads the chunk to the length asked for, at most 240 bytes, while the length
    // field above keeps the requested value. A size of 4 leaves just the format tag and channel
    // count.
    fmt.resize(fmt_size < 240 ? fmt_size : 240, 0);
    put(b, fmt);
    put(b, before_data);
    put(b, "data");
    // The parameter is 64 bits wide so that FFFFFFFFh can be asked for as a real length and not be
    // mistaken for the -1 default.
    put32(b, data_len < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(data_len));
    put(b, data);
    return b;
}

// A VOC file header of a version (with its check unless `check` is given),
// blocks starting right after it.
Bytes voc_header(uint16_t version = 0x010A, int check = -1) {
    Bytes b;
    put(b, "Creative Voice File");
    b.push_back(0x1A);
    // Offset of the first block, which is the header's own size: 19 for the name, 1 for the 1Ah,
    // and three 16-bit fields.
    put16(b, 26);
    put16(b, version);
    // The check and the version add up to 1233h, so version 010Ah gets 1129h. A caller changing
    // just the version still gets a matching check, and the file is then refused for its version
    // alone.
    put16(b, check < 0 ? static_cast<uint16_t>(0x1233 - version) : static_cast<uint16_t>(check));
    return b;
}

// One VOC block: type, 24-bit length, body.
Bytes voc_block(uint8_t type, const Bytes& body, int64_t length = -1) {
    Bytes b{type};
    // A given length overrides the body's real size, to build a block that claims more than the
    // file holds.
    uint32_t n = length < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(length);
    b.push_back(static_cast<uint8_t>(n));
    b.push_back(static_cast<uint8_t>(n >> 8));
    b.push_back(static_cast<uint8_t>(n >> 16));
    put(b, body);
    return b;
}

// A sound-data block: time constant, pack byte, sound.
Bytes voc_sound(const Bytes& sound, uint8_t pack = 0) {
    // These two bytes count towards the block's length: six bytes of sound make a block of 8.
    Bytes body{166, pack};
    put(body, sound);
    return voc_block(1, body);
}

// The count includes "." and ".." and the descriptor opendir itself holds, so it is meaningful
// just as a difference between two calls.
int open_descriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// Arena use and open descriptors are recorded before each test and compared after it, so every
// test here is also a leak check, including those that expect the load to fail.
struct SampleFileTest : testing::Test {
    std::string dir;
    size_t arena_before = 0;
    int fds_before = 0;
    std::vector<sb_sample*> loaded;

    void SetUp() override {
        // The machine is reset before the baseline is taken, so what the reset itself allocates is
        // not counted against the test.
        vpc_reset(vpc_test_config());
        dir = testing::TempDir() + "samples_" + std::to_string(getpid()) + "/";
        // The result is ignored because tests in one process share the directory, and it already
        // exists from the second one on.
        mkdir(dir.c_str(), 0700);
        arena_before = arena_used_bytes();
        fds_before = open_descriptors();
    }
    void TearDown() override {
        // The samples are freed before the comparison, so anything still allocated was left by the
        // loader or by sb_free_sample.
        for (sb_sample* s : loaded) sb_free_sample(s);
        EXPECT_EQ(arena_used_bytes(), arena_before) << "sample memory left behind";
        EXPECT_EQ(open_descriptors(), fds_before) << "a file left open";
    }
    std::string write(const char* name, const Bytes& bytes) {
        std::string path = dir + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // An empty vector's data() may be null, so the write is skipped; the file is still
        // created, with no bytes.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // Load a file of bytes as a type; the sample (kept for freeing) or null.
    sb_sample* load(const Bytes& bytes, int type) {
        // The path is a temporary, alive until the call returns. The same file name is overwritten
        // by each load.
        sb_sample* s = sb_load_sample(write("s.bin", bytes).c_str(), type);
        if (s) loaded.push_back(s);
        return s;
    }
    // The file bytes a sample holds (its signed data plus 128).
    static Bytes sound_of(const sb_sample* s) {
        Bytes b;
        // Undoes the loader's change of sign: -128 becomes 0, 0 becomes 80h and 127 becomes FFh.
        for (int32_t i = 0; i < s->length; ++i) b.push_back(static_cast<uint8_t>(s->data[i] + 128));
        return b;
    }
};

// Starts with the midpoint and both extremes, which must load as 0, 127 and -128.
const Bytes kSound = {0x80, 0xFF, 0x00, 0x90, 0x70, 0x81};

TEST_F(SampleFileTest, RawFileIsTheWholeSoundLessSilence) {
    sb_sample* s = load(kSound, kSampleRaw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 6);
    EXPECT_EQ(s->data[0], 0);
    EXPECT_EQ(s->data[1], 127);
    EXPECT_EQ(s->data[2], -128);
    EXPECT_EQ(s->left_volume, 32);
    EXPECT_EQ(s->right_volume, 32);
    EXPECT_EQ(s->callback, nullptr);
    // A raw file has no header to be missing, so an empty one is a valid sample of length 0, not a
    // failure.
    sb_sample* empty = load({}, kSampleRaw);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
}

TEST_F(SampleFileTest, WavDataChunkIsTakenAsEightBitMonoWhateverTheFormatSays) {
    // The format changes but the data does not: six bytes marked as 16-bit stereo still load as
    // six samples.
    for (auto [channels, bits] : {std::pair{1, 8}, {2, 8}, {1, 16}, {2, 16}}) {
        sb_sample* s = load(wav(kSound, 16, static_cast<uint16_t>(channels), static_cast<uint16_t>(bits)), kSampleWav);
        ASSERT_NE(s, nullptr) << channels << " " << bits;
        EXPECT_EQ(sound_of(s), kSound);
    }
}

TEST_F(SampleFileTest, WavFactChunksAreSkippedAndOtherChunksRefused) {
    Bytes fact;
    put(fact, "fact");
    put32(fact, 4);
    put32(fact, 6);
    sb_sample* s = load(wav(kSound, 16, 1, 8, fact), kSampleWav);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound_of(s), kSound);
    Bytes list;
    put(list, "LIST");
    put32(list, 4);
    put(list, "INFO");
    // The skipping is specific to "fact": an otherwise well-formed LIST chunk before the data
    // stops the load.
    EXPECT_EQ(load(wav(kSound, 16, 1, 8, list), kSampleWav), nullptr);
    EXPECT_STREQ(sb_digi_error, "Not a supported .WAV file!");
}

TEST_F(SampleFileTest, WavFormatChunkIsReadTo240BytesAndTheScanGoesOnFromThere) {
    // A 300-byte format chunk whose bytes from 240 on hold a data chunk.
    Bytes b;
    put(b, "RIFF");
    put32(b, 0);
    put(b, "WAVEfmt ");
    // The length claims 300 bytes, but the data chunk begins after 240. A scan that trusted the
    // length would step 60 bytes further and run past the end of this file.
    put32(b, 300);
    Bytes fmt(240, 0);
    put(b, fmt);
    put(b, "data");
    put32(b, 3);
    put(b, Bytes{0x81, 0x82, 0x83});
    sb_sample* s = load(b, kSampleWav);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound_of(s), (Bytes{0x81, 0x82, 0x83}));
}

// One damaged file, the type it is loaded as and the exact text expected in sb_digi_error; `what`
// names the case when a check fails.
struct DamagedCase {
    const char* what;
    Bytes file;
    int type;
    const char* message;
};

TEST_F(SampleFileTest, DamagedFilesFailWithTheirMessagesLeavingNothing) {
    Bytes not_wave = wav(kSound);
    // Offset 8 is just past "RIFF" and its length, where the form name stands.
    std::memcpy(not_wave.data() + 8, "WAVX", 4);
    Bytes riff_only;
    put(riff_only, "RIFF");
    const DamagedCase cases[] = {
        {"WAV not WAVE", not_wave, kSampleWav, "Not a valid .WAV file!"},
        {"WAV format chunk below 8 bytes", wav(kSound, 4), kSampleWav, "Not a valid .WAV file!"},
        {"WAV cut in its header", riff_only, kSampleWav, "Error reading file!"},
        {"WAV data longer than the file", wav(kSound, 16, 1, 8, {}, 1000), kSampleWav, "Error reading file!"},
        {"WAV data of 4 GiB", wav(kSound, 16, 1, 8, {}, 0xFFFFFFFFll), kSampleWav, "Error reading file!"},
        {"VOC with another name", [] {
             Bytes b = voc_header();
             b[0] = 'c';
             return b;
         }(), kSampleVoc, "Not a valid .VOC file!"},
        {"VOC without 1Ah", [] {
             Bytes b = voc_header();
             // Index 19 is the 1Ah that follows the 19-character name.
             b[19] = 0;
             return b;
         }(), kSampleVoc, "Not a valid .VOC file!"},
        {"VOC too new", voc_header(0x0114), kSampleVoc, "Unsupported .VOC file version!"},
        {"VOC check wrong", voc_header(0x010A, 0x1234), kSampleVoc, "Not a valid .VOC file!"},
        {"VOC sound block of 1 byte", [] {
             Bytes b = voc_header();
             // A sound block needs a time constant and a pack byte before its sound; one byte, or
             // none in the next case, cannot hold them.
             put(b, voc_block(1, {166}));
             return b;
         }(), kSampleVoc, "Not a valid .VOC file!"},
        {"VOC sound block of 0 bytes", [] {
             Bytes b = voc_header();
             put(b, voc_block(1, {}));
             return b;
         }(), kSampleVoc, "Not a valid .VOC file!"},
        {"VOC packed sound", [] {
             Bytes b = voc_header();
             put(b, voc_sound(kSound, 1));
             return b;
         }(), kSampleVoc, "Can't handle packed .VOCs!"},
        {"VOC block longer than the file", [] {
             Bytes b = voc_header();
             // The largest length 24 bits can state, over a body of six bytes.
             put(b, voc_block(2, kSound, 0xFFFFFF));
             return b;
         }(), kSampleVoc, "Error reading file!"},
        {"type 3", kSound, 3, "Invalid file format!"},
    };
    for (const DamagedCase& c : cases) {
        // Cleared first, so the message of the previous case cannot pass for this one's.
        sb_digi_error[0] = 0;
        EXPECT_EQ(load(c.file, c.type), nullptr) << c.what;
        EXPECT_STREQ(sb_digi_error, c.message) << c.what;
    }
    // Calls the loader directly, since load() would create the file.
    EXPECT_EQ(sb_load_sample((dir + "missing.wav").c_str(), kSampleWav), nullptr);
    EXPECT_STREQ(sb_digi_error, "File not found!");
}

TEST_F(SampleFileTest, VocSoundBlocksReplaceContinuationsAppendOthersAreSkipped) {
    Bytes b = voc_header();
    put(b, voc_sound({0x10, 0x11}));           // replaced by the next sound block
    put(b, voc_block(5, {'h', 'i', 0}));         // text: skipped
    put(b, voc_sound({0x81, 0x82}));
    put(b, voc_block(2, {0x83, 0x84, 0x85}));    // appended
    put(b, voc_block(0, {}));
    put(b, voc_sound({0x99}));                   // after the end block: not read
    // The sound that was replaced is gone from the result, and the check in TearDown shows its
    // memory was released too.
    sb_sample* s = load(b, kSampleVoc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound_of(s), (Bytes{0x81, 0x82, 0x83, 0x84, 0x85}));
}

TEST_F(SampleFileTest, VocEndOfFileEndsTheBlocksAsAnEndBlockDoes) {
    Bytes b = voc_header();
    put(b, voc_sound(kSound));
    sb_sample* s = load(b, kSampleVoc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sound_of(s), kSound);
}

TEST_F(SampleFileTest, FileCutShortAtAnyByteFailsCleanlyOrLoadsWhatItHolds) {
    Bytes fact;
    put(fact, "fact");
    put32(fact, 4);
    put32(fact, 6);
    Bytes good_voc = voc_header();
    put(good_voc, voc_sound(kSound));
    put(good_voc, voc_block(2, kSound));
    put(good_voc, voc_block(0, {}));
    for (auto [file, type] : {std::pair{wav(kSound, 16, 1, 8, fact), int(kSampleWav)}, {good_voc, int(kSampleVoc)}}) {
        // Covers every shorter length, from an empty file to one byte short of the whole.
        for (size_t n = 0; n < file.size(); ++n) {
            Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
            sb_sample* s = load(cut, type);
            if (s) {
                // Null is accepted as well, since most cuts may rightly fail. A VOC cut at 38
                // bytes (26 of header, 12 of first block) ends cleanly between blocks and loads
                // six samples. What failed loads leave behind is checked in TearDown.
                EXPECT_LE(static_cast<size_t>(s->length), n) << type << " cut at " << n;
            }
        }
    }
}

}  // namespace
