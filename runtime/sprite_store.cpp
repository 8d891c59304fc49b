// The sprite store's list and index: records kept in descending number
// order from the head, images inserted empty, deleted and renumbered, and
// the index that every reader of images goes through.
#include "runtime/sprite_store.h"

#include <cstring>

#include "runtime/core/alloc.h"

SpriteRecord* top_sprite = nullptr;
int32_t top_sprite_no = 0;
SpriteRecord* tmp_sprite = nullptr;
SpriteRecord** sprite_table = nullptr;
uint8_t sprite_pal[769];

void sprite_inc_all(int32_t n) {
    for (SpriteRecord* r = top_sprite; r && r->number >= n; r = r->next) ++r->number;
}

void sprite_dec_all(int32_t n) {
    for (SpriteRecord* r = top_sprite; r && r->number > n; r = r->next) --r->number;
}

void free_sprites() {
    SpriteRecord* r = top_sprite;
    while (r) {
        SpriteRecord* next = r->next;
        qfree(r->image);
        qfree(r);
        r = next;
    }
    top_sprite = nullptr;
    tmp_sprite = nullptr;
    top_sprite_no = 0;
    qfree(sprite_table);
    sprite_table = nullptr;
}

int find_sprite(int32_t n) {
    for (SpriteRecord* r = top_sprite; r; r = r->next)
        if (r->number == n) {
            tmp_sprite = r;
            return 1;
        }
    return 0;
}

int del_sprite(int32_t n) {
    if (!top_sprite || n < 1 || n > top_sprite_no) return 1;
    SpriteRecord* gone = nullptr;
    if (top_sprite->number == n) {
        gone = top_sprite;
        top_sprite = gone->next;
    } else {
        // Unlink it from its predecessor, the record numbered n + 1.
        SpriteRecord* before = top_sprite;
        while (before->next && before->next->number != n) before = before->next;
        if (!before->next) return 1;
        gone = before->next;
        before->next = gone->next;
    }
    if (tmp_sprite == gone) tmp_sprite = nullptr;
    qfree(gone->image);
    qfree(gone);
    sprite_dec_all(n);
    --top_sprite_no;
    return 0;
}

int ins_sprite(int32_t p) {
    if (p > top_sprite_no + 1) p = top_sprite_no + 1;
    if (p < 1) p = 1;
    auto* rec = static_cast<SpriteRecord*>(qcalloc(1, sizeof(SpriteRecord)));
    if (!rec) return 1;
    if (p == top_sprite_no + 1 || !top_sprite) {
        rec->number = p;
        rec->next = top_sprite;
        top_sprite = rec;
    } else {
        // The record that was p moves up with everything above it; the new
        // one goes directly below it.
        SpriteRecord* at = top_sprite;
        while (at && at->number != p) at = at->next;
        if (!at) {
            qfree(rec);
            return 1;
        }
        sprite_inc_all(p);
        rec->number = p;
        rec->next = at->next;
        at->next = rec;
    }
    ++top_sprite_no;
    tmp_sprite = rec;
    return 0;
}

int built_sprite_table() {
    qfree(sprite_table);
    sprite_table = static_cast<SpriteRecord**>(qcalloc(static_cast<size_t>(top_sprite_no) + 2, sizeof(SpriteRecord*)));
    if (!sprite_table) return 1;
    int32_t i = top_sprite_no - 1;
    for (SpriteRecord* r = top_sprite; r && i >= 0; r = r->next) sprite_table[i--] = r;
    return 0;
}
