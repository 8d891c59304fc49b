/* A translated program written by hand: it calls the entry points of the
   bank and linked-list commands, linked against the compiled runtime and
   the runtime library without the interpreter, and prints what they give.
   It ends with a run-time error, as a translated program does. */
#include <stdio.h>

#include "compiled/qel_lib.h"
#include "default_settings.h"

typedef void (*qel_entry)(void);
extern const qel_entry qel_entry_points[];
extern const int qel_entry_point_count;

void proc_main(void) {
    int missing = 0;
    for (int i = 0; i < qel_entry_point_count; ++i)
        if (!qel_entry_points[i]) ++missing;
    printf("missing entry points: %d\n", missing);
    printf("MaxBank %ld\n", i_MAXBANK);

    s_Reserve(1, 10);
    long start = s_Start(1);
    printf("bank 1: %ld bytes, %s\n", s_Length(1), s_Bank(1));
    s_Poke(start + 3, 300);
    s_Doke(start, -1);
    s_Loke(start + 4, -2);
    printf("peek %ld deek %ld leek %ld\n", s_Peek(start + 3), s_Deek(start), s_Leek(start + 4));
    s_Brename(1, "Level");
    s_Bresize(1, 20);
    printf("resized: %ld bytes, %s, byte 15 is %ld\n", s_Length(1), s_Bank(1), s_Peek(s_Start(1) + 15));
    s_Reserve(2, 3);
    s_Bjoin(1, 2);
    printf("joined: %ld and %ld bytes\n", s_Length(1), s_Length(2));
    s_BCopy(1, 3);
    printf("copied: %ld bytes, %s\n", s_Length(3), s_Bank(3));
    s_Bswap(1, 1);
    printf("swapped with itself: %ld bytes\n", s_Length(1));
    s_Erase(3);
    printf("erased: %ld bytes\n", s_Length(3));
    printf("lo %ld hi %ld\n", s_LoByte(0x1234), s_HiByte(0x1234));

    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'A');
    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'B');
    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'C');
    printf("list 0: %ld nodes, current %c\n", s_LLGetTotal(0), (int)s_LLGetB(0, 0));
    s_LLGetStart(0);
    s_LLGetNext(0);
    s_LLDelete(0);
    printf("after deleting B: %ld nodes, current %c, next %ld\n", s_LLGetTotal(0), (int)s_LLGetB(0, 0),
           s_LLIsNext(0));
    s_LLSetD(0, 0, -5);
    s_LLSetD(0, 1, 7);
    printf("dword %ld word %ld length %ld\n", s_LLGetD(0, 0), s_LLGetW(0, 0), s_LLGetDataLength(0));

    end_error = 0;
    s_Erase(99);
    printf("Erase 99: Err_No %ld\n", i_ERR_NO);
    printf("LLGetTotal 70: %ld, Err_No %ld\n", s_LLGetTotal(70), i_ERR_NO);
    s_Erase(5);
    printf("Erase 5: Err_No %ld\n", i_ERR_NO);
    fflush(stdout);

    end_error = 1;
    s_Erase(5);
    printf("not reached\n");
}
