// The family board panel from its template against the local forum service (the board is switched off in the
// client; the test opens it itself) on a 1280 x 720 headless screen: the family's posts with their writers, a
// malformed post left out while the list goes on, flagged posts, likes, pulling the list to load the next chunk,
// writing a post, and the writers' figures shifted by age.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/CertificateValidator.h"
#include "core/GlobalSettingsManager.h"
#include "session/ProcessWideState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "lineage/AvatarPersonController.h"
#include "lineage/DiscourseManager.h"
#include "lineage/FamilyboardPostElement.h"
#include "lineage/FamilyboardUIController.h"
#include "lineage/LineageTemplates.h"
#include "lineage/LineageFixture.h"
#include "world/ObjectController.h"

using game::FamilyboardUIController;

namespace {

class FamilyBoardPanelTest : public testsupport::LineageScreenTest {
protected:
    void SetUp() override {
        LineageScreenTest::SetUp();
        StartPeer("forum_peer.py", {"--user", "u1", "--password", "p1", "--malformed", "3", "--flags", "5:3"});
        if (HasFatalFailure()) return;
        auto& prefs = eng().prefs();
        prefs.SetOverride(game::CertificateValidator::kPubKeySetting, peer->info()["pubkey"].get<std::string>());
        prefs.SetOverride(game::CertificateValidator::kMainKeySetting, peer->info()["pubkey"].get<std::string>());
        prefs.SetOverride(game::DiscourseManager::kHostSetting, "forum.test");
        prefs.SetOverride(game::DiscourseManager::kPortSetting, std::to_string(peer->port()));
        prefs.SetOverride(game::DiscourseManager::kAddressSetting, "127.0.0.1");
        game::DiscourseManager::CreateIfNotExist();
        game::DiscourseManager::singleton()->SetCredentials([] { return std::pair<std::string, std::string>{"u1", "p1"}; });
        auto* o = eng().scenes().Instantiate("FamilyBoard");
        board = o ? o->GetComponent<FamilyboardUIController>() : nullptr;
        ASSERT_NE(board, nullptr);
        Step(2);
        life = std::make_shared<game::LifeLog>();
        life->playerId = 1;
        life->serverId = "TG9jYWwgU2VydmVy";
        life->eveId = 100;
        life->parentId = 100;
        life->displayId = 19;
        life->birthTime = eng().time().UtcNowMillis() - 20 * 60000;
        life->age = -1;
        life->generation = 2;
        life->name = "Joy Ember";
    }
    std::vector<int> PostIds() const {
        std::vector<int> out;
        for (auto& r : board->postUIs())
            if (auto* e = r.get()) out.push_back(e->postId);
        return out;
    }
    FamilyboardUIController* board = nullptr;
    std::shared_ptr<game::LifeLog> life;
};

TEST_F(FamilyBoardPanelTest, ShowsTheFamilysPostsLeavesOutAMalformedOneAndLoadsMoreOnAPull) {
    engine::LogCapture log;
    board->Show();
    board->StartRefreshUIForLifeLog(life, game::ELineageRole::Self);
    ASSERT_TRUE(PumpUntil([&] { return !board->postUIs().empty() && !board->refreshingUI(); }));
    Step(3);
    // Chunk 0: the opening post left out, post 3 (malformed) left out, the list goes on after it.
    auto ids = PostIds();
    ASSERT_EQ(ids.size(), 18u);
    EXPECT_EQ(ids.front(), 1002);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1004), 0) << "the malformed post";
    EXPECT_EQ(ids.back(), 1020);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "There seems to be an incorrectly formatted post in topic 77"));
    auto* first = board->postUIs().front().get();
    EXPECT_EQ(engine::ui::StripRichText(first->text->text), "Post number 1 & more");
    EXPECT_EQ(first->avatar.relation->text, "Generation 3");
    ASSERT_TRUE(first->avatar.elm);
    ASSERT_NE(first->avatar.elm->personObj(), nullptr) << "the writer's figure";
    EXPECT_NEAR(first->avatar.elm->personObj()->currentAge(), 60.f, 0.01f);
    auto* flagged = board->postUIs()[3].get();  // post 5 (post 3 left out)
    EXPECT_EQ(flagged->postId, 1006);
    EXPECT_EQ(flagged->text->text, "Your post was flagged by the community.");
    EXPECT_TRUE(board->ReplyButton->gameObject().activeInHierarchy()) << "the user's own life may write";
    Shot("familyboard");

    // A like sets the server's count and disables the button.
    first->LikeButton->Press();
    ASSERT_TRUE(PumpUntil([&] { return first->likesCounter->text == "1"; }));
    EXPECT_FALSE(first->LikeButton->interactable);

    // Pulled up a full pull beyond its end, the list loads the next chunk.
    board->scrollView->SetVerticalNormalizedPosition(0);
    Step(2);
    auto* list = &board->scrollView->gameObject();
    const auto from = ScreenOf(list, {0.5f, 0.7f});
    Press(from);
    for (int i = 1; i <= 25; ++i) MoveTo({from.x, from.y - 40.f * i});
    EXPECT_FLOAT_EQ(board->unitDragPercent(), 1.f);
    EXPECT_EQ(PostIds().size(), 18u) << "nothing loads while the list is held";
    Release({from.x, from.y - 1000});
    ASSERT_TRUE(PumpUntil([&] { return PostIds().size() > 18u && !board->refreshingUI(); }));
    EXPECT_EQ(PostIds().size(), 38u);
}

TEST_F(FamilyBoardPanelTest, APostWrittenAsTheShownLifeAppearsAtTheEnd) {
    board->Show();
    board->StartRefreshUIForLifeLog(life, game::ELineageRole::Self);
    ASSERT_TRUE(PumpUntil([&] { return !board->postUIs().empty() && !board->refreshingUI(); }));
    Click(&board->ReplyButton->gameObject());
    ASSERT_TRUE(board->InputBar->activeInHierarchy());
    board->inputField->SetText("Hello from Joy");
    Click(&board->ReplyButton->gameObject());
    // The new post lands in the last chunk: the board fetches until it holds it.
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& r : board->postUIs())
            if (r.get() && r->text.get() && r->text->text == "Hello from Joy") return !board->refreshingUI();
        return false;
    }, std::chrono::seconds(30)));
    EXPECT_FALSE(board->InputBar->activeInHierarchy());
    auto* mine = board->postUIs().back().get();
    EXPECT_EQ(mine->text->text, "Hello from Joy");
    EXPECT_TRUE(mine->DeleteButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(mine->FlagButton->gameObject().activeInHierarchy());
}

TEST_F(FamilyBoardPanelTest, AFamilyWithoutTopicInvitesTheFirstPostAndOthersCannotWrite) {
    life->eveId = 4242;
    board->Show();
    board->StartRefreshUIForLifeLog(life, game::ELineageRole::Other);
    ASSERT_TRUE(PumpUntil([&] { return !board->postUIs().empty() && !board->refreshingUI(); }));
    ASSERT_EQ(board->postUIs().size(), 1u);
    EXPECT_EQ(board->postUIs()[0]->text->text, "Create a post to begin the chronicle!");
    EXPECT_EQ(board->postUIs()[0]->postId, 0);
    EXPECT_FALSE(board->ReplyButton->gameObject().activeInHierarchy()) << "not one of the user's own lives";
}

TEST(FamilyBoardFigures, TheWritersFigureIsShiftedByAge) {
    struct Row {
        float age, x, y;
    } rows[] = {{12.5f, 0, -42.5f}, {60, -17, -53}, {31, 0, -91 + 38 * 31.f / 60}, {0, 0, 0}, {40, -17 * 40.f / 60, -91 + 38 * 40.f / 60}};
    for (const auto& r : rows) {
        game::LifeLog l;
        l.birthTime = 1;
        l.age = r.age;
        EXPECT_NEAR(FamilyboardUIController::GetAvatarXOffset(l), r.x, 1e-3) << r.age;
        EXPECT_NEAR(FamilyboardUIController::GetAvatarYOffset(l), r.y, 1e-3) << r.age;
    }
}

}  // namespace
