// Linked lists: 65 doubly linked lists of byte blocks, numbered 0 to 64,
// each with a current node that the navigation commands move and the data
// commands read and write, and the linked-list commands over them. Nodes
// and blocks are counted allocations. Every command function takes the list
// number first; a number outside 0 to 64 is 12 ("Out of Range") and
// changes nothing.
#pragma once

#include <cstdint>

inline constexpr int kLists = 65;

// One node: its block (none after it was dropped), the block's length (-1
// without a block) and its neighbours.
struct LLNode {
    uint8_t* data;
    int32_t length;
    LLNode* prev;
    LLNode* next;
};

// The lists of a run: each list's first node and current node.
struct LinkedLists {
    LLNode* start[kLists];
    LLNode* current[kLists];
};
extern LinkedLists linked_lists;

// LLGetTotal: the number of nodes.
int ll_get_total(int32_t list, int32_t* total);
// LLGetNext and LLGetPrev: without a current node the first becomes
// current; otherwise move one node on (back) when there is one. *moved is
// 1 after starting or moving, else 0.
int ll_get_next(int32_t list, int32_t* moved);
int ll_get_prev(int32_t list, int32_t* moved);
// LLGetStart and LLGetEnd: the first (last) node of a non-empty list becomes current.
int ll_get_start(int32_t list);
int ll_get_end(int32_t list);
// LLInsert: a new node with a zeroed block of `length` bytes (negative is
// 0), linked after the current node (after the first when there is no
// current) or as the first of an empty list, made current; when its block
// cannot be allocated the node stays without one and the status is 3.
int ll_insert(int32_t list, int32_t length);
// LLDelete: unlink and free the current node; its previous node becomes
// current, or the first node when it had none.
int ll_delete(int32_t list);
// LLClear with one argument: zero the current node's block.
int ll_clear(int32_t list);
// LLClear with a length: give the current node a new zeroed block of that
// length (negative is 0); 3 leaves the node without a block (length -1).
int ll_clear_resize(int32_t list, int32_t length);
// LLDeleteAll: free every node of the list.
int ll_delete_all(int32_t list);
// LLSwapPrev and LLSwapNext: the current node (the first when there is
// none) exchanges its block and length with its neighbour; the current
// node stays where it is.
int ll_swap_prev(int32_t list);
int ll_swap_next(int32_t list);
// LLSetB, LLSetW, LLSetD: store the low 8, low 16 or all 32 bits of a value
// little-endian at an offset of the current node's block when the whole
// field lies inside it; otherwise nothing.
int ll_set_b(int32_t list, int32_t offset, int32_t value);
int ll_set_w(int32_t list, int32_t offset, int32_t value);
int ll_set_d(int32_t list, int32_t offset, int32_t value);
// LLGetB, LLGetW, LLGetD: the unsigned byte, unsigned 16-bit or 32-bit
// value at an offset under the same rule; 0 outside the block.
int ll_get_b(int32_t list, int32_t offset, int32_t* value);
int ll_get_w(int32_t list, int32_t offset, int32_t* value);
int ll_get_d(int32_t list, int32_t offset, int32_t* value);
// LLGetDataLength: the current node's length, -1 without a current node.
int ll_get_data_length(int32_t list, int32_t* length);
// LLIsNext and LLIsPrev: the first node becomes current when there is
// none; 1 when the current node has a next (previous) node, else 0 (also
// for an empty list, so a loop over a list ends).
int ll_is_next(int32_t list, int32_t* result);
int ll_is_prev(int32_t list, int32_t* result);

// Run start: every list empty. Run end: every node and block freed.
void lists_run_start();
void lists_run_end();
