// The virtual clock: a nanosecond counter that the machine's costs advance,
// the list of timed event sources, and the wall-clock variant that follows
// the host's monotonic clock.
#include "clock.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

struct ClockState {
    ClockMode mode = ClockMode::Virtual;
    uint64_t virtual_ns = 0;
    uint64_t wall_start_ns = 0;
    std::vector<TimedSource*> sources;
    bool running_due = false;
};

ClockState& state() {
    static ClockState* s = new ClockState();
    return *s;
}

// The host's monotonic clock in nanoseconds.
uint64_t host_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

}  // namespace

uint64_t vclock_ns() {
    ClockState& s = state();
    if (s.mode == ClockMode::Wall) return host_ns() - s.wall_start_ns;
    return s.virtual_ns;
}

void vclock_spend(uint64_t ns) {
    ClockState& s = state();
    if (s.mode == ClockMode::Virtual) s.virtual_ns += ns;
}

void vclock_wait_until(uint64_t t) {
    ClockState& s = state();
    if (s.mode == ClockMode::Virtual) {
        s.virtual_ns = std::max(s.virtual_ns, t);
        return;
    }
    uint64_t now = vclock_ns();
    if (t <= now) return;
    uint64_t d = t - now;
    timespec ts{static_cast<time_t>(d / 1000000000ull), static_cast<long>(d % 1000000000ull)};
    nanosleep(&ts, nullptr);
}

ClockMode vclock_mode() { return state().mode; }

void vclock_reset(ClockMode mode) {
    ClockState& s = state();
    s.mode = mode;
    s.virtual_ns = 0;
    s.wall_start_ns = host_ns();
}

void vclock_add_source(TimedSource* src) {
    auto& v = state().sources;
    if (std::find(v.begin(), v.end(), src) == v.end()) v.push_back(src);
}

void vclock_remove_source(TimedSource* src) {
    auto& v = state().sources;
    v.erase(std::remove(v.begin(), v.end(), src), v.end());
}

uint64_t vclock_next_event(bool inputs_only) {
    uint64_t t = kNever;
    for (TimedSource* src : state().sources)
        if (!inputs_only || src->is_input()) t = std::min(t, src->next_event_ns());
    return t;
}

void vclock_run_due() {
    ClockState& s = state();
    if (s.running_due) return;  // an event's own port accesses must not re-enter
    s.running_due = true;
    uint64_t now = vclock_ns();
    // Copy: a source may add or remove sources while it runs. The few
    // sources a machine has fit on the stack; more take the heap.
    constexpr size_t kOnStack = 32;
    const size_t n = s.sources.size();
    if (n <= kOnStack) {
        TimedSource* list[kOnStack];
        std::copy(s.sources.begin(), s.sources.end(), list);
        for (size_t i = 0; i < n; ++i)
            if (list[i]->next_event_ns() <= now) list[i]->run_due(now);
    } else {
        std::vector<TimedSource*> list = s.sources;
        for (TimedSource* src : list)
            if (src->next_event_ns() <= now) src->run_due(now);
    }
    s.running_due = false;
}
