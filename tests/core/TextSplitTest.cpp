#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextSplit.h"

using namespace game;

namespace {

TEST(TextSplit, CutsAtEverySeparatorKeepingOrDroppingEmptyPieces) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        const char* separators;
        EmptyPieces empty;
        V pieces;
    } cases[] = {
        {"3:0:0", ":", EmptyPieces::Keep, {"3", "0", "0"}},
        {"a::b:", ":", EmptyPieces::Keep, {"a", "", "b", ""}},
        {"", ":", EmptyPieces::Keep, {""}},
        {"a::b:", ":", EmptyPieces::Drop, {"a", "b"}},
        {"", ":", EmptyPieces::Drop, {}},
        {" 1  2\n3 \n", " \n", EmptyPieces::Drop, {"1", "2", "3"}},
        {"x y\nz", " \n", EmptyPieces::Keep, {"x", "y", "z"}},
        {"no separator", ",", EmptyPieces::Keep, {"no separator"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextCopies(c.text, c.separators, c.empty), c.pieces) << '"' << c.text << '"';
        const auto views = SplitText(c.text, c.separators, c.empty);
        EXPECT_EQ(views.size(), c.pieces.size()) << c.text;
    }
}

}  // namespace
