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
    // The screen's y (pixels down from the top edge; above the screen is below 0) of an element's lower and upper
    // edges.
    std::pair<float, float> FromTop(engine::GameObject* o) const {
        const float a = ScreenOf(o, {0.5f, 0}).y, b = ScreenOf(o, {0.5f, 1}).y;
        return {std::max(a, b), std::min(a, b)};
    }
};

TEST_F(HudSpeechTest, ALongLineIsDrawnWholeOnAsManyLinesAsItNeeds) {
    auto* speaker = Player(5, 30);
    game::PlayerSpeechesController* speeches = hud->speech().playerSpeechesController.get();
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
        if (line == lines[0]) Shot("speech-long-line");
    }
    EXPECT_FLOAT_EQ(shortHeight, 48) << "a short line keeps the panel's own height";
}

TEST_F(HudSpeechTest, ASpeakerAtTheTopOfTheViewSpeaksBelowTheTopLine) {
    game::PlayerSpeechesController* speeches = hud->speech().playerSpeechesController.get();
    const auto [paperLow, paperHigh] = FromTop(Find("TopPaper"));
    const auto [foodLow, foodHigh] = FromTop(Find("FoodBoxes"));
    EXPECT_GE(paperHigh, 0);
    EXPECT_GE(foodHigh, paperLow) << "the food bar is under the top line";
    int id = 5;
    for (int row : {3, 5, 40}) {  // at the view's top edge, above it, far above it
        SCOPED_TRACE(row);
        auto* speaker = Player(id, 30, kWoman, {0, row});
        speeches->Display(*speaker, "Over here!", game::EPlayerTextType::NormalSay);
        Step(2);
        auto* panel = speeches->GetPanel(std::to_string(id));
        ASSERT_NE(panel, nullptr);
        const auto [panelLow, panelHigh] = FromTop(&panel->gameObject());
        EXPECT_GE(panelHigh + 0.5f, paperLow) << "the panel slides under the top line";
        EXPECT_GE(panelHigh + 0.5f, foodLow) << "the panel covers the food bar";
        EXPECT_LT(panelLow, 260) << "it stays near the top all the same";
        if (row == 40) Shot("speech-at-the-top");
        ++id;
    }
}

TEST_F(HudSpeechTest, ThePanelsGlowIsDrawnAlongItsTopEdgeInSmallDots) {
    auto* speaker = Player(5, 30);
    game::PlayerSpeechesController* speeches = hud->speech().playerSpeechesController.get();
    speeches->Display(*speaker, "A glow runs along my top edge", game::EPlayerTextType::NormalSay);
    auto* panel = speeches->GetPanel("5");
    ASSERT_NE(panel, nullptr);
    panel->SetDying(true, false);  // a red glow
    Seconds(1);
    const auto [low, high] = FromTop(&panel->gameObject());
    const float left = ScreenOf(&panel->gameObject(), {0, 0.5f}).x, right = ScreenOf(&panel->gameObject(), {1, 0.5f}).x;
    int dots = 0;
    for (const auto& d : eng().renderer()->lastFrameDraws()) {
        // Particles are square untextured quads; the panels and the clear are not square.
        if (d.what != "rect" || std::abs(d.screen.width - d.screen.height) > 1) continue;
        EXPECT_LT(d.screen.width, 20) << "a glow particle drawn at world scale";
        const float cy = d.screen.y + d.screen.height / 2, cx = d.screen.x + d.screen.width / 2;
        if (std::abs(cy - high) < 12 && cx > left - 12 && cx < right + 12) ++dots;
    }
    EXPECT_GT(dots, 3) << "the glow is on the panel's top edge";
    (void)low;
}

}  // namespace
