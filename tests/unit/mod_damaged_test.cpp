// Damaged modules: the generated modules cut short at every part of their
// layout and with bytes overwritten at random, images whose header fields
// are as hostile as the format allows, and the seeds of the MOD fuzz
// target. Each is loaded from memory and from a file, checked and played;
// whatever its bytes, the two loaders agree, the record holds only values
// the player relies on, playing stays inside the module, and nothing is
// left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/mod_image_check.h"
#include "tests/unit/mod_fixture.h"

namespace {

using modtest::Cell;
using modtest::fill;
using modtest::Image;
using modtest::Inst;

constexpr int kRate = 5000;    // the lowest output rate: the most ticks a block
constexpr int kBlocks = 1500;  // about seven seconds of play

// The bytes of a file ("" when it cannot be read).
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(uint8_t(ch));
    std::fclose(f);
    return out;
}

struct ModDamagedTest : testing::Test {
    std::string path = testing::TempDir() + "damaged_" + std::to_string(getpid()) + ".mod";
    int old_rate = sb_sample_frequency;

    void TearDown() override {
        std::remove(path.c_str());
        sb_digi_free_buffer();
        sb_sample_frequency = old_rate;
    }
    // The first broken rule for these bytes, or "".
    std::string fault(const std::vector<uint8_t>& bytes) {
        return modcheck::image_fault(bytes.data(), bytes.size(), path, kRate, kBlocks);
    }
};

const char* const kGenerated[] = {"rows4.mod", "sequence_a4.mod", "sequence_b8.mod",
                                  "effects4.mod", "song8.mod", "old15.mod"};

// The offsets where a module's parts begin and end: the title, the 15th and
// 31st instrument headers, the order table, the tag, the patterns, the
// samples, and the last byte.
std::vector<size_t> cut_points(const std::vector<uint8_t>& b) {
    bool tagged = b.size() >= 1084 && (std::string(b.begin() + 1080, b.begin() + 1084) == "M.K." ||
                                       std::string(b.begin() + 1080, b.begin() + 1084) == "8CHN");
    int channels = tagged && b[1083] == 'N' ? 8 : 4;
    size_t order = tagged ? 952 : 472;
    int highest = 0;
    for (size_t k = 0; k < 128 && order + k < b.size(); ++k) highest = std::max(highest, int(b[order + k]));
    size_t patterns = order + 128 + (tagged ? 4 : 0);
    size_t samples = patterns + size_t(highest + 1) * size_t(channels) * 256;
    std::vector<size_t> cuts = {0,          1,          19,           20,         470,         471,
                                950,        951,        order,        order + 1,  order + 64,  1079,
                                1080,       1082,       patterns - 1, patterns,   patterns + 3, patterns + 1023,
                                samples - 1, samples,    samples + 100, b.size() - 1};
    std::vector<size_t> out;
    for (size_t c : cuts)
        if (c < b.size()) out.push_back(c);
    return out;
}

TEST_F(ModDamagedTest, GeneratedModulesCutShortAnywhereLoadAsZerosOrFailCleanly) {
    for (const char* name : kGenerated) {
        std::vector<uint8_t> whole = read_file(std::string(QEL_MOD_DIR) + "/" + name);
        ASSERT_FALSE(whole.empty()) << name;
        EXPECT_EQ(fault(whole), "") << name << " whole";
        for (size_t cut : cut_points(whole)) {
            std::vector<uint8_t> b(whole.begin(), whole.begin() + long(cut));
            EXPECT_EQ(fault(b), "") << name << " cut at " << cut;
        }
    }
}

TEST_F(ModDamagedTest, GeneratedModulesWithBytesOverwrittenAtRandom) {
    std::mt19937 rng(1903);
    for (const char* name : kGenerated) {
        std::vector<uint8_t> whole = read_file(std::string(QEL_MOD_DIR) + "/" + name);
        ASSERT_FALSE(whole.empty()) << name;
        for (int variant = 0; variant < 24; ++variant) {
            std::vector<uint8_t> b = whole;
            // Half the variants damage only the header, where every byte counts.
            size_t span = variant % 2 ? b.size() : std::min<size_t>(b.size(), 1084);
            int bytes = 1 + int(rng() % 12);
            for (int k = 0; k < bytes; ++k) b[rng() % span] = uint8_t(rng());
            EXPECT_EQ(fault(b), "") << name << " variant " << variant;
        }
    }
}

// A 4-channel image with one instrument and a pattern of notes.
Image small_image() {
    Image im;
    int p = im.pattern();
    for (int r = 0; r < 64; r += 2) im.at(p, r, r % 4) = Cell{1, 428, 0, 0};
    im.inst = {Inst{fill(200, 0x40), 0, 64, 0, 50}};
    return im;
}

// Every effect with the parameters at their extremes, on notes at both ends
// of the period table with the finetunes at both ends, in every channel.
Image extreme_effects(const std::string& tag, int channels) {
    Image im;
    im.tag = tag;
    im.channels = channels;
    int p = im.pattern();
    const int params[] = {0x00, 0xFF, 0x0F, 0xF0, 0x01, 0x10};
    const int periods[] = {113, 856, 0, 4095};
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < channels; ++c) {
            int effect = (r + c) % 16;
            int param = params[(r / 16 + c) % 6];
            if (effect == 0xE) param = (r % 16) << 4 | (c % 2 ? 0xF : 0x0);
            // Position jumps and breaks would end the song at once; keep them rare.
            if ((effect == 0xB || effect == 0xD) && r < 60) effect = 0x1;
            im.at(p, r, c) = Cell{1 + (r + c) % 3, periods[(r + 2 * c) % 4], effect, param};
        }
    im.inst = {Inst{fill(300, 0x7F), 7, 64, 0, 150}, Inst{fill(2, 0x80), -8 & 15, 64}, Inst{fill(64, 0x81), 0, 64}};
    return im;
}

struct HostileCase {
    const char* what;
    Image (*make)();
};

TEST_F(ModDamagedTest, HeaderFieldsAsHostileAsTheFormatAllows) {
    const HostileCase cases[] = {
        {"every sample 65,535 words long in a short image",
         [] {
             Image im = small_image();
             im.inst.resize(31);
             for (Inst& in : im.inst) in.words = 0xFFFF;
             return im;
         }},
        {"loops starting and running far past their samples",
         [] {
             Image im = small_image();
             im.inst = {Inst{fill(100, 9), 0, 64, 0xFFFF, 0xFFFF}, Inst{fill(100, 9), 0, 64, 40, 0xFFFF},
                        Inst{fill(100, 9), 0, 64, 0xFFFF, 10}};
             im.at(0, 1, 1) = Cell{2, 428, 0, 0};
             im.at(0, 1, 2) = Cell{3, 428, 0, 0};
             return im;
         }},
        {"finetune and volume bytes of 255",
         [] {
             Image im = small_image();
             im.inst[0].finetune = 0xFF;
             im.inst[0].volume = 0xFF;
             return im;
         }},
        {"an order table naming pattern 127 at every entry of a 128-entry song",
         [] {
             Image im = small_image();
             im.order.assign(128, 127);
             return im;
         }},
        {"cells naming instrument 255 and period 4095",
         [] {
             Image im = small_image();
             for (int r = 0; r < 64; ++r)
                 for (int c = 0; c < 4; ++c) im.at(0, r, c) = Cell{255, 0xFFF, r % 16, 0xFF};
             return im;
         }},
        {"a 15-instrument image naming instruments 16 to 31",
         [] {
             Image im = small_image();
             im.instruments = 15;
             im.inst.resize(15, Inst{fill(10, 1)});
             for (int r = 0; r < 64; ++r) im.at(0, r, r % 4) = Cell{16 + r % 16, 214, 0xC, 0x40};
             return im;
         }},
        {"every effect at its extremes, 4 channels", [] { return extreme_effects("M.K.", 4); }},
        {"every effect at its extremes, 6 channels", [] { return extreme_effects("6CHN", 6); }},
        {"every effect at its extremes, 8 channels", [] { return extreme_effects("8CHN", 8); }},
        {"samples of length 0 and 2 played with offsets and loops",
         [] {
             Image im;
             int p = im.pattern();
             for (int r = 0; r < 64; ++r) im.at(p, r, r % 4) = Cell{1 + r % 2, 856, r % 2 ? 0x9 : 0xE, 0x90 | (r % 3)};
             im.inst = {Inst{{}, 0, 64, 0, 1}, Inst{fill(2, 0x70), 0, 64, 0, 1}};
             return im;
         }},
    };
    for (const HostileCase& c : cases) {
        Image im = c.make();
        EXPECT_EQ(fault(im.bytes()), "") << c.what;
    }
}

TEST_F(ModDamagedTest, TheFuzzTargetsSeedsLoadOrFailCleanly) {
    DIR* d = opendir(QEL_MOD_SEEDS);
    ASSERT_NE(d, nullptr) << QEL_MOD_SEEDS;
    int seeds = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::vector<uint8_t> b = read_file(std::string(QEL_MOD_SEEDS) + "/" + e->d_name);
        EXPECT_EQ(fault(b), "") << e->d_name;
        seeds += 1;
    }
    closedir(d);
    EXPECT_GT(seeds, 0);
}

}  // namespace
