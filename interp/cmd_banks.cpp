// Memory banks: the dispatcher bodies of these commands.
#include "dispatch.h"
#include "run_hooks.h"

const SysprocBinding cmd_banks_bindings[] = {
    {-1, nullptr},
};

uint8_t** mem_bank = nullptr;
int32_t* mem_bsize = nullptr;
char** mem_bank_name = nullptr;

int alloc_bank_table() { return 0; }
void free_banks() {}
void free_bank_table() {}
