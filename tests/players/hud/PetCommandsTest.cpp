// The pet commands panel of the HUD template: the buttons the companion's abilities allow, in their order, with
// the speeches in the family's language, the hunger indicator, and what a press sends.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/TouchScreenKeyboard.h"
#include "players/hud/HudFixture.h"
#include "players/hud/PetCommandsUIController.h"
#include "world/ControlledObjectController.h"

namespace {

using game::ControlledObjectController;
using game::PetCommandsUIController;

// The dog is a bare controller on its own object, with no player or world behind it. Tests change
// its fields or raise its events and watch the panel follow.
class PetCommandsTest : public testsupport::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeReadyHud();
        pets = hud->companion().petCommandsController.get();
        ASSERT_TRUE(pets);
        // Takes the place of the real sender, so a press ends up in the sent list as companion,
        // command id and speech.
        pets->commandPet = [this](ControlledObjectController* c, int id, const std::string& speech) {
            sent.emplace_back(c, id, speech);
        };
        dog = engine::GameObject::Create("Dog")->AddComponent<ControlledObjectController>();
    }
    // An unnamed companion opens the name keyboard at once: cancel it, leaving its naming pending.
    void DismissNameKeyboard() {
        // A failed assertion here leaves just this helper, and the calling test goes on. The
        // keyboard has to be open already, so call this after the companion has been handed to the
        // HUD.
        ASSERT_TRUE(engine::ui::TouchScreenKeyboard::Current());
        Key(engine::Key::Escape);
        Step(3);
        EXPECT_FALSE(hud->naming().currentKeyboard());
    }
    // Reads the names of the button objects, not the drawn texts, in child order.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (auto& c : pets->buttonRoot->children()) out.push_back(c->name());
        return out;
    }
    PetCommandsUIController* pets = nullptr;
    ControlledObjectController* dog = nullptr;
    std::vector<std::tuple<ControlledObjectController*, int, std::string>> sent;
};

TEST_F(PetCommandsTest, AbilitiesGiveTheirButtonsInOrder) {
    // The buttons follow the panel's own order, not that of the list: 5 before 2 still gives
    // Follow, then Protect. Abilities 3 and 5 carry the same label, so a label alone does not tell
    // which command a button sends.
    dog->SetAbilites(std::vector<int>{5, 2});
    hud->companion().OnSelfCompanionChanged(dog);
    EXPECT_TRUE(Active("ShowPetCommandsListButton"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Follow", "Protect"}));
    EXPECT_TRUE(pets->button()->interactable);
    dog->SetAbilites(std::vector<int>{3, 5});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Protect", "Protect"}));
    dog->SetAbilites(std::vector<int>{6, 4, 3, 2, 1, 5});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Stay", "Follow", "Protect", "Protect", "Hunt rabbit", "Find treasure"}));
    // An empty list and no list at all end the same way, with no commands and a button that cannot
    // be pressed.
    dog->SetAbilites(std::vector<int>{});
    EXPECT_EQ(pets->CommandCount(), 0);
    EXPECT_FALSE(pets->button()->interactable);
    dog->SetAbilites(std::nullopt);
    EXPECT_EQ(pets->CommandCount(), 0);
    EXPECT_FALSE(pets->button()->interactable);
}

TEST_F(PetCommandsTest, APressSendsTheCommandWithItsSpeechAndClosesTheList) {
    dog->SetAbilites(std::vector<int>{2, 5});
    hud->companion().OnSelfCompanionChanged(dog);
    DismissNameKeyboard();
    Click(Find("ShowPetCommandsListButton"));
    ASSERT_TRUE(pets->ShowCommandList());
    Seconds(0.2);
    Shot("15-pet-commands");
    // The second child is the button for ability 5. What is sent is that id and not the button's
    // position.
    Click(pets->buttonRoot->GetChild(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<0>(sent[0]), dog);
    EXPECT_EQ(std::get<1>(sent[0]), 5);
    EXPECT_EQ(std::get<2>(sent[0]), "Dog, protect me!") << "the unnamed dog";
    EXPECT_FALSE(pets->ShowCommandList());
    // Renaming rebuilds the speeches.
    dog->Name = "Rex";
    // Setting the name field announces nothing by itself. The event is raised by hand, and it is
    // what makes the panel build its speeches again.
    dog->nameChanged.Raise("Rex");
    pets->SetShowCommandList(true);
    Step();
    Click(pets->buttonRoot->GetChild(0));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<2>(sent[1]), "Rex, follow!");
    // A tap on the world map closes the list without sending.
    pets->SetShowCommandList(true);
    hud->companion().OnWorldMapClicked();
    EXPECT_FALSE(pets->ShowCommandList());
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(PetCommandsTest, SpeechesAreInTheFamilysLanguage) {
    // Set before the companion is handed over, because the buttons and their speeches are built at
    // that point.
    pets->familyLanguage = [] { return std::string("zh"); };
    dog->SetAbilites(std::vector<int>{1, 2});
    hud->companion().OnSelfCompanionChanged(dog);
    DismissNameKeyboard();
    EXPECT_EQ(Labels()[1], "Follow") << "labels other than Stay in the user's language";
    EXPECT_NE(Labels()[0], "Stay") << "Stay in the family's language";
    pets->SetShowCommandList(true);
    Step();
    Click(pets->buttonRoot->GetChild(1));
    ASSERT_EQ(sent.size(), 1u);
    // Checks that the English word is absent and leaves the exact translation open, so rewording
    // the translation does not break the test.
    EXPECT_EQ(std::get<2>(sent[0]).find("follow"), std::string::npos) << std::get<2>(sent[0]);
}

TEST_F(PetCommandsTest, TheHungerIndicatorAndLosingTheCompanion) {
    dog->Satiety = 3;
    dog->FoodCapacity = 4;
    dog->SetAbilites(std::vector<int>{2});
    hud->companion().OnSelfCompanionChanged(dog);
    // 3 of 4 fills three quarters of the indicator.
    EXPECT_FLOAT_EQ(pets->hungerIndicator->fillAmount, 0.75f);
    // The arguments are satiety and capacity. With a capacity of 0 there is no ratio to form, and
    // the indicator shows full.
    dog->satietyChanged.Raise(1, 0);
    EXPECT_FLOAT_EQ(pets->hungerIndicator->fillAmount, 1) << "no capacity: full";
    // The list is opened first so that losing the companion has something to close.
    pets->SetShowCommandList(true);
    hud->companion().OnSelfCompanionChanged(nullptr);
    EXPECT_FALSE(Active("ShowPetCommandsListButton"));
    EXPECT_FALSE(pets->ShowCommandList());
    EXPECT_EQ(pets->CommandCount(), 0);
    // The earlier companion no longer moves the panel.
    dog->satietyChanged.Raise(1, 4);
    // A panel still listening to the dog would have moved to 1 of 4, that is 0.25. Staying at 1
    // shows that the subscription is gone, and the abilities set below check the same for the
    // buttons.
    EXPECT_FLOAT_EQ(pets->hungerIndicator->fillAmount, 1);
    dog->SetAbilites(std::vector<int>{1, 2, 3});
    EXPECT_EQ(pets->CommandCount(), 0);
}

}  // namespace
