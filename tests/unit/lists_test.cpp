// Linked lists: the current-node rules of every command, the data commands'
// bounds, and random sequences of commands checked against a plain model.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/unit/cmd_fixture.h"

namespace {

using ListTest = RunFixture;

TEST_F(ListTest, ListNumbersOutsideZeroToSixtyFourAreOutOfRange) {
    EXPECT_EQ(call(kCmdLLInsert, {65, 10}), 12);
    EXPECT_EQ(call(kCmdLLInsert, {-1, 10}), 12);
    // The loop relies on the command numbers from LLGetTotal to LLIsPrev being consecutive.
    // LLInsert is not among them and is checked on its own above. The two extra zeros fill the
    // arguments that some of the commands take.
    for (int32_t number = kCmdLLGetTotal; number <= kCmdLLIsPrev; ++number)
        EXPECT_EQ(call(number, {65, 0, 0}), 12) << number;
    // 64 is the last valid number, so there are 65 lists.
    EXPECT_EQ(value_of(kCmdLLInsert, {64, 1}), 0);
    EXPECT_EQ(value_of(kCmdLLGetTotal, {64}), 1);
}

TEST_F(ListTest, InsertsFollowTheCurrentNode) {
    value_of(kCmdLLInsert, {0, 1});
    EXPECT_EQ(value_of(kCmdLLGetTotal, {0}), 1);
    // A new node becomes the current one, so the byte goes into the node just inserted. The next
    // insert lands behind it, which gives the order A, B, C.
    value_of(kCmdLLSetB, {0, 0, 'A'});
    value_of(kCmdLLInsert, {0, 1});
    value_of(kCmdLLSetB, {0, 0, 'B'});
    value_of(kCmdLLInsert, {0, 1});
    value_of(kCmdLLSetB, {0, 0, 'C'});
    EXPECT_EQ(value_of(kCmdLLGetTotal, {0}), 3);
    value_of(kCmdLLGetStart, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'A');
    value_of(kCmdLLGetNext, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'B');
    value_of(kCmdLLGetNext, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'C');
    value_of(kCmdLLGetNext, {0});  // at the end nothing changes
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'C');
    EXPECT_EQ(value_of(kCmdLLIsNext, {0}), 0);
    EXPECT_EQ(value_of(kCmdLLIsPrev, {0}), 1);
}

TEST_F(ListTest, DeletingMovesToThePreviousOrTheNewFirstNode) {
    for (int c : {'A', 'B', 'C'}) {
        value_of(kCmdLLInsert, {1, 1});
        value_of(kCmdLLSetB, {1, 0, c});
    }
    // After the loop C is current. Going to the start and one step on makes B current, with a
    // neighbour on both sides.
    value_of(kCmdLLGetStart, {1});
    value_of(kCmdLLGetNext, {1});
    value_of(kCmdLLDelete, {1});  // B: A becomes current
    EXPECT_EQ(value_of(kCmdLLGetB, {1, 0}), 'A');
    value_of(kCmdLLDelete, {1});  // A, the first: C becomes first and current
    EXPECT_EQ(value_of(kCmdLLGetB, {1, 0}), 'C');
    EXPECT_EQ(value_of(kCmdLLGetTotal, {1}), 1);
    value_of(kCmdLLDelete, {1});
    EXPECT_EQ(value_of(kCmdLLGetTotal, {1}), 0);
    // -1 means that there is no data block to measure, which differs from 0, a block of length
    // zero.
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {1}), -1);
    value_of(kCmdLLDelete, {1});  // nothing to delete
}

TEST_F(ListTest, AnEmptyListEndsIsNextAndIsPrevLoops) {
    EXPECT_EQ(value_of(kCmdLLIsNext, {2}), 0);
    EXPECT_EQ(value_of(kCmdLLIsPrev, {2}), 0);
    // None of these commands has a node to work on. They must return without an error and must not
    // create one, as the total of 0 at the end shows.
    value_of(kCmdLLGetNext, {2});
    value_of(kCmdLLGetPrev, {2});
    value_of(kCmdLLGetStart, {2});
    value_of(kCmdLLGetEnd, {2});
    value_of(kCmdLLSwapNext, {2});
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {2}), -1);
    EXPECT_EQ(value_of(kCmdLLGetB, {2, 0}), 0);
    value_of(kCmdLLSetB, {2, 0, 1});
    value_of(kCmdLLClear, {2, 5});
    EXPECT_EQ(value_of(kCmdLLGetTotal, {2}), 0);
}

TEST_F(ListTest, WordsAndLongsAreLittleEndianTwosComplement) {
    value_of(kCmdLLInsert, {0, 8});
    // 258 is 0102h, so the low byte 2 comes first and the high byte 1 second.
    value_of(kCmdLLSetW, {0, 0, 258});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 2);
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 1}), 1);
    value_of(kCmdLLSetW, {0, 2, -1});
    // A word is read back without a sign, so -1 returns as 65535. A long keeps its sign: -2 is
    // stored as FE FF FF FF and read as -2.
    EXPECT_EQ(value_of(kCmdLLGetW, {0, 2}), 0xFFFF);
    value_of(kCmdLLSetD, {0, 4, -2});
    EXPECT_EQ(value_of(kCmdLLGetD, {0, 4}), -2);
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 7}), 0xFF);
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 4}), 0xFE);
}

// Fields must lie wholly inside the node's length.
TEST_F(ListTest, DataCommandsIgnoreFieldsOutsideTheBlock) {
    value_of(kCmdLLInsert, {0, 6});
    // In a block of 6 bytes the last offset that fits is 5 for a byte, 4 for a word and 2 for a
    // long. The INT32_MAX row covers an offset to which the width cannot be added without
    // overflowing 32 bits.
    struct Row {
        int32_t set, get, offset;
        bool inside;
    } rows[] = {
        {kCmdLLSetB, kCmdLLGetB, 5, true},  {kCmdLLSetB, kCmdLLGetB, 6, false}, {kCmdLLSetB, kCmdLLGetB, -1, false},
        {kCmdLLSetW, kCmdLLGetW, 4, true},  {kCmdLLSetW, kCmdLLGetW, 5, false}, {kCmdLLSetD, kCmdLLGetD, 2, true},
        {kCmdLLSetD, kCmdLLGetD, 3, false}, {kCmdLLSetD, kCmdLLGetD, -1, false}, {kCmdLLSetD, kCmdLLGetD, INT32_MAX, false},
    };
    for (const Row& r : rows) {
        // The block is zeroed so that a value from an earlier row cannot be read by mistake. 5Ah
        // fits in one byte, so it reads back the same at all three widths, and a field outside the
        // block reads as 0.
        value_of(kCmdLLClear, {0});
        value_of(r.set, {0, r.offset, 0x5A});
        EXPECT_EQ(value_of(r.get, {0, r.offset}), r.inside ? 0x5A : 0) << r.set << " at " << r.offset;
    }
}

TEST_F(ListTest, ClearWithALengthGivesAFreshZeroedBlock) {
    value_of(kCmdLLInsert, {0, 10});
    value_of(kCmdLLSetB, {0, 3, 9});
    // With a length the old block is replaced, so the 9 at offset 3 is gone. Without a length,
    // further down, the block keeps its size and only its bytes are zeroed.
    value_of(kCmdLLClear, {0, 5});
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {0}), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(value_of(kCmdLLGetB, {0, i}), 0);
    value_of(kCmdLLSetB, {0, 4, 9});
    value_of(kCmdLLClear, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 4}), 0);
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {0}), 5);
    // A negative length is taken as 0 and still gives a block, so the length reads 0 and not -1.
    value_of(kCmdLLClear, {0, -3});
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {0}), 0);
}

TEST_F(ListTest, SwapNextMovesTheDataWhileTheCurrentNodeStays) {
    value_of(kCmdLLInsert, {0, 1});
    value_of(kCmdLLSetB, {0, 0, 'A'});
    // The two nodes have different lengths, so the checks can tell that the length moves together
    // with the bytes.
    value_of(kCmdLLInsert, {0, 2});
    value_of(kCmdLLSetB, {0, 0, 'B'});
    value_of(kCmdLLGetStart, {0});
    value_of(kCmdLLSwapNext, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'B');
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {0}), 2);
    EXPECT_EQ(value_of(kCmdLLIsPrev, {0}), 0);  // still the first node
    value_of(kCmdLLGetNext, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'A');
    // The current node is now the second one. Swapping backwards brings B back to it and returns A
    // to the first node.
    value_of(kCmdLLSwapPrev, {0});
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 'B');
}

TEST_F(ListTest, AFailedBlockLeavesTheNodeInTheListWithoutData) {
    value_of(kCmdLLInsert, {0, 4});
    qel_alloc_fail_after(2);  // the node is made, its block is not
    EXPECT_EQ(call(kCmdLLInsert, {0, 4}), 3);
    qel_alloc_fail_after(0);
    // The node was linked in before its block was asked for, so it counts in the total and its
    // data commands must cope with having no block.
    EXPECT_EQ(value_of(kCmdLLGetTotal, {0}), 2);
    EXPECT_EQ(value_of(kCmdLLGetB, {0, 0}), 0);
    value_of(kCmdLLSetD, {0, 0, 1});
    qel_alloc_fail_after(1);
    // Clear with a length needs one new block. When that fails the node stays without data, and
    // the length reads -1.
    EXPECT_EQ(call(kCmdLLClear, {0, 8}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {0}), -1);
    value_of(kCmdLLClear, {0});
    qel_alloc_fail_after(1);
    // This time the first allocation fails, so nothing is linked in and the total stays at 2.
    EXPECT_EQ(call(kCmdLLInsert, {0, 4}), 3);  // no node at all
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(kCmdLLGetTotal, {0}), 2);
}

TEST_F(ListTest, DeleteAllEmptiesTheListAndFreesEveryNode) {
    int32_t before = malfreecntr;
    for (int i = 0; i < 20; ++i) value_of(kCmdLLInsert, {3, i});
    // Each insert makes two allocations, the node and its block, so 20 inserts add 40. The first
    // has length 0 and still counts for two.
    EXPECT_EQ(malfreecntr, before + 40);
    value_of(kCmdLLDeleteAll, {3});
    // The counter is back at its starting value, so both parts of the 20 nodes were freed.
    EXPECT_EQ(malfreecntr, before);
    EXPECT_EQ(value_of(kCmdLLGetTotal, {3}), 0);
    EXPECT_EQ(value_of(kCmdLLGetDataLength, {3}), -1);
}

// The model: each list a vector of blocks and the current index (-1 none).
struct ModelList {
    std::vector<std::vector<uint8_t>> nodes;
    int current = -1;

    void start_if_none() {
        // An empty list is left without a current node.
        if (current < 0 && !nodes.empty()) current = 0;
    }
    // The pointer refers into the vector, so it is only good until nodes is changed again.
    std::vector<uint8_t>* cur() { return current < 0 ? nullptr : &nodes[current]; }
};

TEST_F(ListTest, RandomCommandSequencesMatchTheModel) {
    // The fixed seed gives the same sequence in every run, so a step number in a failure message
    // can be reproduced.
    std::mt19937 rng(20240601);
    ModelList model[3];
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 20000; ++step) {
        int l = pick(3);
        ModelList& m = model[l];
        // Values 11 to 13 fall to the default and issue no command, so those steps only repeat the
        // checks.
        int op = pick(14);
        // Lengths run from -1 to 10 and offsets from -1 to 12, so both cover negative values, and
        // the offsets go past the end of the longest block.
        int32_t len = pick(12) - 1, offset = pick(14) - 1, value = static_cast<int32_t>(rng());
        switch (op) {
            case 0:
            case 1: {  // insert, weighted so the lists grow
                value_of(kCmdLLInsert, {l, len});
                std::vector<uint8_t> block(len < 0 ? 0 : len, 0);
                if (m.nodes.empty()) {
                    m.nodes.push_back(block);
                    m.current = 0;
                } else {
                    m.start_if_none();
                    // The new block goes directly behind the current one and becomes current
                    // itself. With the current index 1 in a list of three, it is inserted at index
                    // 2.
                    m.nodes.insert(m.nodes.begin() + (m.current + 1), block);
                    ++m.current;
                }
                break;
            }
            case 2:
                value_of(kCmdLLDelete, {l});
                if (m.current >= 0) {
                    m.nodes.erase(m.nodes.begin() + m.current);
                    // The previous node becomes current. If the first was deleted, index 0 now
                    // names the node that followed it, or the index is -1 when the list is empty.
                    m.current = m.current > 0 ? m.current - 1 : (m.nodes.empty() ? -1 : 0);
                }
                break;
            case 3:
                value_of(kCmdLLGetNext, {l});
                // With no current node the command makes the first one current and does not step
                // past it.
                if (m.current < 0)
                    m.start_if_none();
                else if (m.current + 1 < static_cast<int>(m.nodes.size()))
                    ++m.current;
                break;
            case 4:
                value_of(kCmdLLGetPrev, {l});
                if (m.current < 0)
                    m.start_if_none();
                else if (m.current > 0)
                    --m.current;
                break;
            case 5:
                value_of(kCmdLLGetStart, {l});
                if (!m.nodes.empty()) m.current = 0;
                break;
            case 6:
                value_of(kCmdLLGetEnd, {l});
                if (!m.nodes.empty()) m.current = static_cast<int>(m.nodes.size()) - 1;
                break;
            case 7: {
                bool forward = pick(2) == 1;
                value_of(forward ? kCmdLLSwapNext : kCmdLLSwapPrev, {l});
                m.start_if_none();
                // Only the contents change places and the index stays. In an empty list current is
                // still -1 here, so the test below refuses the swap.
                int other = m.current + (forward ? 1 : -1);
                if (m.current >= 0 && other >= 0 && other < static_cast<int>(m.nodes.size()))
                    std::swap(m.nodes[m.current], m.nodes[other]);
                break;
            }
            case 8: {
                // The shift gives a width of 1, 2 or 4 bytes.
                int width = 1 << pick(3);
                int32_t set = width == 1 ? kCmdLLSetB : width == 2 ? kCmdLLSetW : kCmdLLSetD;
                value_of(set, {l, offset, value});
                // The value is stored low byte first, and only if the whole field fits. Four bytes
                // at offset 7 of a 10-byte block would need 11, so nothing is written, not even
                // the part that fits.
                if (auto* b = m.cur(); b && offset >= 0 && offset + width <= static_cast<int>(b->size()))
                    for (int i = 0; i < width; ++i) (*b)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
                break;
            }
            case 9:
                // Half of these steps give a length, which replaces the block; the others zero the
                // bytes and keep the size.
                if (pick(2)) {
                    value_of(kCmdLLClear, {l, len});
                    if (auto* b = m.cur()) b->assign(len < 0 ? 0 : len, 0);
                } else {
                    value_of(kCmdLLClear, {l});
                    if (auto* b = m.cur()) std::fill(b->begin(), b->end(), 0);
                }
                break;
            case 10:
                // The list is emptied in only one of 50 of these steps, so that it has time to
                // grow between.
                if (pick(50) == 0) {
                    value_of(kCmdLLDeleteAll, {l});
                    m.nodes.clear();
                    m.current = -1;
                }
                break;
            default:
                break;
        }
        // After every command the observable state agrees with the model.
        ASSERT_EQ(value_of(kCmdLLGetTotal, {l}), static_cast<int32_t>(m.nodes.size())) << "step " << step;
        auto* b = m.cur();
        ASSERT_EQ(value_of(kCmdLLGetDataLength, {l}), b ? static_cast<int32_t>(b->size()) : -1)
            << "step " << step;
        for (int i = 0; b && i < static_cast<int>(b->size()); ++i)
            ASSERT_EQ(value_of(kCmdLLGetB, {l, i}), (*b)[i]) << "step " << step << " byte " << i;
        if (b && b->size() >= 4) {
            // The bytes are joined as unsigned numbers, since a high byte of 80h or more would
            // otherwise be shifted into the sign bit. The word is compared without a sign.
            int32_t d = static_cast<int32_t>(uint32_t((*b)[0]) | uint32_t((*b)[1]) << 8 | uint32_t((*b)[2]) << 16 |
                                             uint32_t((*b)[3]) << 24);
            ASSERT_EQ(value_of(kCmdLLGetD, {l, 0}), d);
            ASSERT_EQ(value_of(kCmdLLGetW, {l, 0}), (*b)[0] | (*b)[1] << 8);
        }
        // LLIsNext and LLIsPrev first make the first node current.
        if (pick(4) == 0) {
            // The two queries can change the current node, so the model has to make the same
            // change before it works out the answers.
            m.start_if_none();
            bool next = m.current >= 0 && m.current + 1 < static_cast<int>(m.nodes.size());
            bool prev = m.current > 0;
            ASSERT_EQ(value_of(kCmdLLIsNext, {l}), next ? 1 : 0) << "step " << step;
            ASSERT_EQ(value_of(kCmdLLIsPrev, {l}), prev ? 1 : 0) << "step " << step;
        }
    }
}

TEST_F(ListTest, RandomSwapsMatchTheModel) {
    std::mt19937 rng(7);
    ModelList m;
    // Node i gets length i + 1 and first byte i. Length and byte together show which block a node
    // holds, so a swap that moved only one of them would be noticed.
    for (int i = 0; i < 8; ++i) {
        value_of(kCmdLLInsert, {5, i + 1});
        // For the first node current is -1, so the position is 0; after that the new node goes
        // behind the current one.
        m.nodes.insert(m.nodes.begin() + (m.current + 1), std::vector<uint8_t>(i + 1, 0));
        ++m.current;
        value_of(kCmdLLSetB, {5, 0, i});
        m.nodes[m.current][0] = static_cast<uint8_t>(i);
    }
    for (int step = 0; step < 2000; ++step) {
        switch (rng() % 4) {
            // Eight nodes are in the list and none is deleted, so there is always a current node
            // and the model needs no empty case.
            case 0:
                value_of(kCmdLLSwapNext, {5});
                if (m.current + 1 < static_cast<int>(m.nodes.size())) std::swap(m.nodes[m.current], m.nodes[m.current + 1]);
                break;
            case 1:
                value_of(kCmdLLSwapPrev, {5});
                if (m.current > 0) std::swap(m.nodes[m.current], m.nodes[m.current - 1]);
                break;
            case 2:
                value_of(kCmdLLGetNext, {5});
                if (m.current + 1 < static_cast<int>(m.nodes.size())) ++m.current;
                break;
            default:
                value_of(kCmdLLGetPrev, {5});
                if (m.current > 0) --m.current;
                break;
        }
        ASSERT_EQ(value_of(kCmdLLGetDataLength, {5}), static_cast<int32_t>(m.nodes[m.current].size()))
            << step;
        ASSERT_EQ(value_of(kCmdLLGetB, {5, 0}), m.nodes[m.current][0]) << step;
    }
    // The steps above check the current node only. This walk compares the order of the whole list;
    // the last LLGetNext, at the end, changes nothing.
    value_of(kCmdLLGetStart, {5});
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        EXPECT_EQ(value_of(kCmdLLGetB, {5, 0}), m.nodes[i][0]);
        value_of(kCmdLLGetNext, {5});
    }
}

}  // namespace
