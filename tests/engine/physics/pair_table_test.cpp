#include "engine/physics/pair_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

using engine::PairTable;

namespace {

// Random adds and removes against a plain map. The table starts at 4 cells so probe runs
// collide, wrap past the end and are cut by removals; it grows on the way to a few hundred.
TEST(PairTable, FindsWhatWasAddedAndNothingElseThroughAddsRemovesAndGrowth) {
    PairTable table(4);
    std::map<uint64_t, uint32_t> reference;
    std::mt19937 random(7);
    // Few distinct sides, so the same pairs come and go many times.
    std::uniform_int_distribution<uint32_t> side(0, 40);
    for (uint32_t step = 0; step < 20000; ++step) {
        uint64_t key = PairTable::Key(side(random), side(random));
        // Mostly adds early on, mostly removes later: the table fills up, then drains.
        bool add = (random() % 100) < (step < 10000 ? 70u : 30u);
        auto it = reference.find(key);
        if (add && it == reference.end()) {
            table.Insert(key, step);
            reference[key] = step;
        } else if (!add && it != reference.end()) {
            table.Erase(key);
            reference.erase(it);
        }
        ASSERT_EQ(table.size(), reference.size()) << "step " << step;
        if (step % 97 == 0) {
            for (uint32_t a = 0; a <= 40; ++a) {
                for (uint32_t b = a; b <= 40; ++b) {
                    uint64_t k = PairTable::Key(a, b);
                    auto found = reference.find(k);
                    uint32_t expected = found == reference.end() ? PairTable::kNone : found->second;
                    ASSERT_EQ(table.Find(k), expected) << a << "-" << b << " at step " << step;
                }
            }
        }
    }
}

TEST(PairTable, EitherOrderOfTheSidesIsTheSamePair) {
    PairTable table;
    table.Insert(PairTable::Key(9, 2), 5);
    EXPECT_EQ(table.Find(PairTable::Key(2, 9)), 5u);
    table.Erase(PairTable::Key(2, 9));
    EXPECT_EQ(table.Find(PairTable::Key(9, 2)), PairTable::kNone);
    table.Erase(PairTable::Key(9, 2));  // absent: nothing happens
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
