// The one-degree sine and cosine tables of a run.
#include "runtime/trig_tables.h"

#include <cmath>

float sin_table[kTrigEntries];
float cos_table[kTrigEntries];

void fill_trig_tables() {
    float angle = 0.0f;
    for (int i = 0; i < kTrigEntries; ++i) {
        sin_table[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
        cos_table[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
        angle += 0.017453f;
    }
}
