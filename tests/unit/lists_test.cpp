// Linked lists: the current-node rules of every command, the data commands'
// bounds, and random sequences of commands checked against a plain model.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cmd_fixture.h"

namespace {

using ListTest = RunFixture;

TEST_F(ListTest, ListNumbersOutsideZeroToSixtyFourAreOutOfRange) {
    EXPECT_EQ(call(cLLInsert, {65, 10}), 12);
    EXPECT_EQ(call(cLLInsert, {-1, 10}), 12);
    for (int32_t number = cLLGetTotal; number <= cLLIsPrev; ++number)
        EXPECT_EQ(call(number, {65, 0, 0}), 12) << number;
    EXPECT_EQ(value_of(cLLInsert, {64, 1}), 0);
    EXPECT_EQ(value_of(cLLGetTotal, {64}), 1);
}

TEST_F(ListTest, InsertsFollowTheCurrentNode) {
    value_of(cLLInsert, {0, 1});
    EXPECT_EQ(value_of(cLLGetTotal, {0}), 1);
    value_of(cLLSetB, {0, 0, 'A'});
    value_of(cLLInsert, {0, 1});
    value_of(cLLSetB, {0, 0, 'B'});
    value_of(cLLInsert, {0, 1});
    value_of(cLLSetB, {0, 0, 'C'});
    EXPECT_EQ(value_of(cLLGetTotal, {0}), 3);
    value_of(cLLGetStart, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'A');
    value_of(cLLGetNext, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'B');
    value_of(cLLGetNext, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'C');
    value_of(cLLGetNext, {0});  // at the end nothing changes
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'C');
    EXPECT_EQ(value_of(cLLIsNext, {0}), 0);
    EXPECT_EQ(value_of(cLLIsPrev, {0}), 1);
}

TEST_F(ListTest, DeletingMovesToThePreviousOrTheNewFirstNode) {
    for (int c : {'A', 'B', 'C'}) {
        value_of(cLLInsert, {1, 1});
        value_of(cLLSetB, {1, 0, c});
    }
    value_of(cLLGetStart, {1});
    value_of(cLLGetNext, {1});
    value_of(cLLDelete, {1});  // B: A becomes current
    EXPECT_EQ(value_of(cLLGetB, {1, 0}), 'A');
    value_of(cLLDelete, {1});  // A, the first: C becomes first and current
    EXPECT_EQ(value_of(cLLGetB, {1, 0}), 'C');
    EXPECT_EQ(value_of(cLLGetTotal, {1}), 1);
    value_of(cLLDelete, {1});
    EXPECT_EQ(value_of(cLLGetTotal, {1}), 0);
    EXPECT_EQ(value_of(cLLGetDataLength, {1}), -1);
    value_of(cLLDelete, {1});  // nothing to delete
}

TEST_F(ListTest, AnEmptyListEndsIsNextAndIsPrevLoops) {
    EXPECT_EQ(value_of(cLLIsNext, {2}), 0);
    EXPECT_EQ(value_of(cLLIsPrev, {2}), 0);
    value_of(cLLGetNext, {2});
    value_of(cLLGetPrev, {2});
    value_of(cLLGetStart, {2});
    value_of(cLLGetEnd, {2});
    value_of(cLLSwapNext, {2});
    EXPECT_EQ(value_of(cLLGetDataLength, {2}), -1);
    EXPECT_EQ(value_of(cLLGetB, {2, 0}), 0);
    value_of(cLLSetB, {2, 0, 1});
    value_of(cLLClear, {2, 5});
    EXPECT_EQ(value_of(cLLGetTotal, {2}), 0);
}

TEST_F(ListTest, WordsAndLongsAreLittleEndianTwosComplement) {
    value_of(cLLInsert, {0, 8});
    value_of(cLLSetW, {0, 0, 258});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 2);
    EXPECT_EQ(value_of(cLLGetB, {0, 1}), 1);
    value_of(cLLSetW, {0, 2, -1});
    EXPECT_EQ(value_of(cLLGetW, {0, 2}), 0xFFFF);
    value_of(cLLSetD, {0, 4, -2});
    EXPECT_EQ(value_of(cLLGetD, {0, 4}), -2);
    EXPECT_EQ(value_of(cLLGetB, {0, 7}), 0xFF);
    EXPECT_EQ(value_of(cLLGetB, {0, 4}), 0xFE);
}

// Fields must lie wholly inside the node's length.
TEST_F(ListTest, DataCommandsIgnoreFieldsOutsideTheBlock) {
    value_of(cLLInsert, {0, 6});
    struct Row {
        int32_t set, get, offset;
        bool inside;
    } rows[] = {
        {cLLSetB, cLLGetB, 5, true},  {cLLSetB, cLLGetB, 6, false}, {cLLSetB, cLLGetB, -1, false},
        {cLLSetW, cLLGetW, 4, true},  {cLLSetW, cLLGetW, 5, false}, {cLLSetD, cLLGetD, 2, true},
        {cLLSetD, cLLGetD, 3, false}, {cLLSetD, cLLGetD, -1, false}, {cLLSetD, cLLGetD, INT32_MAX, false},
    };
    for (const Row& r : rows) {
        value_of(cLLClear, {0});
        value_of(r.set, {0, r.offset, 0x5A});
        EXPECT_EQ(value_of(r.get, {0, r.offset}), r.inside ? 0x5A : 0) << r.set << " at " << r.offset;
    }
}

TEST_F(ListTest, ClearWithALengthGivesAFreshZeroedBlock) {
    value_of(cLLInsert, {0, 10});
    value_of(cLLSetB, {0, 3, 9});
    value_of(cLLClear, {0, 5});
    EXPECT_EQ(value_of(cLLGetDataLength, {0}), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(value_of(cLLGetB, {0, i}), 0);
    value_of(cLLSetB, {0, 4, 9});
    value_of(cLLClear, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 4}), 0);
    EXPECT_EQ(value_of(cLLGetDataLength, {0}), 5);
    value_of(cLLClear, {0, -3});
    EXPECT_EQ(value_of(cLLGetDataLength, {0}), 0);
}

TEST_F(ListTest, SwapNextMovesTheDataWhileTheCurrentNodeStays) {
    value_of(cLLInsert, {0, 1});
    value_of(cLLSetB, {0, 0, 'A'});
    value_of(cLLInsert, {0, 2});
    value_of(cLLSetB, {0, 0, 'B'});
    value_of(cLLGetStart, {0});
    value_of(cLLSwapNext, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'B');
    EXPECT_EQ(value_of(cLLGetDataLength, {0}), 2);
    EXPECT_EQ(value_of(cLLIsPrev, {0}), 0);  // still the first node
    value_of(cLLGetNext, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'A');
    value_of(cLLSwapPrev, {0});
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 'B');
}

TEST_F(ListTest, AFailedBlockLeavesTheNodeInTheListWithoutData) {
    value_of(cLLInsert, {0, 4});
    qel_alloc_fail_after(2);  // the node is made, its block is not
    EXPECT_EQ(call(cLLInsert, {0, 4}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(cLLGetTotal, {0}), 2);
    EXPECT_EQ(value_of(cLLGetB, {0, 0}), 0);
    value_of(cLLSetD, {0, 0, 1});
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(cLLClear, {0, 8}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(cLLGetDataLength, {0}), -1);
    value_of(cLLClear, {0});
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(cLLInsert, {0, 4}), 3);  // no node at all
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(cLLGetTotal, {0}), 2);
}

TEST_F(ListTest, DeleteAllEmptiesTheListAndFreesEveryNode) {
    int32_t before = malfreecntr;
    for (int i = 0; i < 20; ++i) value_of(cLLInsert, {3, i});
    EXPECT_EQ(malfreecntr, before + 40);
    value_of(cLLDeleteAll, {3});
    EXPECT_EQ(malfreecntr, before);
    EXPECT_EQ(value_of(cLLGetTotal, {3}), 0);
    EXPECT_EQ(value_of(cLLGetDataLength, {3}), -1);
}

// The model: each list a vector of blocks and the current index (-1 none).
struct ModelList {
    std::vector<std::vector<uint8_t>> nodes;
    int current = -1;

    void start_if_none() {
        if (current < 0 && !nodes.empty()) current = 0;
    }
    std::vector<uint8_t>* cur() { return current < 0 ? nullptr : &nodes[current]; }
};

TEST_F(ListTest, RandomCommandSequencesMatchTheModel) {
    std::mt19937 rng(20240601);
    ModelList model[3];
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 20000; ++step) {
        int l = pick(3);
        ModelList& m = model[l];
        int op = pick(14);
        int32_t len = pick(12) - 1, offset = pick(14) - 1, value = static_cast<int32_t>(rng());
        switch (op) {
            case 0:
            case 1: {  // insert, weighted so the lists grow
                value_of(cLLInsert, {l, len});
                std::vector<uint8_t> block(len < 0 ? 0 : len, 0);
                if (m.nodes.empty()) {
                    m.nodes.push_back(block);
                    m.current = 0;
                } else {
                    m.start_if_none();
                    m.nodes.insert(m.nodes.begin() + (m.current + 1), block);
                    ++m.current;
                }
                break;
            }
            case 2:
                value_of(cLLDelete, {l});
                if (m.current >= 0) {
                    m.nodes.erase(m.nodes.begin() + m.current);
                    m.current = m.current > 0 ? m.current - 1 : (m.nodes.empty() ? -1 : 0);
                }
                break;
            case 3:
                value_of(cLLGetNext, {l});
                if (m.current < 0)
                    m.start_if_none();
                else if (m.current + 1 < static_cast<int>(m.nodes.size()))
                    ++m.current;
                break;
            case 4:
                value_of(cLLGetPrev, {l});
                if (m.current < 0)
                    m.start_if_none();
                else if (m.current > 0)
                    --m.current;
                break;
            case 5:
                value_of(cLLGetStart, {l});
                if (!m.nodes.empty()) m.current = 0;
                break;
            case 6:
                value_of(cLLGetEnd, {l});
                if (!m.nodes.empty()) m.current = static_cast<int>(m.nodes.size()) - 1;
                break;
            case 7: {
                bool forward = pick(2) == 1;
                value_of(forward ? cLLSwapNext : cLLSwapPrev, {l});
                m.start_if_none();
                int other = m.current + (forward ? 1 : -1);
                if (m.current >= 0 && other >= 0 && other < static_cast<int>(m.nodes.size()))
                    std::swap(m.nodes[m.current], m.nodes[other]);
                break;
            }
            case 8: {
                int width = 1 << pick(3);
                int32_t set = width == 1 ? cLLSetB : width == 2 ? cLLSetW : cLLSetD;
                value_of(set, {l, offset, value});
                if (auto* b = m.cur(); b && offset >= 0 && offset + width <= static_cast<int>(b->size()))
                    for (int i = 0; i < width; ++i) (*b)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
                break;
            }
            case 9:
                if (pick(2)) {
                    value_of(cLLClear, {l, len});
                    if (auto* b = m.cur()) b->assign(len < 0 ? 0 : len, 0);
                } else {
                    value_of(cLLClear, {l});
                    if (auto* b = m.cur()) std::fill(b->begin(), b->end(), 0);
                }
                break;
            case 10:
                if (pick(50) == 0) {
                    value_of(cLLDeleteAll, {l});
                    m.nodes.clear();
                    m.current = -1;
                }
                break;
            default:
                break;
        }
        // After every command the observable state agrees with the model.
        ASSERT_EQ(value_of(cLLGetTotal, {l}), static_cast<int32_t>(m.nodes.size())) << "step " << step;
        auto* b = m.cur();
        ASSERT_EQ(value_of(cLLGetDataLength, {l}), b ? static_cast<int32_t>(b->size()) : -1)
            << "step " << step;
        for (int i = 0; b && i < static_cast<int>(b->size()); ++i)
            ASSERT_EQ(value_of(cLLGetB, {l, i}), (*b)[i]) << "step " << step << " byte " << i;
        if (b && b->size() >= 4) {
            int32_t d = static_cast<int32_t>(uint32_t((*b)[0]) | uint32_t((*b)[1]) << 8 | uint32_t((*b)[2]) << 16 |
                                             uint32_t((*b)[3]) << 24);
            ASSERT_EQ(value_of(cLLGetD, {l, 0}), d);
            ASSERT_EQ(value_of(cLLGetW, {l, 0}), (*b)[0] | (*b)[1] << 8);
        }
        // LLIsNext and LLIsPrev first make the first node current.
        if (pick(4) == 0) {
            m.start_if_none();
            bool next = m.current >= 0 && m.current + 1 < static_cast<int>(m.nodes.size());
            bool prev = m.current > 0;
            ASSERT_EQ(value_of(cLLIsNext, {l}), next ? 1 : 0) << "step " << step;
            ASSERT_EQ(value_of(cLLIsPrev, {l}), prev ? 1 : 0) << "step " << step;
        }
    }
}

TEST_F(ListTest, RandomSwapsMatchTheModel) {
    std::mt19937 rng(7);
    ModelList m;
    for (int i = 0; i < 8; ++i) {
        value_of(cLLInsert, {5, i + 1});
        m.nodes.insert(m.nodes.begin() + (m.current + 1), std::vector<uint8_t>(i + 1, 0));
        ++m.current;
        value_of(cLLSetB, {5, 0, i});
        m.nodes[m.current][0] = static_cast<uint8_t>(i);
    }
    for (int step = 0; step < 2000; ++step) {
        switch (rng() % 4) {
            case 0:
                value_of(cLLSwapNext, {5});
                if (m.current + 1 < static_cast<int>(m.nodes.size())) std::swap(m.nodes[m.current], m.nodes[m.current + 1]);
                break;
            case 1:
                value_of(cLLSwapPrev, {5});
                if (m.current > 0) std::swap(m.nodes[m.current], m.nodes[m.current - 1]);
                break;
            case 2:
                value_of(cLLGetNext, {5});
                if (m.current + 1 < static_cast<int>(m.nodes.size())) ++m.current;
                break;
            default:
                value_of(cLLGetPrev, {5});
                if (m.current > 0) --m.current;
                break;
        }
        ASSERT_EQ(value_of(cLLGetDataLength, {5}), static_cast<int32_t>(m.nodes[m.current].size()))
            << step;
        ASSERT_EQ(value_of(cLLGetB, {5, 0}), m.nodes[m.current][0]) << step;
    }
    value_of(cLLGetStart, {5});
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        EXPECT_EQ(value_of(cLLGetB, {5, 0}), m.nodes[i][0]);
        value_of(cLLGetNext, {5});
    }
}

}  // namespace
