#include "engine/RepeatFolder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RepeatFolder, EachDistinctLineGoesOnceThenOnlyAtTenfoldCounts) {
    engine::RepeatFolder folder;
    std::vector<std::string> sent;
    // Two lines interleaved, as a per-frame line between others: each is folded on its own.
    for (int frame = 0; frame < 1000; ++frame) {
        for (const char* line : {"puzzel0", "foodddddddd"}) {
            if (frame % (line[0] == 'p' ? 1 : 250) == 0) {
                if (auto out = folder.Take(line)) {
                    sent.push_back(*out);
                }
            }
        }
    }
    const std::vector<std::string> expected{"puzzel0", "foodddddddd", "puzzel0 (x10)",
                                            "puzzel0 (x100)", "puzzel0 (x1000)"};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(folder.Count("puzzel0"), 1000u);
    EXPECT_EQ(folder.Count("foodddddddd"), 4u);
    EXPECT_EQ(folder.Count("never"), 0u);
}

TEST(RepeatFolder, EverNewLinesAllGoOutAndTheTallyStaysBounded) {
    engine::RepeatFolder folder;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(folder.Take("score " + std::to_string(i)).has_value()) << i;
    }
    // The early lines were forgotten, so a line seen again starts over rather than hiding.
    EXPECT_TRUE(folder.Take("score 0").has_value());
}

}  // namespace
