// Prints the command entry-point prototypes that compiled/qel_lib.h must
// hold, generated from the command table; the header test compares them.
#include <cstdio>

#include "translator/qel2c.h"

// Writes the prototype block to standard output.
int main() {
    std::fputs(qel2c::entry_point_prototypes().c_str(), stdout);
    return 0;
}
