// Fixtures for the MOD loader's and player's tests: small module images
// written byte by byte in the file's layout, and the player driven block by
// block at a chosen output rate without a sound card, its sums read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/arena.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"

namespace modtest {

// A cell as the file holds it.
struct Cell {
    int instrument = 0;
    int period = 0;
    int effect = 0;
    int param = 0;
};

// An instrument header as the file holds it (word counts), with its sample
// bytes; `words` of -1 takes the length from the bytes.
struct Inst {
    std::vector<uint8_t> data;
    int finetune = 0;
    int volume = 64;
    int loop_start_words = 0;
    int loop_words = 1;
    int words = -1;
    std::string name;
    Inst() = default;
    explicit Inst(std::vector<uint8_t> bytes, int fine = 0, int vol = 64, int loop_start = 0, int loop = 1)
        : data(std::move(bytes)), finetune(fine), volume(vol), loop_start_words(loop_start), loop_words(loop) {}
};

// A module image being written: its tag decides the channels and whether
// there are 31 instruments; the order table's entries beyond the song
// length are given separately.
struct Image {
    std::string tag = "M.K.";
    int channels = 4;
    int instruments = 31;
    std::string title = "test";
    std::vector<Inst> inst;
    std::vector<int> order = {0};
    int song_length = -1;  // -1: the order's size
    std::vector<int> beyond;
    // pattern -> row -> channel
    std::vector<std::vector<std::vector<Cell>>> patterns;

    // A new empty pattern; its number.
    int pattern() {
        patterns.emplace_back(kModRows, std::vector<Cell>(static_cast<size_t>(channels)));
        return static_cast<int>(patterns.size()) - 1;
    }
    Cell& at(int p, int row, int ch) {
        return patterns[static_cast<size_t>(p)][static_cast<size_t>(row)][static_cast<size_t>(ch)];
    }
    // The file's bytes.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](int v) { out.push_back(static_cast<uint8_t>(v)); };
        auto word = [&](int v) {
            put((v >> 8) & 0xFF);
            put(v & 0xFF);
        };
        for (int i = 0; i < 20; ++i) put(i < int(title.size()) ? title[static_cast<size_t>(i)] : 0);
        for (int i = 0; i < instruments; ++i) {
            Inst in = i < int(inst.size()) ? inst[static_cast<size_t>(i)] : Inst{};
            for (int k = 0; k < 22; ++k) put(k < int(in.name.size()) ? in.name[static_cast<size_t>(k)] : 0);
            word(in.words >= 0 ? in.words : int(in.data.size() / 2));
            put(in.finetune);
            put(in.volume);
            word(in.loop_start_words);
            word(in.loop_words);
        }
        put(song_length >= 0 ? song_length : int(order.size()));
        put(127);
        std::array<int, 128> table{};
        size_t k = 0;
        for (int o : order) table[k++] = o;
        for (int o : beyond) table[k++] = o;
        int highest = 0;
        for (int o : table) {
            put(o);
            highest = o > highest ? o : highest;
        }
        if (instruments == 31)
            for (char c : tag.substr(0, 4)) put(c);
        for (int p = 0; p <= highest; ++p)
            for (int r = 0; r < kModRows; ++r)
                for (int c = 0; c < channels; ++c) {
                    Cell cell = p < int(patterns.size()) ? patterns[size_t(p)][size_t(r)][size_t(c)] : Cell{};
                    put((cell.instrument & 0xF0) | ((cell.period >> 8) & 0x0F));
                    put(cell.period & 0xFF);
                    put(((cell.instrument & 0x0F) << 4) | (cell.effect & 0x0F));
                    put(cell.param);
                }
        for (int i = 0; i < instruments && i < int(inst.size()); ++i)
            out.insert(out.end(), inst[size_t(i)].data.begin(), inst[size_t(i)].data.end());
        return out;
    }
    // Load the image through the memory loader.
    sb_mod_file* load() const {
        std::vector<uint8_t> b = bytes();
        return sb_load_mod_mem(b.data(), static_cast<int32_t>(b.size()));
    }
};

// n bytes of one value.
inline std::vector<uint8_t> fill(size_t n, int value) { return std::vector<uint8_t>(n, static_cast<uint8_t>(value)); }

// The player at a rate, with the mixing buffer; every test's module is
// freed and the player stopped at its end.
struct PlayerFixture : testing::Test {
    std::vector<sb_mod_file*> loaded;
    int old_rate = 0;
    int64_t mixed = 0;  // frames mixed since the last play

    void SetUp() override {
        old_rate = sb_sample_frequency;
        ASSERT_EQ(sb_digi_initialize(), 0);
        rate(11000);
    }
    void TearDown() override {
        sb_mod_pause();
        currentMod = nullptr;
        for (sb_mod_file* m : loaded) sb_free_mod_file(m);
        sb_digi_free_buffer();
        sb_sample_frequency = old_rate;
    }
    // Set the output rate and reset the player as an installation does.
    static void rate(int hz) {
        sb_sample_frequency = hz;
        sb_mod_initialize_player();
    }
    // Load an image (freed at the end of the test) and start playing it.
    sb_mod_file* play(const Image& image) {
        sb_mod_file* m = image.load();
        EXPECT_NE(m, nullptr) << sb_mod_error;
        if (!m) return nullptr;
        loaded.push_back(m);
        sb_mod_play(m);
        mixed = 0;
        return m;
    }
    // One mono block while the player is active: the 24 sums over silence
    // (128) as the handler makes them.
    std::vector<int> mono_block() {
        for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
        if (sb_mod_active) sb_mod_parse_file_mono();
        mixed += kBlockFrames;
        return std::vector<int>(sb_mixing_buffer, sb_mixing_buffer + 24);
    }
    // One stereo block: the left and right sums.
    std::pair<std::vector<int>, std::vector<int>> stereo_block() {
        for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
        if (sb_mod_active) sb_mod_parse_file();
        mixed += kBlockFrames;
        return {std::vector<int>(sb_left_buffer, sb_left_buffer + 24),
                std::vector<int>(sb_right_buffer, sb_right_buffer + 24)};
    }
    // The mono frames of n blocks.
    std::vector<int> mono_frames(int blocks) {
        std::vector<int> out;
        for (int b = 0; b < blocks; ++b) {
            std::vector<int> v = mono_block();
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    // Mix blocks until the tick that starts at `frame` has begun (a tick's
    // end is handled in the block that holds its last frame).
    void advance_to(int64_t frame) {
        if (mixed == 0) mono_block();
        while (mixed < frame) mono_block();
    }
};

}  // namespace modtest
