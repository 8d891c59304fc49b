// The "Qpak" bank packer: an adaptive prefix code over 257 symbols (the 256
// byte values and an end marker) kept in a semi-splayed code tree. Encoder
// and decoder start from the same complete tree and splay it the same way
// after every symbol, so no table is stored. A packed bank is the magic
// "Qpak" followed by the codes, lowest bit of each byte first.
#pragma once

#include <cstdint>

inline constexpr int kPackSymbols = 257;      // bytes 0..255 and the end marker
inline constexpr int kPackEndMarker = 256;
inline constexpr int kPackInternal = 256;     // internal nodes 0..255, node 0 the root
inline constexpr int kPackNodes = 513;        // leaves 256..512: leaf 256 + s is symbol s

// The code tree: children of each internal node and the parent of every node.
struct PackTree {
    int32_t left[kPackInternal];
    int32_t right[kPackInternal];
    uint8_t up[kPackNodes];
};

// The complete binary tree in array order: children 2i+1 and 2i+2.
void pack_init_tree(PackTree& t);
// Semi-splay the tree at symbol s's leaf so that it moves toward the root.
void pack_splay(PackTree& t, int s);

// True when a bank of `length` bytes starts with the magic "Qpak".
bool pack_is_packed(const uint8_t* bytes, int32_t length);

// Pack `length` bytes into a new counted block (magic and codes, one spare
// byte behind): 0, or 3 when memory runs out (no block then).
int pack_bank(const uint8_t* src, int32_t length, uint8_t** out, int32_t* out_length);
// Unpack a packed bank into a new counted block (one spare byte behind; none
// for an empty result): 0; 83 when it is not packed or its codes end before
// the end marker (damaged); 3 when memory runs out. Never reads outside
// [src, src + length).
int unpack_bank(const uint8_t* src, int32_t length, uint8_t** out, int32_t* out_length);

// Pack: bank `from`'s bytes packed into bank `to`, named "Packed": 84 one
// bank twice, 12 a number out of range, 25 the source not reserved, 3.
int bank_pack(int32_t from, int32_t to);
// UnPack: bank `from`'s codes decoded into bank `to`, whose name stays: the
// checks of Pack, then 83 when the source is not packed or its codes are
// cut short (the destination left as it was).
int bank_unpack(int32_t from, int32_t to);
