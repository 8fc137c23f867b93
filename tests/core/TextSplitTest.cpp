/*
 * Checks the text splitters against one another. SplitTextCopies is compared with expected pieces,
 * and SplitText and the small-buffer TextPieces must agree with it on the same input. SplitText
 * and TextPieces return views, so the text has to outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextSplit.h"

using namespace game;

namespace {

TEST(TextSplit, CutsAtEverySeparatorKeepingOrDroppingEmptyPieces) {
    using V = std::vector<std::string>;
    // Each character in separators cuts by itself: " \n" means a space or a newline, not the pair.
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
        // TextPieces takes one separator character and keeps empty pieces, so other rows don't
        // apply to it.
        if (c.empty != EmptyPieces::Keep || std::string_view(c.separators).size() != 1) continue;
        // With room for two inline, "a::b:" gives four pieces and so also tests the heap.
        const TextPieces<2> pieces(c.text, c.separators[0]);
        EXPECT_EQ(V(pieces.begin(), pieces.end()), c.pieces) << "inline pieces of \"" << c.text << '"';
    }
}

// Inline pieces give SplitText's pieces however many there are (past the inline ones they live on the heap),
// and a second cut replaces the first.
TEST(TextSplit, InlinePiecesMatchTheSplitAtAnyCount) {
    TextPieces<4> pieces;
    for (int count = 0; count <= 12; ++count) {
        std::string text;
        // Every third number, from 1 on, gets an extra colon that makes an empty piece: count 3
        // gives "0:1::2", which is 0, 1, empty, 2.
        for (int i = 0; i < count; ++i) text += (i ? ":" : "") + std::to_string(i) + (i % 3 == 1 ? ":" : "");
        pieces.Cut(text, ':');
        const auto want = SplitText(text, ":");
        ASSERT_EQ(pieces.size(), want.size()) << text;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(pieces[i], want[i]) << text << " piece " << i;
            EXPECT_EQ(pieces[i].data(), want[i].data()) << "a view into the text";
        }
    }
    // Without a cut there are no pieces, whereas cutting "" gives one empty piece.
    EXPECT_TRUE(TextPieces<4>().empty());
}

}  // namespace
