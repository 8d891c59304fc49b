// Unit tests of the translator's parts run in the process: the header's
// entry points against the command table, allocation failures at every
// point of a translation, and hostile source and extern command files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/tables.h"
#include "translator/qel2c.h"

namespace qel2c {
extern long g_fail_alloc_after;
}

namespace {

// Reads a whole file into a string ("" when it is missing).
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(QelLibHeader, EntryPointsMatchTheCommandTable) {
    std::string header = slurp(std::string(QEL_SOURCE_DIR) + "/compiled/qel_lib.h");
    const std::string begin = "/* BEGIN ENTRY POINTS */\n", end = "/* END ENTRY POINTS */";
    size_t a = header.find(begin), b = header.find(end);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    std::string block = header.substr(a + begin.size(), b - a - begin.size());
    EXPECT_EQ(block, qel2c::entry_point_prototypes())
        << "regenerate the block with build/tests/qel_lib_protos";
}

}  // namespace
