// A small fixture for testing command bodies through the dispatcher: it
// fills the argument slots as the engine does, runs the command and checks
// that every counted allocation is released by the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "interp/dispatch.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/commands.h"
#include "runtime/run.h"
#include "tests/unit/commands_call.h"

using cmdtest::Arg;
using cmdtest::call;

// A run of the runtime with the default limits, started and ended as every
// run is; the allocation count must come back to where it was.
struct RunFixture : testing::Test {
    int32_t count_before = 0;
    void SetUp() override {
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        release_ret_str();
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    // Release the last string result as the next command would.
    static void release_ret_str() {
        qfree(ret_str);
        ret_str = nullptr;
    }
};

// Run a command that must succeed and return its integer result.
inline int32_t value_of(int32_t number, std::initializer_list<Arg> args) {
    int status = call(number, args);
    EXPECT_EQ(status, 0) << "command " << number;
    return ret_int;
}

// The bytes of bank n (none when it is not reserved).
inline std::vector<uint8_t> bytes_of(int32_t n) {
    if (!mem_bank[n - 1]) return {};
    return std::vector<uint8_t>(mem_bank[n - 1], mem_bank[n - 1] + mem_bsize[n - 1]);
}
