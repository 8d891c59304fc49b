// The interrupt wrappers: four slots that put protected-mode hardware
// interrupt handlers on vectors, each entered through its own wrapper
// that runs the handler on one of eight private stacks and then returns
// from the interrupt or chains to the vector it replaced. The keyboard
// driver installs its handler on vector 9 through them.
#pragma once

#include <cstdint>

#include "platform/dpmi.h"

// A handler run by a wrapper: 0 returns from the interrupt, anything else
// chains to the vector the slot replaced.
using IrqHandler = int (*)();

inline constexpr int kIrqSlots = 4;
inline constexpr int kIrqStacks = 8;
inline constexpr uint32_t kIrqStackSize = 8192;
// The room kept spare at the top of each stack.
inline constexpr uint32_t kIrqStackSpare = 32;

// One wrapper slot: its handler (null when free), the vector it serves and
// the vector it replaced.
struct IrqSlot {
    IrqHandler handler;
    int number;
    PmVector old_vector;
};

extern IrqSlot _irq_handler[kIrqSlots];
// Tops of the private stacks; 0 marks a stack in use or one that could not
// be allocated.
extern uint8_t* _irq_stack[kIrqStacks];
// Set until the first install has done the one-time set-up.
extern int irq_virgin;

// The protected-mode entries of slots 0 to 3.
void _irq_wrapper_0();
void _irq_wrapper_1();
void _irq_wrapper_2();
void _irq_wrapper_3();

// Install a handler on a vector in the first free slot: 0, or -1 when all
// four slots are taken or no private stack could be allocated.
int _install_irq(int vector, IrqHandler handler);
// Give the first slot serving a vector its old vector back and free it;
// nothing when no slot serves it.
void _remove_irq(int vector);

// How many private stacks are free now (tests and reports).
int irq_free_stacks();
// Tests: make the next n stack allocations of the one-time set-up fail.
void irq_fail_stack_allocations(int n);
// Tests: forget the one-time set-up (stacks released, slots cleared), as
// a program that starts afresh.
void irq_forget();
