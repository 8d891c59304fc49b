// Runs command bodies the way the engine does: fill the argument slots, call
// the dispatcher, read `ret_int` and `ret_str`. The fixture checks that each
// test leaves no counted allocation behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "interp/dispatch.h"
#include "runtime/core/alloc.h"
#include "runtime/run.h"

namespace cmdtest {

// One argument: an integer (or scaled real) or a text; a null text leaves
// the string slot empty.
struct Arg {
    bool is_text;
    int32_t value = 0;
    const char* text = nullptr;
    std::string storage;
    Arg(int32_t v) : is_text(false), value(v) {}
    Arg(const char* t) : is_text(true), text(t) {
        if (t) storage = t;
    }
    Arg(const std::string& t) : is_text(true), text(""), storage(t) {}
};

// Fill slot k from argument k and run command `number`; the status.
inline int call(int32_t number, std::initializer_list<Arg> args) {
    clear_arg_slots();
    int k = 0;
    for (const Arg& a : args) {
        if (a.is_text) {
            if (a.text) {
                char* s = static_cast<char*>(qmalloc(a.storage.size() + 1));
                std::memcpy(s, a.storage.data(), a.storage.size());
                s[a.storage.size()] = 0;
                arg_str[k] = s;
            }
        } else {
            arg_int[k] = a.value;
        }
        ++k;
    }
    arg_count = static_cast<uint8_t>(k);
    int status = run_sysproc(number);
    clear_arg_slots();
    return status;
}

// The string result of the last command ("" when there is none).
inline std::string ret_text() { return ret_str ? std::string(ret_str) : std::string(); }

// Each test is one run of the runtime with the default limits, started and
// ended as every run is; the last string result is freed and the
// allocation counter must balance.
struct CommandTest : testing::Test {
    int32_t counter_at_start = 0;
    void SetUp() override {
        qel_alloc_fail_after(0);
        counter_at_start = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        clear_arg_slots();
        qfree(ret_str);
        ret_str = nullptr;
        runtime_run_end();
        EXPECT_EQ(malfreecntr, counter_at_start) << "a counted allocation was not released";
    }
};

}  // namespace cmdtest
