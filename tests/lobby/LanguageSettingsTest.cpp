/*
 * Drives a language picker built from bare controls: the fixture makes a title and an empty
 * dropdown, hands both to the controller, and the tests call Show with a flag, a code and a
 * callback. The flag chooses between main and extra language, which changes the title and the
 * options. Callbacks append to one list, so silence, a single report and a doubled one can be told
 * apart.
 */
#include "lobby/LanguageSettingsController.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "lobby/LobbyFixture.h"

using game::LanguageSettingsController;

namespace {

class LanguageSettingsTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Language("en");
        auto* title = engine::ui::CreateText("Title", root, "", 20);
        drop = engine::ui::CreateDropdown("Options", root, {});
        ui = root->AddComponent<LanguageSettingsController>();
        ui->titleText = engine::Ref<engine::ui::Text>(title);
        ui->options = engine::Ref<engine::ui::Dropdown>(drop);
    }
    // Show must have filled the options first: the dropdown starts empty and the index is not
    // checked.
    std::string Selected() const { return drop->options[size_t(drop->value())].text; }
    engine::ui::Dropdown* drop = nullptr;
    LanguageSettingsController* ui = nullptr;
    std::vector<std::pair<bool, std::string>> reports;
    std::function<void(bool, const std::string&)> Record() {
        return [this](bool first, const std::string& code) { reports.emplace_back(first, code); };
    }
};

TEST_F(LanguageSettingsTest, PreselectsTheCodesLanguageAndLogsAnUnknownCode) {
    struct Row {
        bool first;
        const char* code;
        const char* selected;
        const char* logged;
    } rows[] = {
        {true, "zh", "简体中文", nullptr},     {true, "", "English", nullptr},
        {true, "xx", "English", "Unsupported language code: xx"},
        {false, "", "None", nullptr},         {false, "ru", "Pусский", nullptr},
        {false, "xx", "English", "Unsupported language code: xx"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        engine::LogCapture log;
        ui->Show(r.first, r.code, Record());
        EXPECT_EQ(Selected(), r.selected);
        EXPECT_EQ(ui->titleText->text, r.first ? "Main Language:" : "Extra Language:");
        // The extra language has one option more, because "None" stands in front of the nine
        // languages.
        EXPECT_EQ(drop->options.size(), r.first ? 9u : 10u);
        if (r.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, r.logged));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        }
    }
    EXPECT_TRUE(reports.empty()) << "showing reports nothing";
}

TEST_F(LanguageSettingsTest, AChoiceReportsItsCodeAndNoneTheEmptyCodeWithOneListener) {
    ui->Show(false, "de", Record());
    ui->Show(false, "de", Record());  // the earlier listener is removed
    drop->SetValue(7);                 // 简体中文 after "None"
    drop->SetValue(0);
    // Two live listeners would have left four entries here, two for each SetValue.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{false, "zh"}, {false, ""}}));
}

}  // namespace
