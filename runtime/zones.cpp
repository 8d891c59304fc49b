// The zone table and the zone commands: reserving, setting and testing
// numbered rectangles. The arrays come from the counted allocator and are
// released at run end or by the next ReserveZone.
#include "runtime/zones.h"

#include "runtime/core/alloc.h"
#include "runtime/core/status.h"
#include "runtime/input_commands.h"
#include "runtime/mouse.h"

ZoneState zones{};

void free_zones() {
    qfree(zones.zones_x);
    qfree(zones.zones_y);
    qfree(zones.zones_xx);
    qfree(zones.zones_yy);
    zones = ZoneState{};
}

int reserve_zone(int32_t count) {
    if (count <= 0) return kOutOfRange;
    free_zones();
    // Zones are numbered 1 to count, so every one of the count + 1 entries
    // is cleared, the last zone's included.
    const size_t n = static_cast<size_t>(count) + 1;
    int32_t* x = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    int32_t* y = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    int32_t* xx = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    int32_t* yy = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    if (!x || !y || !xx || !yy) {
        qfree(x);
        qfree(y);
        qfree(xx);
        qfree(yy);
        return kOutOfMemory;
    }
    zones = ZoneState{count, x, y, xx, yy};
    return kOk;
}

int set_zone(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (zones.zonetotal == 0) return kZoneNotReserved;
    if (n < 1 || n > zones.zonetotal) return kOutOfRange;
    zones.zones_x[n] = x1;
    zones.zones_y[n] = y1;
    zones.zones_xx[n] = x2;
    zones.zones_yy[n] = y2;
    return kOk;
}

namespace {

// The lowest zone holding (x, y), edges included; 0 when none.
int32_t find_zone(int32_t x, int32_t y) {
    for (int32_t n = 1; n <= zones.zonetotal; ++n)
        if (ms_box(zones.zones_x[n], zones.zones_y[n], zones.zones_xx[n], zones.zones_yy[n], x, y)) return n;
    return 0;
}

}  // namespace

int zone_at(int32_t x, int32_t y, int32_t* out) {
    *out = find_zone(x, y);
    return kOk;
}

int mouse_zone(int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    int32_t x, y;
    mouse_position_in_mode(&x, &y);
    *out = find_zone(x, y);
    return kOk;
}
