// Linked lists: 65 doubly linked lists of byte blocks, numbered 0 to 64,
// each with a current node that the navigation commands move and the data
// commands read and write. Nodes and blocks are counted allocations; the
// engine empties the lists at run start and frees them at run end.
#include <cstring>
#include <utility>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "dispatch.h"
#include "run_hooks.h"
#include "runtime/core/status.h"

namespace {

constexpr int kLists = 65;

// One node: its block (none after it was dropped), the block's length (-1
// without a block) and its neighbours.
struct LLNode {
    uint8_t* data;
    int32_t length;
    LLNode* prev;
    LLNode* next;
};

LLNode* ll_start[kLists];
LLNode* ll_current[kLists];

// The list number in integer slot 0, or -1 when it is not 0 to 64.
int list_arg() {
    int32_t l = arg_int[0];
    return l >= 0 && l < kLists ? l : -1;
}

// Make the first node current when the list has no current node.
void ll_start_if_none(int l) {
    if (!ll_current[l]) ll_current[l] = ll_start[l];
}

// A zeroed block of `length` + 1 bytes, or none.
uint8_t* ll_new_block(int32_t length) {
    auto* p = static_cast<uint8_t*>(qmalloc(static_cast<size_t>(length) + 1));
    if (p) std::memset(p, 0, static_cast<size_t>(length));
    return p;
}

// Free a node's block; the node keeps its place with length -1.
void ll_drop_block(LLNode* n) {
    qfree(n->data);
    n->data = nullptr;
    n->length = -1;
}

// The current node's block at `offset` when [offset, offset + size) lies
// inside it; none otherwise.
uint8_t* ll_field(int l, int32_t offset, int32_t size) {
    LLNode* n = ll_current[l];
    if (!n || !n->data || offset < 0) return nullptr;
    if (static_cast<int64_t>(offset) + size > n->length) return nullptr;
    return n->data + offset;
}

// Free every node of list l and its block; the list becomes empty.
void ll_delete_all(int l) {
    LLNode* n = ll_start[l];
    while (n) {
        LLNode* next = n->next;
        qfree(n->data);
        qfree(n);
        n = next;
    }
    ll_start[l] = nullptr;
    ll_current[l] = nullptr;
}

// LLGetTotal: the number of nodes.
int body_llgettotal(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    int32_t count = 0;
    for (LLNode* n = ll_start[l]; n; n = n->next) ++count;
    ret_int = count;
    return kOk;
}

// LLGetNext and LLGetPrev: without a current node the first becomes
// current; otherwise move one node on (back) when there is one.
int body_llgetnext(int32_t number) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (!ll_current[l]) {
        ll_current[l] = ll_start[l];
        return kOk;
    }
    LLNode* to = number == kCmdLLGetNext ? ll_current[l]->next : ll_current[l]->prev;
    if (to) ll_current[l] = to;
    return kOk;
}

// LLGetStart: the first node becomes current.
int body_llgetstart(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (ll_start[l]) ll_current[l] = ll_start[l];
    return kOk;
}

// LLGetEnd: the last node becomes current.
int body_llgetend(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    LLNode* n = ll_start[l];
    if (!n) return kOk;
    while (n->next) n = n->next;
    ll_current[l] = n;
    return kOk;
}

// LLInsert: a new zeroed node after the current one, made current; when its
// block cannot be allocated the node stays without one and the status is 3.
int body_llinsert(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    int32_t length = arg_int[1] < 0 ? 0 : arg_int[1];
    auto* node = static_cast<LLNode*>(qmalloc(sizeof(LLNode)));
    if (!node) return kOutOfMemory;
    *node = LLNode{nullptr, 0, nullptr, nullptr};
    uint8_t* block = ll_new_block(length);
    if (!ll_start[l]) {
        ll_start[l] = node;
    } else {
        ll_start_if_none(l);
        LLNode* cur = ll_current[l];
        node->prev = cur;
        node->next = cur->next;
        if (cur->next) cur->next->prev = node;
        cur->next = node;
    }
    ll_current[l] = node;
    if (!block) return kOutOfMemory;
    node->data = block;
    node->length = length;
    return kOk;
}

// LLDelete: unlink and free the current node; its previous node becomes
// current, or the first node when it had none.
int body_lldelete(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    LLNode* n = ll_current[l];
    if (!n) return kOk;
    ll_drop_block(n);
    if (n->next) n->next->prev = n->prev;
    if (n->prev) n->prev->next = n->next;
    if (ll_start[l] == n) ll_start[l] = n->next;
    ll_current[l] = n->prev ? n->prev : ll_start[l];
    qfree(n);
    return kOk;
}

// LLClear: zero the current node's block, first giving it a new block of
// the given length when one is given.
int body_llclear(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    LLNode* n = ll_current[l];
    if (!n) return kOk;
    if (arg_count >= 2) {
        ll_drop_block(n);
        int32_t length = arg_int[1] < 0 ? 0 : arg_int[1];
        n->data = ll_new_block(length);
        if (!n->data) return kOutOfMemory;
        n->length = length;
    }
    if (n->data && n->length > 0) std::memset(n->data, 0, static_cast<size_t>(n->length));
    return kOk;
}

// LLDeleteAll: free every node of the list.
int body_lldeleteall(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    ll_delete_all(l);
    return kOk;
}

// LLSwapPrev and LLSwapNext: the current node exchanges its block and length
// with its neighbour; the current node stays where it is.
int body_llswap(int32_t number) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    ll_start_if_none(l);
    LLNode* n = ll_current[l];
    if (!n) return kOk;
    LLNode* other = number == kCmdLLSwapPrev ? n->prev : n->next;
    if (!other) return kOk;
    std::swap(n->data, other->data);
    std::swap(n->length, other->length);
    return kOk;
}

// LLSetB: the byte at an offset of the current node becomes the value's low byte.
int body_llsetb(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (uint8_t* p = ll_field(l, arg_int[1], 1)) *p = static_cast<uint8_t>(static_cast<uint32_t>(arg_int[2]));
    return kOk;
}

// LLSetW: the value's low 16 bits, low byte first (two's complement).
int body_llsetw(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (uint8_t* p = ll_field(l, arg_int[1], 2)) store_le16(p, arg_int[2]);
    return kOk;
}

// LLSetD: all 32 bits of the value, low byte first (two's complement).
int body_llsetd(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (uint8_t* p = ll_field(l, arg_int[1], 4)) store_le32(p, arg_int[2]);
    return kOk;
}

// LLGetB: the byte at an offset of the current node, 0 outside its block.
int body_llgetb(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (const uint8_t* p = ll_field(l, arg_int[1], 1)) ret_int = *p;
    return kOk;
}

// LLGetW: the unsigned 16-bit little-endian value at an offset.
int body_llgetw(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (const uint8_t* p = ll_field(l, arg_int[1], 2)) ret_int = load_le16(p);
    return kOk;
}

// LLGetD: the 32-bit little-endian value at an offset.
int body_llgetd(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    if (const uint8_t* p = ll_field(l, arg_int[1], 4)) ret_int = load_le32(p);
    return kOk;
}

// LLGetDataLength: the current node's length, -1 without a current node.
int body_llgetdatalength(int32_t) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    ret_int = ll_current[l] ? ll_current[l]->length : -1;
    return kOk;
}

// LLIsNext and LLIsPrev: 1 when the current node has a next (previous)
// node; 0 at the end and for an empty list, so a loop over a list ends.
int body_llisnext(int32_t number) {
    int l = list_arg();
    if (l < 0) return kOutOfRange;
    ll_start_if_none(l);
    LLNode* n = ll_current[l];
    ret_int = n && (number == kCmdLLIsNext ? n->next : n->prev) ? 1 : 0;
    return kOk;
}

}  // namespace

const SysprocBinding cmd_lists_bindings[] = {
    {kCmdLLGetTotal, body_llgettotal},
    {kCmdLLGetNext, body_llgetnext},
    {kCmdLLGetPrev, body_llgetnext},
    {kCmdLLGetStart, body_llgetstart},
    {kCmdLLGetEnd, body_llgetend},
    {kCmdLLInsert, body_llinsert},
    {kCmdLLDelete, body_lldelete},
    {kCmdLLClear, body_llclear},
    {kCmdLLDeleteAll, body_lldeleteall},
    {kCmdLLSwapPrev, body_llswap},
    {kCmdLLSwapNext, body_llswap},
    {kCmdLLSetB, body_llsetb},
    {kCmdLLSetW, body_llsetw},
    {kCmdLLSetD, body_llsetd},
    {kCmdLLGetB, body_llgetb},
    {kCmdLLGetW, body_llgetw},
    {kCmdLLGetD, body_llgetd},
    {kCmdLLGetDataLength, body_llgetdatalength},
    {kCmdLLIsNext, body_llisnext},
    {kCmdLLIsPrev, body_llisnext},
    {-1, nullptr},
};

void ll_reset_all() {
    for (int l = 0; l < kLists; ++l) {
        ll_start[l] = nullptr;
        ll_current[l] = nullptr;
    }
}

void ll_free_all() {
    for (int l = 0; l < kLists; ++l) ll_delete_all(l);
}
