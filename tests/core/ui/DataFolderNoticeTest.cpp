// An unwritable data folder is told to the user once, on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/ui/DataFolderNotice.h"
#include "engine/Preferences.h"
#include "engine/ui/Dialogs.h"
#include "support/UiFixture.h"

namespace {

class DataFolderNoticeTest : public testsupport::UiTest {
protected:
    // With a plain file at this path, the folder "file/hearthgrid" below it cannot be created, so
    // each save fails. The body runs after m_dir is constructed, so the temporary folder already
    // exists.
    DataFolderNoticeTest() { std::ofstream(m_dir.File("file")) << "a file where the data folder would be made"; }
    engine::EngineConfig Config() override {
        auto c = testsupport::UiTest::Config();
        c.dataDir = m_dir.File("file/hearthgrid");
        return c;
    }
    testsupport::TempDir m_dir;
};

TEST_F(DataFolderNoticeTest, TheFirstFailedSaveShowsOneAlertAndLaterOnesOnlyLog) {
    game::DataFolderNotice::Install(eng());
    game::DataFolderNotice::Install(eng());  // a second install watches nothing more
    eng().prefs().SetInt("TargetFPSLevel", 2);
    EXPECT_FALSE(eng().prefs().Save());
    EXPECT_FALSE(eng().prefs().Save());
    // The failed saves only ask for the alert; a frame has to run before its texts can be found
    // among the drawn ones.
    Step();
    ASSERT_TRUE(engine::ui::Dialogs::IsAlertShown());
    const auto texts = DrawnTexts();
    int notices = 0;
    for (std::string t : texts) {
        // Without this, a line break inside the folder's path would hide it from the search below.
        t.erase(std::remove(t.begin(), t.end(), '\n'), t.end());  // a long message is drawn wrapped
        if (t.find("cannot be saved") != std::string::npos) {
            ++notices;
            EXPECT_NE(t.find(m_dir.File("file/hearthgrid")), std::string::npos) << t;
        }
    }
    EXPECT_EQ(notices, 1);
    Key(engine::Key::Back);
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    // The alert has been closed by now, so a new one would be visible if any of these failures
    // raised it.
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(eng().prefs().Save());
    Step();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown()) << "told once a run";
}

}  // namespace
