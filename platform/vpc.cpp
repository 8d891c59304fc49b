// The machine: the interrupt flag, the poll point with IRQ delivery through
// the protected-mode vector table, the idle hook with its headless dead-end
// handling, and the reset that builds every device afresh.
#include "vpc.h"

#include <cstdio>
#include <cstdlib>

#include "clock.h"
#include "dpmi.h"
#include "lowmem.h"
#include "machine.h"
#include "pic.h"
#include "pit.h"

namespace {

struct Machine {
    bool built = false;
    bool building = false;
    bool iflag = true;
    int delivering = 0;
    VpcConfig config;
    void (*idle_hooks[8])() = {};
    int idle_hook_count = 0;
    void (*dead_end)() = nullptr;
    uint64_t dry_since = kNever;
    uint64_t time_limit_ns = 0;      // 0: no limit
    uint64_t quiet_since = kNever;   // since when no input can come
    uint64_t next_limit_check = 0;
};

Machine& m() {
    static Machine* mm = new Machine();
    return *mm;
}

// Deliver every pending IRQ that the controllers let through.
void deliver_irqs() {
    Machine& mm = m();
    while (mm.iflag && mm.delivering < 8) {
        int vector = pic_acknowledge();
        if (vector < 0) return;
        PmVector v{};
        dpmi_get_protected_mode_interrupt_vector(vector, &v);
        // The processor clears the flag on entry; the return restores it.
        mm.iflag = false;
        ++mm.delivering;
        if (v.offset) v.offset();
        --mm.delivering;
        mm.iflag = true;
    }
}

// How often the time limit is looked at.
constexpr uint64_t kLimitCheckNs = 100 * kNsPerMs;

// Once no input is scheduled and none can come from outside, a run ends
// after the time limit: a program that waits for retraces, timers or
// sound for ever would otherwise never end headless.
void check_time_limit(uint64_t now) {
    Machine& mm = m();
    mm.next_limit_check = now + kLimitCheckNs;
    bool quiet = vclock_next_event(true) == kNever && !machine_input_live();
    if (!quiet) {
        mm.quiet_since = kNever;
        return;
    }
    if (mm.quiet_since == kNever) mm.quiet_since = now;
    if (now - mm.quiet_since < mm.time_limit_ns) return;
    vpc_shutdown();
    std::fprintf(stderr, "\nQELrt: %u virtual seconds passed with no input to come: the run ends\n",
                 mm.config.time_limit_s);
    std::_Exit(3);
}

}  // namespace

void disable() { m().iflag = false; }

void enable() {
    m().iflag = true;
    vpc_poll();
}

bool interrupts_enabled() { return m().iflag; }

void vpc_poll() {
    vpc_ensure();
    vclock_run_due();
    Machine& mm = m();
    if (mm.time_limit_ns) {
        uint64_t now = vclock_ns();
        if (now >= mm.next_limit_check) check_time_limit(now);
    }
    if (mm.iflag) deliver_irqs();
}

void vpc_idle() {
    vpc_ensure();
    Machine& mm = m();
    for (int i = 0; i < mm.idle_hook_count; ++i) mm.idle_hooks[i]();
    machine_idle_backends();
    uint64_t now = vclock_ns();
    if (vclock_mode() == ClockMode::Wall) {
        uint64_t next = vclock_next_event();
        uint64_t limit = now + 10 * kNsPerMs;
        vclock_wait_until(next < limit ? next : limit);
    } else {
        uint64_t next_input = vclock_next_event(true);
        uint64_t next = vclock_next_event();
        bool dry = next_input == kNever && machine_input_dry();
        if (!dry) {
            mm.dry_since = kNever;
        } else if (mm.dry_since == kNever) {
            mm.dry_since = now;
        }
        // Nothing will ever come, or only non-input events have come for a
        // virtual second: the program waits in vain.
        if (dry && (next == kNever || now - mm.dry_since >= 1000 * kNsPerMs)) {
            mm.dry_since = kNever;
            if (mm.dead_end) mm.dead_end();
            if (vclock_next_event() == kNever) vclock_spend(kNsPerMs);
        } else if (next != kNever) {
            vclock_wait_until(next);
        } else {
            vclock_spend(kNsPerMs);
        }
    }
    vpc_poll();
}

void vpc_add_idle_hook(void (*hook)()) {
    Machine& mm = m();
    if (mm.idle_hook_count < 8) mm.idle_hooks[mm.idle_hook_count++] = hook;
}

void vpc_set_dead_end_handler(void (*handler)()) { m().dead_end = handler; }

void vpc_ensure() {
    Machine& mm = m();
    if (mm.built || mm.building) return;
    vpc_reset(vpc_config_from_env());
}

void vpc_reset(const VpcConfig& config) {
    Machine& mm = m();
    mm.building = true;
    mm.config = config;
    mm.iflag = true;
    mm.delivering = 0;
    mm.dry_since = kNever;
    mm.time_limit_ns = uint64_t(config.time_limit_s) * 1000 * kNsPerMs;
    mm.quiet_since = kNever;
    mm.next_limit_check = 0;
    vclock_reset(config.clock);
    lowmem_reset();
    dpmi_reset();
    pic_reset();
    pic_attach();
    pit_reset();
    pit_attach();
    machine_reset_devices(config);
    mm.built = true;
    mm.building = false;
}

const VpcConfig& vpc_config() {
    vpc_ensure();
    return m().config;
}

void vpc_shutdown() {
    if (!m().built) return;
    machine_shutdown_devices();
}

void vpc_end_run() {
    vpc_shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
