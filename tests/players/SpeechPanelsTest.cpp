/*
 * Exercises the speech panels shown for players and map cells: how long a text stays, where its
 * panel sits and which colours, size and icon it takes. The fixture adds a camera and a canvas to
 * the players' scene, then registers one speaker whose panel is looked up by the text of its id,
 * "7"; a cell's panel is looked up as "x,y". Tests call Display, step frames or apply player
 * records, and read the panel back. Frame counts stand for time, at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "PlayersFixture.h"
#include "engine/Audio.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "players/PlayerSpeechesController.h"

using namespace game;
using engine::Color;

namespace {

class SpeechPanelsTest : public testsupport::PlayersScene {
protected:
    // The base scene must come first, because Make needs the player registry and the map it
    // creates.
    void SetUp() override {
        PlayersScene::SetUp();
        camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        camera->gameObject().SetPosition({0, 0, -10});
        auto* canvas = engine::ui::CreateCanvas("Canvas");
        auto* node = engine::GameObject::Create("Speeches", &canvas->gameObject());
        node->AddComponent<engine::ui::RectTransform>()->Stretch();
        speeches = node->AddComponent<PlayerSpeechesController>();
        speeches->SetCamera(camera);
        speaker = Make(7, kWoman, {1, 0});
        Step();
    }
    // Alpha is not compared, so a wrong opacity would pass here.
    static void ExpectColor(Color got, Color want) {
        EXPECT_NEAR(got.r, want.r, 1e-4);
        EXPECT_NEAR(got.g, want.g, 1e-4);
        EXPECT_NEAR(got.b, want.b, 1e-4);
    }
    engine::Camera* camera = nullptr;
    PlayerSpeechesController* speeches = nullptr;
    PlayerController* speaker = nullptr;
};

TEST_F(SpeechPanelsTest, ATextStaysByItsLength) {
    struct Case {
        std::string text;
        float seconds;
    };
    // Short and empty texts share a floor of 3 seconds. The ten Chinese characters take 30 bytes
    // in UTF-8 yet get the same 5 seconds as twelve ASCII characters, so time does not simply
    // follow the byte count.
    const Case cases[] = {{"hello world!", 5}, {"four", 3}, {"", 3}, {"你好世界你好世界你好", 5}, {std::string(50, 'a'), 13}};
    for (auto& c : cases) EXPECT_EQ(PlayerSpeechesController::DurationOf(c.text), c.seconds) << c.text;

    speeches->Display(*speaker, "hello world!", EPlayerTextType::NormalSay);
    TypedTextController* panel = speeches->GetPanel("7");
    ASSERT_NE(panel, nullptr);
    Step(60 * 3);
    // A second speech replaces the first in the same panel and starts its time again.
    speeches->Display(*speaker, "four", EPlayerTextType::NormalSay);
    EXPECT_EQ(speeches->GetPanel("7"), panel);
    EXPECT_EQ(panel->shownText(), "four");
    // This is 5.5 seconds after the first speech, past its own 5, but only 2.5 into the second's
    // 3. The panel can still be there only if the time was restarted.
    Step(60 * 2 + 30);
    EXPECT_NE(speeches->GetPanel("7"), nullptr) << "three seconds from the second speech";
    Step(60);
    EXPECT_EQ(speeches->GetPanel("7"), nullptr);
}

TEST_F(SpeechPanelsTest, PanelsFollowTheirSpeakerOrStayOnTheirCell) {
    speeches->Display(*speaker, "hi there", EPlayerTextType::NormalSay);
    speeches->Display(3, -2, "over here");
    TypedTextController* onCell = speeches->GetPanel("3,-2");
    ASSERT_NE(onCell, nullptr);
    Step();
    const engine::Vec2 cellAt = onCell->rect()->anchoredPosition;
    const engine::Vec2 headAt = speeches->GetPanel("7")->rect()->anchoredPosition;
    // Speaker and camera both move one unit right, so the speaker's offset from the camera stays
    // 1, while the cell's shrinks from 3 to 2 and its panel shifts left.
    speaker->SetStillPosition(2, 0);
    camera->gameObject().SetPosition({1, 0, -10});
    Step();
    EXPECT_NEAR(speeches->GetPanel("7")->rect()->anchoredPosition.x, headAt.x, 0.5f) << "moved with the camera";
    EXPECT_LT(onCell->rect()->anchoredPosition.x, cellAt.x) << "the cell's panel stays on the cell";
    // When the speaker leaves the registry its panel goes after the next frame.
    players->RemovePlayer(*speaker, true);
    Step(2);
    EXPECT_EQ(speeches->GetPanel("7"), nullptr);
    EXPECT_NE(speeches->GetPanel("3,-2"), nullptr);
}

TEST_F(SpeechPanelsTest, ColoursTellTheSpeakersState) {
    speeches->Display(*speaker, "ow", EPlayerTextType::NormalSay);
    // This pointer is used to the end of the test, which relies on each Display reusing the
    // speaker's panel and on too few frames passing for it to expire.
    TypedTextController* panel = speeches->GetPanel("7");
    ExpectColor(panel->textColor(), Color::Black());
    ExpectColor(panel->particleColor(), Color::White());
    auto sick = std::make_shared<PlayerDyingUpdate>();
    sick->dying = true;
    sick->sick = true;
    // No new Display follows, so the colours must come from the speaker's current state, not from
    // its state when it spoke.
    Apply(speaker, sick);
    ExpectColor(panel->textColor(), Color::Black());
    ExpectColor(panel->particleColor(), Color{0.87f, 0.66f, 0.17f, 1});
    auto wound = std::make_shared<PlayerDyingUpdate>();
    wound->dying = true;
    // The sick flag is left unset here, so dying alone selects the wound colours.
    Apply(speaker, wound);
    ExpectColor(panel->textColor(), Color::White());
    ExpectColor(panel->particleColor(), Color{0.65f, 0, 0, 1});
    // A curse by a speaker who is not cursed, then by a cursed one; a custom line in its colour and size.
    Apply(speaker, std::make_shared<PlayerDyingUpdate>());
    speeches->Display(*speaker, "curses", EPlayerTextType::Cursing);
    ExpectColor(panel->textColor(), Color{0.5f, 0, 0.5f, 1});
    auto curse = std::make_shared<PlayerCurseLevelUpdate>();
    curse->curseLevel = 1;
    Apply(speaker, curse);
    speeches->Display(*speaker, "curses", EPlayerTextType::Cursing);
    ExpectColor(panel->textColor(), Color{0.875f, 0, 0.875f, 1});
    ExpectColor(panel->particleColor(), Color::Black());
    // The curse is still in force, so even an ordinary line is now white instead of black.
    speeches->Display(*speaker, "plain", EPlayerTextType::NormalSay);
    ExpectColor(panel->textColor(), Color::White());
    // Read while an ordinary line is shown, so it serves as the base size for both later checks.
    const int size = panel->text->fontSize;
    speeches->Display(*speaker, std::string(50, 'a'), Color{0, 0.5f, 1, 1}, 1);
    // Integer arithmetic drops the half: a base of 25 would give 37.
    EXPECT_EQ(panel->text->fontSize, size * 3 / 2);
    ExpectColor(panel->textColor(), Color{0, 0.5f, 1, 1});
    // Written text shows the icon; the glow is spread along the top edge.
    speeches->Display(*speaker, "note", EPlayerTextType::WrittenText);
    EXPECT_TRUE(panel->icon->gameObject().activeSelf());
    // The enlarged size must not carry over from the previous line in the reused panel.
    EXPECT_EQ(panel->text->fontSize, size);
    speeches->Display(*speaker, "say", EPlayerTextType::NormalSay);
    EXPECT_FALSE(panel->icon->gameObject().activeSelf());
    auto* ps = panel->particleSys();
    ASSERT_NE(ps, nullptr);
    // One particle per sparsity unit over half the width, rounded up and capped at 100: a width of
    // 200 with a sparsity of 4 would give 25.
    EXPECT_EQ(ps->maxParticles, std::min(int(std::ceil(panel->rect()->size().x / 2 / panel->sparsity)), 100));
}

}  // namespace
