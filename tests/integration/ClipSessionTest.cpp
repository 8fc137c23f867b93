// Clips in a session against the local game peer, which answers "PLAY_ANIM" as the game server does: the HUD's
// clip button from age 3, a pick sending the stored clip file's bytes, the echoed "ANIM_START" playing on the
// own avatar and on the other player named in it, the button's rest after a pick, and hostile "ANIM_START"
// lines that are logged and dropped while the session goes on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/FrameCounter.h"
#include "customanim/ClipBytes.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/InGameCustomAnimUIController.h"
#include "customanim/TrackPayloads.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Zlib.h"
#include "integration/GameSessionFixture.h"
#include "players/PlayerManager.h"
#include "world/ObjectController.h"

using namespace game;

namespace {

// Runs the session with a data directory of its own, so that the clip store works on files in the
// test's temporary folder. The helpers build the peer's lines and look up the avatars' state by
// player id.
class ClipSessionTest : public testsupport::GameSessionTest {
protected:
    ClipSessionTest() : GameSessionTest("clips") {}
    engine::EngineConfig Config() override {
        auto c = GameSessionTest::Config();
        c.dataDir = m_dir.File("data");
        return c;
    }
    void SetUp() override {
        // The directory has to exist before the base set-up starts the engine, whose Config()
        // already points at it.
        std::filesystem::create_directories(m_dir.File("data"));
        GameSessionTest::SetUp();
        // Fetched after the base set-up, because that one resets the process-wide state. The store
        // is therefore ready before a script is built or played.
        store = CustomAnimManager::Instance();
        store->Initialize();
    }
    static std::string Status(int id, int x, float age) {
        // Only id, x and age vary. std::to_string writes six decimals, so 2.9f goes out as
        // "2.900000".
        return std::to_string(id) + " 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 " + std::to_string(x) + " 0 " +
               std::to_string(age) + " 60 3 0;0;0;0;0;0;0 0 0 -1\n";
    }
    // A received clip line whose bytes are the clip file of contents.
    static std::string Line(int id, const std::string& guid, const AnimContents& contents) {
        // The contents are encoded, deflated, then turned into base64. Base64 has no spaces, so
        // the clip stays one field of the line.
        return std::to_string(id) + " " + guid + " 1 " +
               engine::Base64Encode(engine::ZlibDeflate(ClipBytes::EncodeContents(contents))) + "\n";
    }
    CustomAnimPlaybackWrapper* Wrapper(int id) {
        // Gives null until the manager and the player exist, so it can be polled while the scene
        // is still loading.
        auto* p = PlayerManager::singleton() ? PlayerManager::singleton()->GetRealPlayer(id) : nullptr;
        return p ? p->gameObject().GetComponent<CustomAnimPlaybackWrapper>() : nullptr;
    }
    float HeadAngle(int id) {
        // Needs the player manager to exist already. A player without an ObjectController, or an
        // unknown id, reads as 0.
        auto* p = PlayerManager::singleton()->GetRealPlayer(id);
        auto* obj = p ? p->gameObject().GetComponent<ObjectController>() : nullptr;
        return obj ? CustomAnimPlaybackCore::GetAngle(CustomAnimPlaybackCore::Head(*obj)) : 0.0f;
    }
    CustomAnimManager* store = nullptr;
};

TEST_F(ClipSessionTest, APickedClipPlaysOnBothAvatarsAndHostileClipsAreDropped) {
    const std::string hostile = "bbbbbbbb-cccc-4ddd-8eee-ffffffffffff";
    AngleAnimData zero;
    zero.d = 0;
    zero.l = 30;
    std::vector<AngleAnimData> bad{zero};
    AnimDataPack badPack;
    badPack.tracks.push_back({ECustomAnimatable::Head, TrackPayloads::EncodeHinge(bad)});
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    // The chunk spans -8 to 7 on both axes, so both players, at x 0 and x 2, stand on known
    // ground.
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}}}});
    // Just under the limit of 3 years: the button must still be hidden. The pause after the frame
    // mark leaves time to check that before the next status raises the age to exactly 3.
    steps.push_back({{"send", "PU\n" + Status(10, 0, 2.9f)}});
    steps.push_back({{"send", "PU\n" + Status(11, 2, 24)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 3}});
    steps.push_back({{"send", "PU\n" + Status(10, 0, 3)}});
    steps.push_back({{"fm", true}});
    // The script stops here until the test's click sends the pick, so the hostile lines cannot
    // come before it.
    steps.push_back({{"expect", "PLAY_ANIM"}, {"timeout", 120}});
    steps.push_back({{"wait", 2}});
    // Four lines in one message, all for player 11: raw data that is no proper pack, a pack with a
    // bad head track, 10 MiB of one letter that deflates to very little, and text that is not
    // base64. The last is written by hand because Line() can only produce valid base64. The length
    // 15 is given because the bytes end in a zero, which a plain C string would lose.
    steps.push_back({{"send", "ANIM_START\n" + Line(11, hostile, {hostile, "", std::string("\x82\xa6tracks\xc0\xa4kind\x00", 15), "v2"}) +
                                  Line(11, hostile + "x", {hostile + "x", "", badPack.SerializeToBytes(), "v2"}) +
                                  Line(11, hostile + "y", {hostile + "y", "", std::string(10u << 20, 'a'), "v2"}) +
                                  "11 " + hostile + "z 1 !!not-base64!!\n"}});
    steps.push_back({{"fm", true}});
    // The client sends no such command, so the script stays at this step while the test makes its
    // checks.
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    engine::LogCapture log;
    Play(steps, {"--anim-echo", "10,11"});
    ASSERT_TRUE(PumpUntil([&] { return Hud() && Wrapper(10) && Wrapper(11) && FrameCounter::ticks() >= 1; }));
    auto* hud = Hud();
    auto* button = hud->clipButton().showAnimationListButton.get();
    ASSERT_NE(button, nullptr);
    auto* picker = dynamic_cast<InGameCustomAnimUIController*>(hud->clipButton().customAnimPicker.get());
    ASSERT_NE(picker, nullptr);
    // A few frames for the first status to take effect before the button is judged.
    Step(5);
    EXPECT_FALSE(button->gameObject().activeInHierarchy()) << "hidden at 2.9 years";
    EXPECT_FALSE(picker->open());
    ASSERT_TRUE(PumpUntil([&] { return button->gameObject().activeInHierarchy(); })) << "shown at 3 years";
    Step(2);
    Shot("1-clip-button");

    // Open the picker and pick the first default clip ("Wave").
    Click(&button->gameObject());
    Step(2);
    ASSERT_TRUE(picker->open());
    auto* first = picker->buttonRoot->GetChild(0);
    // A picker button is named after its clip's guid, which is how the test knows what the click
    // will send.
    const std::string guid = first->name();
    ASSERT_EQ(guid, store->animGuids().front());
    Shot("2-clip-picker");
    const double pickedAt = eng().time().time();
    Click(first);
    Step(1);
    EXPECT_FALSE(picker->open());
    EXPECT_FALSE(button->interactable) << "resting after a pick";
    // Taken straight after the pick, as the value that the playing clip must move away from.
    const float before = HeadAngle(11);
    double restedUntil = -1;  // the game time at which the button takes clicks again
    const auto watch = [&] {
        if (restedUntil < 0 && button->interactable) restedUntil = eng().time().time();
    };
    // The rest may end while the echo is still awaited, so this wait watches the button too.
    // Otherwise the time would be noted late.
    ASSERT_TRUE(PumpUntil([&] {
        watch();
        auto* w10 = Wrapper(10);
        auto* w11 = Wrapper(11);
        return w10 && w11 && w10->playing() && w11->playing();
    })) << "the echo plays on both avatars";
    // The comma runs watch() first and then tests its result, so the wait ends in the frame that
    // sets the time.
    ASSERT_TRUE(PumpUntil([&] { return watch(), restedUntil >= 0; }, std::chrono::seconds(60)));
    EXPECT_NEAR(restedUntil - pickedAt, 1.0, 0.1) << "the button rests for a second of game time";
    Step(5);
    Shot("3-clip-playing");
    EXPECT_NE(HeadAngle(11), before);
    const auto commands = ReceivedCommands();
    const auto sent = std::find_if(commands.begin(), commands.end(), [](auto& c) { return c.rfind("PLAY_ANIM ", 0) == 0; });
    ASSERT_NE(sent, commands.end());
    int compress = -1;
    std::string bytes;
    ASSERT_TRUE(store->GetCompressedAnimationData(guid, compress, bytes));
    // The command must carry the stored bytes unchanged, with 1 as the compression field.
    EXPECT_EQ(*sent, "PLAY_ANIM " + guid + " 1 " + engine::Base64Encode(bytes));
    AnimContents contents;
    // The way back: the text after the last space is decoded, inflated and read as a pack, which
    // shows that a receiver could load what was sent.
    ASSERT_TRUE(CustomAnimManager::DecodeClipFile(*engine::Base64Decode(sent->substr(sent->rfind(' ') + 1)), true, contents));
    AnimDataPack pack;
    EXPECT_TRUE(pack.DeserializeFromBytes(contents.rawData, "v2"));


    // The hostile lines: each dropped with a logged error, the session goes on.
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("Create custom animation from compressed data failed"); }));
    // The wait above ends at the first such error. These frames let the other lines be handled
    // before the scene and the store are checked.
    Step(30);
    EXPECT_EQ(SceneName(), "game");
    const auto guids = store->animGuids();
    EXPECT_EQ(std::count(guids.begin(), guids.end(), hostile + "x"), 0);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), hostile + "y"), 0);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), hostile + "z"), 0);
}

TEST_F(ClipSessionTest, LeavingTheGamePurgesReceivedClips) {
    const std::string g = "cccccccc-dddd-4eee-8fff-000000000000";
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"send", "PU\n" + Status(10, 0, 20)}});
    // A valid clip under a guid of the test's own, so it is accepted and can be told from the
    // stored ones.
    steps.push_back({{"send", "ANIM_START\n" + Line(10, g, {g, "", store->defaultJumpState().SerializeToBytes(), "v2"})}});
    steps.push_back({{"fm", true}});
    // Keeps the session open long enough for the test to see the clip in the store before the
    // close.
    steps.push_back({{"wait", 2}});
    steps.push_back({{"close", true}});
    Play(steps);
    ASSERT_TRUE(PumpUntil([&] {
        const auto guids = store->animGuids();
        return std::count(guids.begin(), guids.end(), g) == 1;
    }));
    // Counted while the received clip is in the store. The same number after leaving shows that
    // the purge spares the permanent clips.
    const int permanent = store->permanentCount();
    // The name is empty while no scene is active, so the wait asks for a real scene after the
    // game.
    ASSERT_TRUE(PumpUntil([&] { return SceneName() != "game" && !SceneName().empty(); }));
    Step(2);
    const auto guids = store->animGuids();
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g), 0);
    EXPECT_EQ(store->permanentCount(), permanent);
}

}  // namespace
