/*
 * Checks how a downloaded configuration text is parsed and when it leads to a new-version alert.
 * Each simulated run gets a fresh ConfigManager while the preferences live on through the test,
 * which is how alerts shown once per version are told apart from alerts shown at every run.
 */
#include "lobby/ConfigManager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "core/VersionManager.h"
#include "support/GameFixture.h"

using game::ConfigManager;

namespace {

class ConfigManagerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
    }
    // A run: a new holder (not started, so nothing is downloaded) given the configuration text.
    bool AlertInRun(const std::string& text) {
        auto* obj = engine::GameObject::Create("ConfigManager");
        auto* c = obj->AddComponent<ConfigManager>();
        c->SetConfig(ConfigManager::Config::Parse(text));
        c->DisplayNewVersionOnce();
        const bool shown = engine::ui::Dialogs::IsAlertShown();
        // The dialog layer and the manager's own handle must agree on whether an alert is up.
        EXPECT_EQ(shown, c->alert() != nullptr);
        if (auto* alert = c->alert()) engine::GameObject::Destroy(alert);
        // Lets the destroyed alert go, so that the check below would see a second alert and not
        // the first.
        Step();
        c->DisplayNewVersionOnce();  // at most once per run
        EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
        engine::GameObject::Destroy(obj);
        Step();
        return shown;
    }
    // The data version is given relative to the program's own, so the cases survive a version
    // change: with 57 built in, a delta of 1 writes 58.
    std::string Cfg(const std::string& binary, int dataDelta) {
        return "{\"binaryVersion\": \"" + binary + "\", \"dataVersion\": " +
               std::to_string(game::VersionManager::instance().data() + dataDelta) + "}";
    }
};

TEST_F(ConfigManagerTest, TheUpdateDecision) {
    auto& prefs = eng().prefs();
    EXPECT_TRUE(AlertInRun(Cfg("3.1.0", 1)));
    EXPECT_TRUE(AlertInRun(Cfg("3.1.0", 1)));  // a newer data version: every run
    EXPECT_FALSE(prefs.HasKey(ConfigManager::kPatchUpdateVersionTag));
    // With equal data versions, an empty, incomplete, unreadable, equal or older binary version
    // raises nothing.
    for (const char* v : {"", "3.1", "3.1.0", "3.0.9", "x.y"}) EXPECT_FALSE(AlertInRun(Cfg(v, 0))) << v;
    EXPECT_TRUE(AlertInRun(Cfg("3.2.0", 0)));
    EXPECT_TRUE(AlertInRun(Cfg("3.2.0", 0)));
    // A newer major version alerts even though its data version is older than the program's.
    EXPECT_TRUE(AlertInRun(Cfg("4.0.0", -1)));
    EXPECT_TRUE(AlertInRun(Cfg("3.1.1", 0)));
    EXPECT_EQ(prefs.GetString(ConfigManager::kPatchUpdateVersionTag), "3.1.1");
    // A patch update alerts once per version: 3.1.1 was stored by the run before and stays quiet,
    // while 3.1.2 differs from the stored text and alerts again. Minor and major updates above
    // repeat at every run.
    EXPECT_FALSE(AlertInRun(Cfg("3.1.1", 0)));
    EXPECT_TRUE(AlertInRun(Cfg("3.1.2", 0)));
    // No configuration: no decision yet.
    auto* c = engine::GameObject::Create("ConfigManager")->AddComponent<ConfigManager>();
    c->DisplayNewVersionOnce();
    EXPECT_TRUE(c->decisionPending());
}

TEST_F(ConfigManagerTest, FieldsAreReadOneByOne) {
    engine::LogCapture log;
    // A field of the wrong type is dropped without failing the rest: the text "57" leaves
    // dataVersion at 0. Lists differ: one negative cooldown discards the whole progression,
    // whereas the tier and language lists lose just their bad entries.
    auto c = ConfigManager::Config::Parse(
        R"({"binaryVersion": 3, "dataVersion": "57", "playCooldownProgression": [30, -1],
            "tierDescriptions": [{"tier": 2, "description": {"en": "Two"}}, 5], "langsToFilterServers": ["ko", 1]})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->binaryVersion);
    EXPECT_EQ(c->dataVersion, 0);
    EXPECT_FALSE(c->playCooldownProgression);
    ASSERT_TRUE(c->tierDescriptions);
    ASSERT_EQ(c->tierDescriptions->size(), 1u);
    EXPECT_EQ(c->tierDescriptions->at(0).tier, 2);
    EXPECT_EQ(c->langsToFilterServers, std::vector<std::string>{"ko"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Config field playCooldownProgression ignored"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Config field binaryVersion ignored"));
    // The text as a whole is refused when it is not JSON or when its root is not an object.
    EXPECT_FALSE(ConfigManager::Config::Parse("<html>"));
    EXPECT_FALSE(ConfigManager::Config::Parse("[1]"));
    auto empty = ConfigManager::Config::Parse(R"({"playCooldownProgression": [], "filterServerBasedOnLanguage": false})");
    // A list that is present but empty must stay distinct from a missing one.
    ASSERT_TRUE(empty && empty->playCooldownProgression);
    EXPECT_TRUE(empty->playCooldownProgression->empty());  // no cooldown at all
}

}  // namespace
