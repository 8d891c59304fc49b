/* The settings block of a translated program that sets no SETMAX limits and
   has no DATA, for the hand-written programs of these tests (the translator
   writes the same definitions into every C file). */
#ifndef QEL_TEST_DEFAULT_SETTINGS_H
#define QEL_TEST_DEFAULT_SETTINGS_H

int total_sam = 64;
int total_mod = 24;
int total_sprites = 64;
int max_mem_bank = 24;
int total_anim = 20;
int total_object = 100;
long data_length = 0;
unsigned char data[] = {0};

#endif
