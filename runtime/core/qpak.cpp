// The "Qpak" coder: the splay-tree prefix code, the bit writer that gathers
// codes into a growing output block and the bounded bit reader that decodes
// them. The decoder stops at the end of its input: a stream cut short is
// reported as damaged, never read past.
#include "runtime/core/qpak.h"

#include <cstring>
#include <memory>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"

namespace {

constexpr char kMagic[4] = {'Q', 'p', 'a', 'k'};
constexpr size_t kBufferSize = 16384;
// The largest bank length; one spare byte always follows the bytes.
constexpr size_t kMaxOutput = static_cast<size_t>(INT32_MAX) - 1;

// A growing counted block: bytes are gathered in a 16384-byte buffer and
// appended to the block whenever it fills and at the end.
struct OutputBlock {
    uint8_t* block = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    uint8_t buffer[kBufferSize];
    size_t buffered = 0;
    bool out_of_memory = false;

    ~OutputBlock() { qfree(block); }

    // Append n bytes to the block, growing it geometrically.
    void append(const uint8_t* bytes, size_t n) {
        if (out_of_memory || n == 0) return;
        if (length + n > kMaxOutput) {
            out_of_memory = true;
            return;
        }
        if (length + n + 1 > capacity) {
            size_t want = capacity < kBufferSize ? kBufferSize : capacity;
            while (want < length + n + 1) want *= 2;
            if (want > kMaxOutput + 1) want = kMaxOutput + 1;
            void* grown = block ? qel_realloc(block, want) : qmalloc(want);
            if (!grown) {
                out_of_memory = true;
                return;
            }
            block = static_cast<uint8_t*>(grown);
            capacity = want;
        }
        std::memcpy(block + length, bytes, n);
        length += n;
    }

    // Add one byte through the buffer.
    void put(uint8_t b) {
        buffer[buffered++] = b;
        if (buffered == kBufferSize) flush();
    }

    // Move the buffered bytes into the block.
    void flush() {
        append(buffer, buffered);
        buffered = 0;
    }

    // Hand the block over, shrunk to its length and one spare 0 byte; false
    // when memory ran out (nothing handed over then).
    bool take(uint8_t** out, int32_t* out_length) {
        flush();
        *out = nullptr;
        *out_length = 0;
        if (out_of_memory) return false;
        if (length == 0) return true;
        if (capacity != length + 1) {
            if (void* exact = qel_realloc(block, length + 1)) block = static_cast<uint8_t*>(exact);
        }
        block[length] = 0;
        *out = block;
        *out_length = static_cast<int32_t>(length);
        block = nullptr;
        return true;
    }
};

// The encoder's bit writer: bits fill each byte from bit 0 up.
struct BitWriter {
    OutputBlock& out;
    uint8_t byte = 0;
    int position = 0;

    // Write one bit.
    void bit(int b) {
        if (b) byte = static_cast<uint8_t>(byte | (1u << position));
        if (++position == 8) {
            out.put(byte);
            byte = 0;
            position = 0;
        }
    }
    // Write the partial last byte, its unused bits 0.
    void finish() {
        if (position != 0) out.put(byte);
        byte = 0;
        position = 0;
    }
};

// Emit symbol s's path from the root (1 for a right child), then splay.
void pack_encode_symbol(PackTree& t, BitWriter& w, int s) {
    uint8_t path[kPackNodes];
    int depth = 0;
    int n = s + kPackInternal;
    while (n != 0) {
        int p = t.up[n];
        path[depth++] = t.right[p] == n ? 1 : 0;
        n = p;
    }
    while (depth > 0) w.bit(path[--depth]);
    pack_splay(t, s);
}

// The decoder's bit reader over [pos, end): false once the input is used up.
struct BitReader {
    const uint8_t* pos;
    const uint8_t* end;
    uint8_t byte = 0;
    int position = 7;

    // Read one bit into *b; false at the end of the input.
    bool bit(int* b) {
        if (++position == 8) {
            if (pos == end) return false;
            byte = *pos++;
            position = 0;
        }
        *b = (byte >> position) & 1;
        return true;
    }
};

// Decode one symbol by walking from the root, then splay; -1 when the input
// ends inside the code.
int pack_decode_symbol(PackTree& t, BitReader& r) {
    int node = 0;
    while (node < kPackInternal) {
        int b;
        if (!r.bit(&b)) return -1;
        node = b ? t.right[node] : t.left[node];
    }
    int s = node - kPackInternal;
    pack_splay(t, s);
    return s;
}

}  // namespace

void pack_init_tree(PackTree& t) {
    for (int i = 0; i < kPackInternal; ++i) {
        t.left[i] = 2 * i + 1;
        t.right[i] = 2 * i + 2;
    }
    t.up[0] = 0;
    for (int i = 1; i < kPackNodes; ++i) t.up[i] = static_cast<uint8_t>((i - 1) / 2);
}

void pack_splay(PackTree& t, int s) {
    int n = s + kPackInternal;
    do {
        int p = t.up[n];
        if (p == 0) {
            n = p;
        } else {
            int g = t.up[p];
            int o = t.left[g];
            if (p == o) {
                o = t.right[g];
                t.right[g] = n;
            } else {
                t.left[g] = n;
            }
            if (n == t.left[p])
                t.left[p] = o;
            else
                t.right[p] = o;
            t.up[n] = static_cast<uint8_t>(g);
            t.up[o] = static_cast<uint8_t>(p);
            n = g;
        }
    } while (n != 0);
}

bool pack_is_packed(const uint8_t* bytes, int32_t length) {
    return bytes && length >= 4 && std::memcmp(bytes, kMagic, 4) == 0;
}

int pack_bank(const uint8_t* src, int32_t length, uint8_t** out, int32_t* out_length) {
    auto tree = std::make_unique<PackTree>();
    auto output = std::make_unique<OutputBlock>();
    pack_init_tree(*tree);
    output->append(reinterpret_cast<const uint8_t*>(kMagic), 4);
    BitWriter w{*output};
    for (int32_t i = 0; i < length && !output->out_of_memory; ++i) pack_encode_symbol(*tree, w, src[i]);
    pack_encode_symbol(*tree, w, kPackEndMarker);
    w.finish();
    return output->take(out, out_length) ? kOk : kOutOfMemory;
}

int unpack_bank(const uint8_t* src, int32_t length, uint8_t** out, int32_t* out_length) {
    *out = nullptr;
    *out_length = 0;
    if (!pack_is_packed(src, length)) return kNotPacked;
    auto tree = std::make_unique<PackTree>();
    auto output = std::make_unique<OutputBlock>();
    pack_init_tree(*tree);
    BitReader r{src + 4, src + length};
    for (;;) {
        int s = pack_decode_symbol(*tree, r);
        if (s < 0) return kNotPacked;
        if (s == kPackEndMarker) break;
        output->put(static_cast<uint8_t>(s));
        if (output->out_of_memory) return kOutOfMemory;
    }
    return output->take(out, out_length) ? kOk : kOutOfMemory;
}

namespace {

// The checks Pack and UnPack share: 84 for the same bank, 12 for either
// number out of range, 25 when the source is not reserved.
int check_pack_banks(int32_t from, int32_t to) {
    if (from == to) return kSameBanks;
    if (!bank_exists(from)) return kOutOfRange;
    if (!bank_exists(to)) return kOutOfRange;
    if (!mem_bank[from - 1]) return kNotReserved;
    return kOk;
}

}  // namespace

int bank_pack(int32_t from, int32_t to) {
    if (int s = check_pack_banks(from, to)) return s;
    bank_free(to);
    uint8_t* block = nullptr;
    int32_t length = 0;
    if (pack_bank(mem_bank[from - 1], mem_bsize[from - 1], &block, &length) != kOk) return kOutOfMemory;
    bank_set_block(to, block, length);
    mem_bank_name[to - 1] = qstrdup("Packed");
    return mem_bank_name[to - 1] ? kOk : kOutOfMemory;
}

int bank_unpack(int32_t from, int32_t to) {
    if (int s = check_pack_banks(from, to)) return s;
    if (!pack_is_packed(mem_bank[from - 1], mem_bsize[from - 1])) return kNotPacked;
    uint8_t* block = nullptr;
    int32_t length = 0;
    int status = unpack_bank(mem_bank[from - 1], mem_bsize[from - 1], &block, &length);
    if (status == kNotPacked) return kNotPacked;
    qfree(mem_bank[to - 1]);
    mem_bank[to - 1] = nullptr;
    bank_set_block(to, block, length);
    return status;
}
