// Clip playback on a real person avatar of the catalogue: the core's posing with its age limits, draw orders,
// facing and speech lines, the jump's lift, and the avatar's clip player (who may play, when a clip ends, the
// jump's stages) with the store in place.
#include <gtest/gtest.h>

#include <memory>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/TrackPayloads.h"
#include "players/PlayersFixture.h"
#include "world/ClothingController.h"
#include "world/ContainedInfo.h"
#include "world/ObjectPartController.h"

using namespace game;
using Core = CustomAnimPlaybackCore;

namespace {

// Clip times are given in ticks, 60 to the second, so a length of 120 lasts two seconds. The
// numbers are narrowed to int16_t and must stay within 32767.
AngleAnimData Span(int o, int l, std::vector<KeyData> keys) {
    AngleAnimData s;
    s.SetTimeDivident(60);
    s.o = static_cast<int16_t>(o);
    s.l = static_cast<int16_t>(l);
    s.k = std::move(keys);
    return s;
}

// A clip that holds the angle on one part over the ticks.
TrackData Hinge(ECustomAnimatable part, int o, int l, int degrees) {
    // The first and last key hold the same angle, so the pose is the same at any time within the
    // span and a test need not work out values in between.
    std::vector<AngleAnimData> spans{Span(o, l, {{0, static_cast<int16_t>(degrees)}, {static_cast<int16_t>(l), static_cast<int16_t>(degrees)}})};
    return {part, TrackPayloads::EncodeHinge(spans)};
}

// The upper and lower joint each get their own list of spans over the same ticks, and both are
// encoded into one track.
TrackData Limb(ECustomAnimatable part, int o, int l, int upper, int lower) {
    auto hold = [&](int d) {
        return std::vector<AngleAnimData>{Span(o, l, {{0, static_cast<int16_t>(d)}, {static_cast<int16_t>(l), static_cast<int16_t>(d)}})};
    };
    auto u = hold(upper), lo = hold(lower);
    return {part, TrackPayloads::EncodeLimb(u, lo)};
}

struct Line {
    int o, l;
    std::string text;
};

// Puts all lines into one track, in the order given. The tick numbers are narrowed to int16_t, as
// for the angle spans.
TrackData Speech(std::vector<Line> lines) {
    std::vector<SpeechAnimData> spans;
    for (const auto& line : lines) {
        SpeechAnimData s;
        s.SetTimeDivident(60);
        s.o = static_cast<int16_t>(line.o);
        s.l = static_cast<int16_t>(line.l);
        s.t = line.text;
        spans.push_back(s);
    }
    return {ECustomAnimatable::Speech, TrackPayloads::EncodeSpeech(spans)};
}

TrackData Speech(int o, int l, const std::string& text) { return Speech({{o, l, text}}); }

// Offers two ways in. The core stands on an object of its own, so a test can load a pack and pose
// the avatar at a chosen time. The wrapper sits on the player and plays saved clips by guid as
// frames pass.
class PlaybackTest : public testsupport::PlayersScene {
protected:
    // The store's files go to a folder of the test's own, never the current folder.
    engine::EngineConfig Config() override {
        // Starts from the scene's own settings and replaces the data folder alone.
        auto c = PlayersScene::Config();
        c.dataDir = dir.path();
        return c;
    }
    void SetUp() override {
        PlayersScene::SetUp();
        PlainChunk(-4, -4, 8, 8);
        store = CustomAnimManager::Instance();
        // The store is initialized before the wrapper is attached, since the wrapper plays clips
        // that are looked up there by guid.
        store->Initialize();
        player = Make(1);
        avatar = player->gameObject().GetComponent<ObjectController>();
        ASSERT_NE(avatar, nullptr);
        wrapper = CustomAnimPlaybackWrapper::AttachTo(*player);
        core = engine::GameObject::Create("core")->AddComponent<Core>();
        Step();
    }
    // The player's age, as the server's status record gives it (the avatar takes it too).
    void Age(float years) {
        auto status = Status(1);
        status->age = years;
        status->invAgeRate = 0;
        Apply(player, status);
        // The player's record and the avatar are given the same age, so a limit gives the same
        // result whichever of them it is read from.
        avatar->SetCurrentAge(years);
        Step();
    }
    // The empty guid makes a new clip on each call. The returned guid is what the wrapper and the
    // player's animation event take.
    std::string Save(const AnimDataPack& pack) { return store->SaveAnimation("", pack.SerializeToBytes(), "v2"); }
    AnimDataPack Pack(std::vector<TrackData> tracks, ECustomAnimKind kind = ECustomAnimKind::Normal) {
        AnimDataPack p;
        p.tracks = std::move(tracks);
        p.kind = kind;
        return p;
    }
    // Passes a null object through as null, for body parts the avatar may not have. The tests use
    // the result unchecked, so a missing part ends in a crash and not in a failed check.
    ObjectPartController* PartOf(engine::GameObject* o) { return o ? o->GetComponent<ObjectPartController>() : nullptr; }

    // A member and not a local of SetUp, so its path is there when Config is asked and the folder
    // outlasts the store's work in it.
    testsupport::TempDir dir;
    CustomAnimManager* store = nullptr;
    PlayerController* player = nullptr;
    ObjectController* avatar = nullptr;
    CustomAnimPlaybackWrapper* wrapper = nullptr;
    Core* core = nullptr;
    // Handed to the core by reference on each playback, which keeps the line raised last in it.
    // Clearing it lets the same line be raised again.
    std::string lastSpeech;
};

}  // namespace

TEST_F(PlaybackTest, WrapAngleAndLift) {
    struct Case {
        // The result lies from -180 up to but not including 180, so both half turns give -180. For
        // example 540 - 720 = -180, -190 + 360 = 170 and 359 - 360 = -1.
        float in, out;
    } cases[] = {{180, -180}, {-180, -180}, {540, -180}, {-190, 170}, {190, -170}, {10, 10}, {359, -1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Core::WrapAngle(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0.5f, 0, false), 0);
    // Halfway through the rise the lift is already 0.75 of the height and not 0.5: the body rises
    // fast and slows towards the top. The last argument turns to the fall, which starts at the
    // full height and ends at 0.
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0.5f, 0.25f, false), 0.75f);
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0.5f, 0.5f, false), 1);
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0.5f, 0, true), 1);
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0.5f, 0.5f, true), 0);
    EXPECT_FLOAT_EQ(Core::JumpLift(1, 0, 0.3f, false), 1);  // no length: no NaN
}

TEST_F(PlaybackTest, LoadingAPack) {
    EXPECT_FALSE(core->LoadTracksFromAnimDataPack(Pack({})));
    EXPECT_FALSE(core->LoadTracksFromAnimDataPack(Pack({{ECustomAnimatable::Head, "\x90"}})));  // nothing to play
    EXPECT_TRUE(core->LoadTracksFromAnimDataPack(Pack({Hinge(ECustomAnimatable::Head, 0, 60, 10), Speech(0, 120, "hi")})));
    // The angle track ends at 60 ticks, or 1 second, and the speech at 120, or 2 seconds. Speech
    // counts for the full length but not for the move length.
    EXPECT_FLOAT_EQ(core->moveLength(), 1);
    EXPECT_FLOAT_EQ(core->fullLength(), 2);
    EXPECT_EQ(core->startTime(), 0);
    // A damaged track fails the load; the others still load; unknown parts are skipped.
    EXPECT_FALSE(core->LoadTracksFromAnimDataPack(
        Pack({{ECustomAnimatable::Body, "\xc1"}, Hinge(ECustomAnimatable::Head, 0, 90, 5), {static_cast<ECustomAnimatable>(42), "x"}})));
    // The head track comes after the damaged one and still counts: 90 / 60 = 1.5 seconds. A false
    // result therefore does not mean that the core is empty.
    EXPECT_FLOAT_EQ(core->moveLength(), 1.5f);
}

TEST_F(PlaybackTest, AgeLimitsAndDrawOrders) {
    Age(5);
    ASSERT_TRUE(core->LoadTracksFromAnimDataPack(Pack({Limb(ECustomAnimatable::LeftArm, 0, 60, 100, 0)})));
    core->PlaybackRecordings(0.5f, *avatar, nullptr, lastSpeech);
    // The LeftArm track lands on what BackArm returns, so the tests look there for it.
    const auto arm = Core::BackArm(*avatar);
    ASSERT_NE(arm.upper, nullptr);
    // The clip asks for 100 degrees, and at age 5 the arm is held to 30. With the arm that low,
    // the upper part keeps its draw order and its end alone is moved by 2000.
    EXPECT_FLOAT_EQ(Core::GetAngle(arm.upper), 30);
    EXPECT_EQ(PartOf(arm.upper)->sortingOrderOffset(), 0);
    EXPECT_EQ(PartOf(arm.end)->sortingOrderOffset(), 2000);
    // The offsets stay on the parts after playback, so whoever stops a clip has to clear them.
    Core::ClearSortingOrderOffsets(*avatar);
    EXPECT_EQ(PartOf(arm.end)->sortingOrderOffset(), 0);

    Age(60);
    ASSERT_TRUE(core->LoadTracksFromAnimDataPack(Pack({Hinge(ECustomAnimatable::Head, 0, 60, 15)})));
    core->PlaybackRecordings(0.5f, *avatar, nullptr, lastSpeech);
    // At age 60 the head does not take the clip's 15 degrees and stays at 0.
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::Head(*avatar)), 0);
}

TEST_F(PlaybackTest, LegsBeforeTheirFirstSpanStandStraight) {
    Age(20);
    ASSERT_TRUE(core->LoadTracksFromAnimDataPack(Pack({Limb(ECustomAnimatable::RightLeg, 60, 60, 30, 0)})));
    const auto leg = Core::FrontLeg(*avatar);
    ASSERT_NE(leg.upper, nullptr);
    // Turned away from 0 first, so that the 0 expected below must have been written by the
    // playback and is not just the leg's resting angle.
    Core::SetAngle(leg.upper, 25);
    core->PlaybackRecordings(0.5f, *avatar, nullptr, lastSpeech);
    EXPECT_FLOAT_EQ(Core::GetAngle(leg.upper), 0);
    // The span runs from tick 60 to tick 120. At 0.5 seconds it has not begun, and at 1.5 seconds
    // it is half over.
    core->PlaybackRecordings(1.5f, *avatar, nullptr, lastSpeech);
    EXPECT_FLOAT_EQ(Core::GetAngle(leg.upper), 30);
}

TEST_F(PlaybackTest, SpeechLinesAreCutAndRaisedOnce) {
    std::vector<std::string> said;
    auto sub = player->typeTextEvent().Subscribe([&](PlayerController*, std::shared_ptr<ITypeTextEventParam> p) {
        // The cast is unchecked and relies on the core raising its own parameter type for speech.
        said.push_back(static_cast<Core::TypeTextEventParam&>(*p).text);
    });
    const std::string text = "Hello there, how are you all doing this fine morning? I hope well, truly well!";
    ASSERT_TRUE(core->LoadTracksFromAnimDataPack(Pack({Speech({{0, 60, text}, {61, 60, "héllo wörld"}})})));
    Age(2.5f);
    core->PlaybackRecordings(0.1f, *avatar, player, lastSpeech);
    // Still within the first line, so nothing is raised: the core compares with lastSpeech and
    // stays silent for a line it has already said.
    core->PlaybackRecordings(0.2f, *avatar, player, lastSpeech);
    ASSERT_EQ(said.size(), 1u);
    // At age 2.5 a line is cut after five characters.
    EXPECT_EQ(said[0], "Hello");
    // 1.5 seconds is tick 90, past the start of the second line at tick 61.
    core->PlaybackRecordings(1.5f, *avatar, player, lastSpeech);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "héllo");  // counted in characters, not bytes
    Age(40);
    lastSpeech.clear();
    core->PlaybackRecordings(0.1f, *avatar, player, lastSpeech);
    // At age 40 the limit is 60 characters and the text has 78, so it ends after "hope". The text
    // is plain ASCII, so substr, which counts bytes, gives the same cut.
    EXPECT_EQ(said.back(), text.substr(0, 60));
}

TEST_F(PlaybackTest, OnlyFromAgeThreeAndOnTheGround) {
    const auto g = Save(Pack({Hinge(ECustomAnimatable::Head, 0, 120, 10)}));
    Age(2);
    // Raised through the player's event and not on the wrapper, which also checks that AttachTo
    // subscribed to it.
    player->customAnimationEvent().Raise(player, g);
    EXPECT_FALSE(wrapper->playing());
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::ground);
    Age(3);
    // The limit includes age 3 itself. A clip that is accepted switches the avatar to the free
    // type at once, while the pose follows with the next frame.
    player->customAnimationEvent().Raise(player, g);
    EXPECT_TRUE(wrapper->playing());
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::free);
    Step();
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::Head(*avatar)), 10);
    // An unknown clip puts the avatar back on the ground.
    player->customAnimationEvent().Raise(player, "unknown");
    EXPECT_FALSE(wrapper->playing());
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::ground);
    // Any other type refuses clips.
    avatar->SetAnimationType(EAnimType::moving);
    wrapper->PlayCustomAnimation(g);
    EXPECT_FALSE(wrapper->playing());
}

TEST_F(PlaybackTest, ANormalClipEndsOnTheGround) {
    Age(20);
    const auto g = Save(Pack({Limb(ECustomAnimatable::LeftArm, 0, 120, 100, 10)}));
    int typeChanges = 0;
    auto sub = avatar->animEvent().Subscribe([&](EAnimType) { ++typeChanges; });
    wrapper->PlayCustomAnimation(g);
    EXPECT_EQ(typeChanges, 1);
    for (int i = 0; i < 30; ++i) Step();
    // A second clip restarts clip time without a change of type.
    const float clock = avatar->currAnimTime();
    // The avatar is already free, so no type change is raised. Code that waits for that event
    // hears nothing of the second clip.
    wrapper->PlayCustomAnimation(g);
    EXPECT_EQ(typeChanges, 1);
    EXPECT_TRUE(wrapper->playing());
    Step();
    // At age 20 the arm reaches the clip's 100 degrees, and now the upper part is moved forward
    // too, unlike the low arm of the five-year-old.
    EXPECT_EQ(PartOf(Core::BackArm(*avatar).upper)->sortingOrderOffset(), 2000);
    int frames = 1;
    // The frame limit keeps a clip that never ends from hanging the test. Counting starts at 1 for
    // the step already made since the second start.
    while (avatar->currentAnimType() == EAnimType::free && frames < 400) {
        Step();
        ++frames;
    }
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::ground);
    // 120 ticks are 2 seconds, with three frames of tolerance. Had the second clip gone on with
    // the first one's time, it would have ended about 30 frames, or half a second, early.
    EXPECT_NEAR(avatar->currAnimTime() >= 0 ? frames / 60.0f : 0, 2.0f, 3 / 60.0f);
    EXPECT_FALSE(wrapper->playing());
    EXPECT_EQ(PartOf(Core::BackArm(*avatar).upper)->sortingOrderOffset(), 0);
    // The arm, which has no animation of its own, is given back its pose from before the clip.
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::BackArm(*avatar).upper), 0);
    (void)clock;
}

TEST_F(PlaybackTest, JumpNumbers) {
    EXPECT_FLOAT_EQ(CustomAnimPlaybackWrapper::TakeoffHeight(20, 0), 0.8f);
    // The height grows with age up to 0.8 at 20 and does not fall below 0.4 for the young. At 11.5
    // it is 0.6, midway between the two.
    EXPECT_FLOAT_EQ(CustomAnimPlaybackWrapper::TakeoffHeight(11.5f, 0), 0.6f);
    EXPECT_FLOAT_EQ(CustomAnimPlaybackWrapper::TakeoffHeight(1, 0), 0.4f);
    float fly = 0, extra = 0;
    CustomAnimPlaybackWrapper::JumpAllowance(*avatar, fly, extra);
    EXPECT_FLOAT_EQ(fly, 0.4f);
    EXPECT_FLOAT_EQ(extra, 0);
    auto* clothing = player->gameObject().GetComponent<ClothingController>();
    ASSERT_NE(clothing, nullptr);
    Age(20);
    ContainedInfo shoe;
    shoe.objectId = 602;
    // Slots 2 and 3 are the two feet. Both get a shoe here, as the checks below change one foot at
    // a time.
    clothing->ChangeClothing(2, &shoe);
    clothing->ChangeClothing(3, &shoe);
    ASSERT_NE(clothing->GetWearable(EClothing::Shoe, false), nullptr);
    ASSERT_NE(clothing->GetWearable(EClothing::Shoe, true), nullptr);
    CustomAnimPlaybackWrapper::JumpAllowance(*avatar, fly, extra);
    EXPECT_FLOAT_EQ(fly, 0.4f);  // ordinary shoes
    // Changing the id on the worn item is enough, and the clothing stays as it is. One such shoe
    // gives 0.5 and 0.7.
    clothing->GetWearable(EClothing::Shoe, true)->SetOverridenId(CustomAnimPlaybackWrapper::kJumpShoeId);
    CustomAnimPlaybackWrapper::JumpAllowance(*avatar, fly, extra);
    EXPECT_FLOAT_EQ(fly, 0.5f);
    EXPECT_FLOAT_EQ(extra, 0.7f);
    clothing->GetWearable(EClothing::Shoe, false)->SetOverridenId(CustomAnimPlaybackWrapper::kJumpShoeId);
    CustomAnimPlaybackWrapper::JumpAllowance(*avatar, fly, extra);
    EXPECT_FLOAT_EQ(fly, 0.8f);
    // The pair gives three times the extra height of a single shoe, not twice, so the allowance
    // cannot be worked out by adding up shoes. At age 20 the takeoff height becomes 0.8 + 2.1 =
    // 2.9.
    EXPECT_FLOAT_EQ(extra, 2.1f);
    EXPECT_FLOAT_EQ(CustomAnimPlaybackWrapper::TakeoffHeight(20, extra), 2.9f);
}

TEST_F(PlaybackTest, AJumpRunsItsStagesAndLands) {
    Age(20);
    const auto g = Save(Pack({Limb(ECustomAnimatable::LeftArm, 0, 30, 150, 10), Limb(ECustomAnimatable::RightArm, 0, 30, 150, 10)},
                             ECustomAnimKind::Jump));
    wrapper->PlayCustomAnimation(g);
    ASSERT_TRUE(wrapper->playing());
    std::vector<EJumpStage> seen;
    float peak = 0;
    for (int i = 0; i < 300 && avatar->currentAnimType() == EAnimType::free; ++i) {
        Step();
        // A stage is noted when it differs from the last one, so the list shows the order of
        // stages however many frames each takes. A stage skipped or entered twice would show.
        if (seen.empty() || seen.back() != wrapper->jumpStage()) seen.push_back(wrapper->jumpStage());
        peak = std::max(peak, PartOf(Core::Body(*avatar))->localPosOffset().y);
    }
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::ground);
    EXPECT_EQ(seen, (std::vector<EJumpStage>{EJumpStage::Takeoff, EJumpStage::FlyUp, EJumpStage::StayInAir,
                                             EJumpStage::FlyDown, EJumpStage::Landing}));
    // The body reaches the full takeoff height for age 20 without shoes and does not go over it.
    EXPECT_NEAR(peak, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(PartOf(Core::Body(*avatar))->localPosOffset().y, 0);

    // One long frame passes several stages: from rising straight to the landing.
    wrapper->PlayCustomAnimation(g);
    for (int i = 0; i < 100 && wrapper->jumpStage() != EJumpStage::FlyUp; ++i) Step();
    ASSERT_EQ(wrapper->jumpStage(), EJumpStage::FlyUp);
    // Moves the clock on by 5 seconds, far past the end of the rise and the stay in the air, so
    // that the next frame has to go through more than one stage.
    avatar->SetCurrAnimTime(avatar->currAnimTime() + 5);
    Step();
    EXPECT_EQ(wrapper->jumpStage(), EJumpStage::FlyDown);  // the fall lasts the fly time from here
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::free);
}

TEST_F(PlaybackTest, HiddenLegsJumpWithoutLift) {
    Age(20);
    const auto g = Save(Pack({Limb(ECustomAnimatable::LeftArm, 0, 30, 150, 10)}, ECustomAnimKind::Jump));
    // Hidden before the clip starts. The jump still runs as a clip, but the body must not leave
    // its place in any frame, neither up nor down.
    avatar->SetHideLegs(true);
    wrapper->PlayCustomAnimation(g);
    float peak = 0;
    for (int i = 0; i < 300 && avatar->currentAnimType() == EAnimType::free; ++i) {
        Step();
        peak = std::max(peak, std::abs(PartOf(Core::Body(*avatar))->localPosOffset().y));
    }
    EXPECT_EQ(peak, 0);
}

TEST_F(PlaybackTest, AJumpWithoutAngleSpansHasNoNaN) {
    Age(20);
    // With speech alone the move length is 0, so stage times derived from it could end up as a
    // division by zero.
    const auto g = Save(Pack({Speech(0, 30, "up!")}, ECustomAnimKind::Jump));
    wrapper->PlayCustomAnimation(g);
    for (int i = 0; i < 200 && avatar->currentAnimType() == EAnimType::free; ++i) {
        Step();
        const float y = PartOf(Core::Body(*avatar))->localPosOffset().y;
        // Asserted on each frame, so the test stops at the first bad value. The check after the
        // loop makes sure that such a jump still lands.
        ASSERT_TRUE(std::isfinite(y));
    }
    EXPECT_EQ(avatar->currentAnimType(), EAnimType::ground);
}

TEST_F(PlaybackTest, AClipPlaysNoPartOfTheClipBefore) {
    Age(20);
    const auto a = Save(Pack({Hinge(ECustomAnimatable::Head, 0, 120, 10), Limb(ECustomAnimatable::LeftArm, 0, 120, 60, 10)}));
    const auto b = Save(Pack({Hinge(ECustomAnimatable::Head, 0, 120, -10)}));
    wrapper->PlayCustomAnimation(a);
    // The first clip must really have moved the arm to 60, or the check for 0 at the end would
    // prove nothing.
    Step(5);
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::BackArm(*avatar).upper), 60);
    wrapper->PlayCustomAnimation(b);
    Step(5);
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::Head(*avatar)), -10);
    // The second clip has no arm track, so nothing in it would move the arm back. Starting a clip
    // has to drop the old tracks and return the parts to their pose from before.
    EXPECT_FLOAT_EQ(Core::GetAngle(Core::BackArm(*avatar).upper), 0);
}
