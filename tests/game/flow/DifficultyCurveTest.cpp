/*
 * Checks that measured level difficulty rises along the play order. CurveFaults turns names and
 * figures into a list of fault messages, so that an empty list means a good curve and a failing
 * test prints which levels break it. One test feeds it made-up figures; the other feeds it the
 * figures kept for the shipped levels, which must exist for every level before the curve is
 * judged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "game/flow/LevelStartup.h"
#include "tests/game/flow/LevelFigures.h"
#include "tests/game/support/GameTest.h"

namespace {

// The levels in play order, in blocks of ten (the last may be shorter): each block is harder
// on average than the one before, and no level is easier than the easiest of the block before
// its own, so a breather level may follow a hard one without the curve falling back.
std::vector<std::string> CurveFaults(const std::vector<std::string>& names,
                                     const std::vector<double>& figures) {
    constexpr std::size_t kBlock = 10;
    std::vector<std::string> faults;
    // -1 stands for "no block yet": the first block is then compared with nothing. This relies on
    // figures that are zero or more.
    double previousMean = -1, previousEasiest = -1;
    for (std::size_t start = 0; start < figures.size(); start += kBlock) {
        auto begin = figures.begin() + static_cast<long>(start);
        // The last block is cut at the end of the figures: 13 figures give blocks of 10 and 3, and
        // the mean divides by the actual length.
        auto end = figures.begin() + static_cast<long>(std::min(start + kBlock, figures.size()));
        double mean = std::accumulate(begin, end, 0.0) / static_cast<double>(end - begin);
        if (previousMean >= 0 && mean <= previousMean) {
            faults.push_back("levels " + std::to_string(start + 1) +
                             " on are not harder than the ten before");
        }
        for (auto it = begin; it != end; ++it) {
            // Strictly less, so a level equal to the easiest of the block before passes.
            if (*it < previousEasiest) {
                faults.push_back(names[static_cast<std::size_t>(it - figures.begin())] +
                                 " is easier than every level of the block before");
            }
        }
        previousMean = mean;
        previousEasiest = *std::min_element(begin, end);
    }
    return faults;
}

TEST(DifficultyCurve, ABlockEasierThanTheOneBeforeOrALevelBelowItIsAFault) {
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G",
                                            "H", "I", "J", "K", "L", "M"};
    // Means are 20 / 10 = 2 and 9 / 3 = 3. The closing 2 is a breather, allowed because the first
    // block's easiest is 1.
    std::vector<double> rising = {1, 1, 2, 1, 2, 2, 3, 2, 3, 3, 3, 4, 2};
    EXPECT_EQ(std::vector<std::string>{}, CurveFaults(names, rising));
    std::vector<double> breatherTooEasy = rising;
    // The second mean drops to 7.5 / 3 = 2.5, still above 2, so the single level is the one fault.
    breatherTooEasy[12] = 0.5;
    EXPECT_EQ(std::vector<std::string>{"M is easier than every level of the block before"},
              CurveFaults(names, breatherTooEasy));
    std::vector<double> flat = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(std::vector<std::string>{"levels 11 on are not harder than the ten before"},
              CurveFaults(names, flat));
}

class ShippedCurve : public GameTestSupport::GameTest {};

TEST_F(ShippedCurve, TheLevelsGrowHarderAlongTheList) {
    std::string error;
    const std::vector<std::string> names = Game::Scripts::Controllers::ShippedLevels(error);
    ASSERT_LE(50u, names.size()) << error;
    std::vector<double> figures;
    for (const std::string& name : names) {
        std::optional<double> figure = LevelFigures::Kept(name);
        ASSERT_TRUE(figure) << "no difficulty measured for " << name
                            << " (its solver test did not pass)";
        figures.push_back(*figure);
    }
    EXPECT_EQ(std::vector<std::string>{}, CurveFaults(names, figures));
}

}  // namespace
