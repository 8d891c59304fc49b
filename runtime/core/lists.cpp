// The 65 linked lists and the linked-list commands. A node's block has
// length + 1 bytes, the first length zeroed when it is made.
#include "runtime/core/lists.h"

#include <cstring>
#include <utility>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"

LinkedLists linked_lists;

namespace {

LLNode** const ll_start = linked_lists.start;
LLNode** const ll_current = linked_lists.current;

// True when l names one of the 65 lists.
bool list_ok(int32_t l) { return l >= 0 && l < kLists; }

// Make the first node current when the list has no current node.
void ll_start_if_none(int32_t l) {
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
uint8_t* ll_field(int32_t l, int32_t offset, int32_t size) {
    LLNode* n = ll_current[l];
    if (!n || !n->data || offset < 0) return nullptr;
    if (static_cast<int64_t>(offset) + size > n->length) return nullptr;
    return n->data + offset;
}

// Free every node of list l and its block; the list becomes empty.
void free_list_nodes(int32_t l) {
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

// One step along the list: without a current node the first becomes
// current; otherwise to the neighbour `next` picks when there is one.
int ll_step(int32_t l, bool forward, int32_t* moved) {
    if (!list_ok(l)) return kOutOfRange;
    if (!ll_current[l]) {
        ll_current[l] = ll_start[l];
        *moved = 1;
        return kOk;
    }
    LLNode* to = forward ? ll_current[l]->next : ll_current[l]->prev;
    *moved = to ? 1 : 0;
    if (to) ll_current[l] = to;
    return kOk;
}

// The current node (the first when there is none) swaps block and length
// with its neighbour.
int ll_swap(int32_t l, bool with_next) {
    if (!list_ok(l)) return kOutOfRange;
    ll_start_if_none(l);
    LLNode* n = ll_current[l];
    if (!n) return kOk;
    LLNode* other = with_next ? n->next : n->prev;
    if (!other) return kOk;
    std::swap(n->data, other->data);
    std::swap(n->length, other->length);
    return kOk;
}

// Whether the current node (the first when there is none) has a neighbour.
int ll_has_neighbour(int32_t l, bool next, int32_t* result) {
    if (!list_ok(l)) return kOutOfRange;
    ll_start_if_none(l);
    LLNode* n = ll_current[l];
    *result = n && (next ? n->next : n->prev) ? 1 : 0;
    return kOk;
}

}  // namespace

int ll_get_total(int32_t l, int32_t* total) {
    if (!list_ok(l)) return kOutOfRange;
    int32_t count = 0;
    for (LLNode* n = ll_start[l]; n; n = n->next) ++count;
    *total = count;
    return kOk;
}

int ll_get_next(int32_t l, int32_t* moved) { return ll_step(l, true, moved); }
int ll_get_prev(int32_t l, int32_t* moved) { return ll_step(l, false, moved); }

int ll_get_start(int32_t l) {
    if (!list_ok(l)) return kOutOfRange;
    if (ll_start[l]) ll_current[l] = ll_start[l];
    return kOk;
}

int ll_get_end(int32_t l) {
    if (!list_ok(l)) return kOutOfRange;
    LLNode* n = ll_start[l];
    if (!n) return kOk;
    while (n->next) n = n->next;
    ll_current[l] = n;
    return kOk;
}

int ll_insert(int32_t l, int32_t length) {
    if (!list_ok(l)) return kOutOfRange;
    if (length < 0) length = 0;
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

int ll_delete(int32_t l) {
    if (!list_ok(l)) return kOutOfRange;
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

int ll_clear(int32_t l) {
    if (!list_ok(l)) return kOutOfRange;
    LLNode* n = ll_current[l];
    if (n && n->data && n->length > 0) std::memset(n->data, 0, static_cast<size_t>(n->length));
    return kOk;
}

int ll_clear_resize(int32_t l, int32_t length) {
    if (!list_ok(l)) return kOutOfRange;
    LLNode* n = ll_current[l];
    if (!n) return kOk;
    ll_drop_block(n);
    if (length < 0) length = 0;
    n->data = ll_new_block(length);
    if (!n->data) return kOutOfMemory;
    n->length = length;
    return kOk;
}

int ll_delete_all(int32_t l) {
    if (!list_ok(l)) return kOutOfRange;
    free_list_nodes(l);
    return kOk;
}

int ll_swap_prev(int32_t l) { return ll_swap(l, false); }
int ll_swap_next(int32_t l) { return ll_swap(l, true); }

int ll_set_b(int32_t l, int32_t offset, int32_t value) {
    if (!list_ok(l)) return kOutOfRange;
    if (uint8_t* p = ll_field(l, offset, 1)) *p = static_cast<uint8_t>(static_cast<uint32_t>(value));
    return kOk;
}

int ll_set_w(int32_t l, int32_t offset, int32_t value) {
    if (!list_ok(l)) return kOutOfRange;
    if (uint8_t* p = ll_field(l, offset, 2)) store_le16(p, value);
    return kOk;
}

int ll_set_d(int32_t l, int32_t offset, int32_t value) {
    if (!list_ok(l)) return kOutOfRange;
    if (uint8_t* p = ll_field(l, offset, 4)) store_le32(p, value);
    return kOk;
}

int ll_get_b(int32_t l, int32_t offset, int32_t* value) {
    if (!list_ok(l)) return kOutOfRange;
    const uint8_t* p = ll_field(l, offset, 1);
    *value = p ? *p : 0;
    return kOk;
}

int ll_get_w(int32_t l, int32_t offset, int32_t* value) {
    if (!list_ok(l)) return kOutOfRange;
    const uint8_t* p = ll_field(l, offset, 2);
    *value = p ? load_le16(p) : 0;
    return kOk;
}

int ll_get_d(int32_t l, int32_t offset, int32_t* value) {
    if (!list_ok(l)) return kOutOfRange;
    const uint8_t* p = ll_field(l, offset, 4);
    *value = p ? load_le32(p) : 0;
    return kOk;
}

int ll_get_data_length(int32_t l, int32_t* length) {
    if (!list_ok(l)) return kOutOfRange;
    *length = ll_current[l] ? ll_current[l]->length : -1;
    return kOk;
}

int ll_is_next(int32_t l, int32_t* result) { return ll_has_neighbour(l, true, result); }
int ll_is_prev(int32_t l, int32_t* result) { return ll_has_neighbour(l, false, result); }

void lists_run_start() { linked_lists = LinkedLists{}; }

void lists_run_end() {
    for (int32_t l = 0; l < kLists; ++l) free_list_nodes(l);
}
