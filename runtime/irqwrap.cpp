// The interrupt wrappers over the DPMI host's protected-mode vectors. The
// virtual PC delivers a hardware interrupt by calling the entry its vector
// holds, on the program's own thread at a poll point; a wrapper entry takes
// a free private stack, runs its slot's handler and gives the stack back,
// then returns from the interrupt or chains to the previous vector.
#include "runtime/irqwrap.h"

#include <cstdlib>

#include "platform/lowmem.h"
#include "platform/pic.h"
#include "platform/port_bus.h"

IrqSlot _irq_handler[kIrqSlots];
uint8_t* _irq_stack[kIrqStacks];
int irq_virgin = -1;

namespace {

// The blocks behind the stacks (their tops are start + size - spare), and
// the stack allocations still to fail for tests.
uint8_t* stack_blocks[kIrqStacks];
int stacks_allocated = 0;
int failing_allocations = 0;

// A linear address as the DPMI host takes it.
uint32_t linear(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// End the interrupt at the controllers: the master always, the slave too
// for a vector of its range.
void end_of_interrupt(int vector) {
    const int slave_base = pic_vector_base(1);
    if (vector >= slave_base && vector < slave_base + 8) outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}

// The body of wrapper n: take the highest free stack, run the handler on
// it, give it back, then return or chain.
void run_wrapper(int n) {
    IrqSlot& slot = _irq_handler[n];
    int s = kIrqStacks - 1;
    while (s >= 0 && !_irq_stack[s]) --s;
    if (s < 0) {
        // No stack to run on: the handler is skipped, but the controller
        // still gets its end of interrupt, or this line and every line of
        // lower priority would stay blocked.
        end_of_interrupt(slot.number);
        return;
    }
    uint8_t* top = _irq_stack[s];
    _irq_stack[s] = nullptr;
    const int chain = slot.handler ? slot.handler() : 1;
    _irq_stack[s] = top;
    if (chain && slot.old_vector.offset) slot.old_vector.offset();
}

// Allocate, lock and record the eight stacks; a failed one stays 0.
void allocate_stacks() {
    stacks_allocated = 0;
    for (int i = 0; i < kIrqStacks; ++i) {
        uint8_t* block = nullptr;
        if (failing_allocations > 0) --failing_allocations;
        else block = static_cast<uint8_t*>(std::malloc(kIrqStackSize));
        stack_blocks[i] = block;
        _irq_stack[i] = nullptr;
        if (!block) continue;
        dpmi_lock_linear_region(linear(block), kIrqStackSize);
        _irq_stack[i] = block + kIrqStackSize - kIrqStackSpare;
        ++stacks_allocated;
    }
}

// The one-time set-up of the first install.
void first_install() {
    dpmi_lock_linear_region(linear(_irq_handler), sizeof _irq_handler);
    dpmi_lock_linear_region(linear(_irq_stack), sizeof _irq_stack);
    dpmi_lock_linear_region(linear(reinterpret_cast<const void*>(&_irq_wrapper_0)), 512);
    for (IrqSlot& slot : _irq_handler) {
        slot.handler = nullptr;
        slot.number = 0;
    }
    allocate_stacks();
    irq_virgin = 0;
}

const PmHandler kWrappers[kIrqSlots] = {&_irq_wrapper_0, &_irq_wrapper_1, &_irq_wrapper_2, &_irq_wrapper_3};

}  // namespace

// The entries of the four slots.
void _irq_wrapper_0() { run_wrapper(0); }
void _irq_wrapper_1() { run_wrapper(1); }
void _irq_wrapper_2() { run_wrapper(2); }
void _irq_wrapper_3() { run_wrapper(3); }

int _install_irq(int vector, IrqHandler handler) {
    if (irq_virgin) first_install();
    // Without a single stack every interrupt would be dropped: refuse.
    if (stacks_allocated == 0) return -1;
    int n = 0;
    while (n < kIrqSlots && _irq_handler[n].handler) ++n;
    if (n == kIrqSlots) return -1;
    IrqSlot& slot = _irq_handler[n];
    slot.handler = handler;
    slot.number = vector;
    dpmi_get_protected_mode_interrupt_vector(vector, &slot.old_vector);
    const PmVector entry{kCodeSelector, kWrappers[n]};
    dpmi_set_protected_mode_interrupt_vector(vector, &entry);
    return 0;
}

void _remove_irq(int vector) {
    for (IrqSlot& slot : _irq_handler) {
        if (slot.number != vector || !slot.handler) continue;
        dpmi_set_protected_mode_interrupt_vector(vector, &slot.old_vector);
        slot.number = 0;
        slot.handler = nullptr;
        return;
    }
}

int irq_free_stacks() {
    int n = 0;
    for (uint8_t* top : _irq_stack) n += top != nullptr;
    return n;
}

void irq_fail_stack_allocations(int n) { failing_allocations = n > 0 ? n : 0; }

void irq_forget() {
    for (int i = 0; i < kIrqStacks; ++i) {
        std::free(stack_blocks[i]);
        stack_blocks[i] = nullptr;
        _irq_stack[i] = nullptr;
    }
    for (IrqSlot& slot : _irq_handler) slot = IrqSlot{};
    stacks_allocated = 0;
    irq_virgin = -1;
}
