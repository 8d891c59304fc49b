// The lock-free ring between the program's thread, which fills it with
// blocks of output frames as the virtual sound card plays them, and the
// host's audio thread, which drains it. The producer never waits: when the
// ring is full it drops the oldest block and counts it. The consumer takes a
// block by copying it and then claiming it; a claim that fails (the producer
// dropped that block meanwhile) throws the copy away and tries again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class AudioRing {
public:
    // A ring of `blocks` blocks of `block_words` 32-bit words each.
    AudioRing(size_t blocks, size_t block_words)
        : blocks_(blocks), words_(block_words), data_(new std::atomic<uint32_t>[blocks * block_words]) {
        for (size_t i = 0; i < blocks * block_words; ++i) data_[i].store(0, std::memory_order_relaxed);
    }

    size_t block_words() const { return words_; }
    size_t capacity() const { return blocks_; }

    // Producer: append one block of block_words() words; never blocks. When
    // the ring is full the oldest block is dropped first (false then).
    bool push(const uint32_t* block) {
        uint64_t w = write_.load(std::memory_order_relaxed);
        bool kept_all = true;
        for (;;) {
            uint64_t r = read_.load(std::memory_order_acquire);
            if (w - r < blocks_) break;
            if (read_.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel)) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                kept_all = false;
                break;
            }
        }
        std::atomic<uint32_t>* slot = &data_[(w % blocks_) * words_];
        for (size_t i = 0; i < words_; ++i) slot[i].store(block[i], std::memory_order_relaxed);
        write_.store(w + 1, std::memory_order_release);
        return kept_all;
    }

    // Consumer: take the oldest block into `out`; false when the ring is empty.
    bool pop(uint32_t* out) {
        for (;;) {
            uint64_t r = read_.load(std::memory_order_acquire);
            uint64_t w = write_.load(std::memory_order_acquire);
            if (r == w) return false;
            const std::atomic<uint32_t>* slot = &data_[(r % blocks_) * words_];
            for (size_t i = 0; i < words_; ++i) out[i] = slot[i].load(std::memory_order_relaxed);
            if (read_.compare_exchange_strong(r, r + 1, std::memory_order_acq_rel)) return true;
        }
    }

    // Blocks waiting to be drained.
    size_t queued() const {
        uint64_t r = read_.load(std::memory_order_acquire);  // first: the read index never passes the write index
        uint64_t w = write_.load(std::memory_order_acquire);
        return static_cast<size_t>(w - r);
    }

    // Blocks dropped because the ring was full.
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    const size_t blocks_, words_;
    std::unique_ptr<std::atomic<uint32_t>[]> data_;
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> dropped_{0};
};
