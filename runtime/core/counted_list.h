// Freeing the interpreter's singly linked lists of counted records, each
// linked newest first through its `link` field: compile tables, macros,
// structures, file channels and the polygon point list.
#pragma once

#include "runtime/core/alloc.h"

// Free every record of the list at `head`, leaving the head empty: `release`
// frees what one record owns, then the record itself goes.
template <typename T, typename F>
void free_list(T*& head, F release) {
    while (head) {
        T* r = head;
        head = r->link;
        release(r);
        qfree(r);
    }
}

// Free every record of a list whose records own nothing else.
template <typename T>
void free_list(T*& head) {
    free_list(head, [](T*) {});
}
