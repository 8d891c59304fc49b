// Sort and DimTop over the program's arrays: the array records are built by
// hand as the compiler and Dim leave them, and Sort's result is compared with
// the neighbour-exchanging bubble sort that defines its order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "interp/ctables.h"
#include "runtime/core/commands.h"
#include "runtime/core/strings.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;

namespace {

// Array records linked into the compile-time list for one test, freed after it.
struct ArraysTest : cmdtest::CommandTest {
    Array* saved = nullptr;
    std::vector<Array*> made;
    int32_t next_id = 9000;

    void SetUp() override {
        CommandTest::SetUp();
        saved = arrays;
    }
    void TearDown() override {
        arrays = saved;
        for (Array* a : made) {
            if (a->texts)
                for (int32_t i = 0; i < a->count + 2; ++i) qfree(a->texts[i]);
            qfree(a->texts);
            qfree(a->ints);
            delete a;
        }
        CommandTest::TearDown();
    }
    // A record of `type` with the sizes given (bound + 1 each); dims 0 and
    // no elements when `sizes` is empty.
    Array* make(uint8_t type, std::vector<int32_t> sizes, bool dimension = true) {
        Array* a = new Array{};
        a->type = type;
        a->id = next_id++;
        a->dims = static_cast<uint8_t>(sizes.size());
        int32_t count = 1;
        for (size_t i = 0; i < sizes.size(); ++i) {
            a->size[i] = sizes[i];
            count *= sizes[i];
        }
        if (dimension && !sizes.empty()) {
            a->count = count;
            if (type == kTypeString)
                a->texts = static_cast<char**>(qcalloc(static_cast<size_t>(count) + 2, sizeof(char*)));
            else
                a->ints = static_cast<int32_t*>(qcalloc(static_cast<size_t>(count) + 2, sizeof(int32_t)));
        }
        a->link = arrays;
        arrays = a;
        made.push_back(a);
        return a;
    }
};

// The order Sort is defined by: passes of neighbour exchanges until none.
template <typename T, typename Gt>
void bubble_sort(std::vector<T>& v, Gt gt) {
    if (v.size() < 2) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < v.size(); ++i)
            if (gt(v[i], v[i + 1])) {
                std::swap(v[i], v[i + 1]);
                exchanged = true;
            }
    }
}

TEST_F(ArraysTest, SortOfRandomIntegerArraysMatchesTheBubbleSort) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        int32_t n = 1 + static_cast<int32_t>(rng() % 300);
        Array* a = make(round % 2 ? kTypeReal : kTypeInt, {n});
        std::vector<int32_t> expect(n);
        for (int32_t i = 0; i < n; ++i) {
            // Few distinct values, and both signs and the extremes.
            uint32_t r = rng();
            int32_t v = static_cast<int32_t>(r % 21) - 10;
            if (r % 50 == 0) v = INT32_MIN;
            if (r % 50 == 1) v = INT32_MAX;
            a->ints[i] = expect[i] = v;
        }
        bubble_sort(expect, [](int32_t x, int32_t y) { return x > y; });
        ASSERT_EQ(call(kCmdSort, {a->id, a->type}), 0);
        EXPECT_EQ(std::vector<int32_t>(a->ints, a->ints + n), expect) << "round " << round;
    }
}

TEST_F(ArraysTest, SortOfRandomStringArraysMatchesTheBubbleSortElementForElement) {
    // Letters of both cases compare equal, so the order of "ab" and "AB" shows
    // whether the sort kept the bubble sort's stability; the blocks are
    // compared by identity, not only by text.
    const char* pool[] = {"a", "A", "ab", "AB", "aB", "b", "B", "abc", "", "\x80", "\xFFz", "[", "z", "Z9"};
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        int32_t n = 1 + static_cast<int32_t>(rng() % 200);
        Array* a = make(kTypeString, {n});
        std::vector<char*> expect(n);
        for (int32_t i = 0; i < n; ++i) {
            uint32_t r = rng() % 16;
            a->texts[i] = r < 14 ? qstrdup(pool[r]) : nullptr;  // some elements never assigned
            expect[i] = a->texts[i];
        }
        bubble_sort(expect, [](const char* x, const char* y) { return str_collate_gt(x, y) != 0; });
        ASSERT_EQ(call(kCmdSort, {a->id, kTypeString}), 0);
        EXPECT_EQ(std::vector<char*>(a->texts, a->texts + n), expect) << "round " << round;
    }
}

TEST_F(ArraysTest, SortedStringsPutBAfterCapitalAAndLowerABeforeB) {
    Array* a = make(kTypeString, {4});
    const char* in[] = {"B", "b", "A", "a"};
    for (int i = 0; i < 4; ++i) a->texts[i] = qstrdup(in[i]);
    ASSERT_EQ(call(kCmdSort, {a->id, kTypeString}), 0);
    std::vector<std::string> got(a->texts, a->texts + 4);
    EXPECT_EQ(got, (std::vector<std::string>{"A", "a", "B", "b"}));
}

TEST_F(ArraysTest, SortRefusesWhatIsNotASingleDimensionArray) {
    Array* two = make(kTypeInt, {3, 4});
    EXPECT_EQ(call(kCmdSort, {two->id, kTypeInt}), 65);
    Array* never = make(kTypeInt, {4}, false);  // used but never dimensioned
    EXPECT_EQ(call(kCmdSort, {never->id, kTypeInt}), 46);
    EXPECT_EQ(call(kCmdSort, {-1, kTypeInt}), 46);
    Array* unallocated = make(kTypeString, {5});
    qfree(unallocated->texts);
    unallocated->texts = nullptr;  // strings never allocated: left as it is
    EXPECT_EQ(call(kCmdSort, {unallocated->id, kTypeString}), 0);
}

TEST_F(ArraysTest, DimTopGivesTheHighestIndexOfADimension) {
    Array* b = make(kTypeInt, {2, 3, 4});  // Dim B(1,2,3)
    struct {
        int32_t dim, status, top;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {0, 12, 0}, {4, 12, 0}, {-1, 12, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdDimTop, {c.dim, b->id, kTypeInt}), c.status) << c.dim;
        EXPECT_EQ(ret_int, c.top) << c.dim;
    }
    Array* one = make(kTypeString, {11});  // Dim S$(10)
    ASSERT_EQ(call(kCmdDimTop, {1, one->id, kTypeString}), 0);
    EXPECT_EQ(ret_int, 10);
    EXPECT_EQ(call(kCmdDimTop, {2, one->id, kTypeString}), 12);
    Array* never = make(kTypeInt, {5}, false);
    EXPECT_EQ(call(kCmdDimTop, {1, never->id, kTypeInt}), 46);
    EXPECT_EQ(call(kCmdDimTop, {1, 123456, kTypeInt}), 46);
}

}  // namespace
