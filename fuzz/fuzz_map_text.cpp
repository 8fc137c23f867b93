// Fuzzes the text forms of map cells and containers the game server sends: chunk cell tokens, tile contents,
// contained-item trees and clothing lists. A parsed tree written back must read as the same tree.
#include <cstdint>
#include <string>

#include "support/FuzzHarness.h"
#include "world/ContainedInfo.h"
#include "world/MapCellToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const uint8_t form = in.Byte() % 4;
    const std::string_view text = in.Rest();
    try {
        switch (form) {
            case 0:
                game::MapCellToken::Parse(text);
                break;
            case 1:
                game::MapTileContent::Parse(text);
                break;
            case 2:
                if (auto tree = game::ContainedInfo::FromString(text)) {
                    auto again = game::ContainedInfo::FromString(tree->ToString());
                    if (!again || !(*again == *tree)) __builtin_trap();
                }
                break;
            case 3:
                // A list of the seven slots written back reads as the same list (a text of another count
                // reads as the empty list, which is not written in that form).
                if (auto worn = game::ContainedInfo::ClothingFromString(text); worn && worn->contained.size() == 7) {
                    auto again = game::ContainedInfo::ClothingFromString(worn->ToClothingString());
                    if (!again || !(*again == *worn)) __builtin_trap();
                }
                break;
        }
    } catch (const game::MapFormatError&) {
        // The message is logged and dropped.
    }
    return 0;
}
