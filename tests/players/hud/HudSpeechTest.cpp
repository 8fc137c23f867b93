// Speech panels on the HUD as the user sees them: a long line is drawn whole, wrapped over as many lines as it
// needs, and a speaker at the top of the view speaks below the HUD's top line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "players/PlayerSpeechesController.h"
#include "players/hud/HudWorldFixture.h"

namespace {

class HudSpeechTest : public testsupport::HudWorldTest {
protected:
    static std::string WithoutSpaces(std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
        return s;
    }
    // The speech texts drawn in the last frame, their line breaks taken out.
    bool DrewWhole(const std::string& line) const {
        for (auto& t : DrawnTexts())
            if (WithoutSpaces(t) == WithoutSpaces(line)) return true;
        return false;
    }
    // The screen's vertical distance from the top edge to the lower and upper edges of an element.
    std::pair<float, float> FromTop(engine::GameObject* o) const {
        const float top = ScreenOf(&hud->gameObject(), {0.5f, 1}).y;
        const float a = std::abs(ScreenOf(o, {0.5f, 0}).y - top), b = std::abs(ScreenOf(o, {0.5f, 1}).y - top);
        return {std::max(a, b), std::min(a, b)};
    }
};

TEST_F(HudSpeechTest, ALongLineIsDrawnWholeOnAsManyLinesAsItNeeds) {
    auto* speaker = Player(5, 30);
    game::PlayerSpeechesController* speeches = hud->playerSpeechesController.get();
    ASSERT_NE(speeches, nullptr);
    const std::string lines[] = {
        "所有制作都是把两样东西合在一起，书里写着怎么做",
        "现在你知道该采集哪些野生食物了，我们来试试种新的食物",
        "哦，你拿到的是香蕉，再点一下篮子换一样",
        "All crafting is done by combining two objects, and The Book shows how",
        "Now that you know which wild foods to forage, let's try growing some new food",
        "Hi",
    };
    float shortHeight = 0;
    for (const std::string& line : lines) {
        speeches->Display(*speaker, line, game::EPlayerTextType::NormalSay);
        Step();
        EXPECT_TRUE(DrewWhole(line)) << line;
        auto* panel = speeches->GetPanel("5");
        ASSERT_NE(panel, nullptr);
        if (line == "Hi") shortHeight = panel->rect()->size().y;
    }
    Shot("speech-long-line");
    EXPECT_FLOAT_EQ(shortHeight, 48) << "a short line keeps the panel's own height";
}

TEST_F(HudSpeechTest, ASpeakerAtTheTopOfTheViewSpeaksBelowTheTopLine) {
    auto* speaker = Player(5, 30, kWoman, {0, 40});  // far above what the camera shows
    game::PlayerSpeechesController* speeches = hud->playerSpeechesController.get();
    speeches->Display(*speaker, "Over here!", game::EPlayerTextType::NormalSay);
    Step(2);
    auto* panel = speeches->GetPanel("5");
    ASSERT_NE(panel, nullptr);
    const auto [paperLow, paperHigh] = FromTop(Find("TopPaper"));
    const auto [foodLow, foodHigh] = FromTop(Find("FoodBoxes"));
    const auto [panelLow, panelHigh] = FromTop(&panel->gameObject());
    Shot("speech-at-the-top");
    EXPECT_GE(panelHigh + 0.5f, paperLow) << "the panel slides under the top line";
    EXPECT_GE(panelHigh + 0.5f, foodLow) << "the panel covers the food bar";
    EXPECT_LT(panelLow, 260) << "it stays near the top all the same";
    (void)paperHigh;
    (void)foodHigh;
}

}  // namespace
