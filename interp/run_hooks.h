// What the engine asks of the command groups at the start and the end of
// every run: their tables are made empty at the start and everything they
// hold is released at the end.
#pragma once

#include <cstdint>

// Memory banks: bank n is entry n-1 of these arrays, each `max_mem_bank` + 2
// entries long, allocated at run start.
extern uint8_t** mem_bank;
extern int32_t* mem_bsize;
extern char** mem_bank_name;
// Allocate and zero the bank table; 0, or 1 when memory runs out.
int alloc_bank_table();
// Free every bank's name and block (the table itself stays).
void free_banks();
// Free the bank table's arrays.
void free_bank_table();

// Linked lists: empty all 65 lists (run start) and free every node (run end).
void ll_reset_all();
void ll_free_all();

// Serial ports: forget that a port was used (run start); reset the FIFO of
// a used port's UART when it has one (run end).
void serial_run_start();
void serial_run_end();
