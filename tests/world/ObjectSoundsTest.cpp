// The object sounds: one sound per cell between two pre-update passes, the round robin of sources, eating by a
// player, the repeated animation and footstep sounds, and the music spread over the hour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PreUpdateManager.h"
#include "engine/Audio.h"
#include "world/AnimSoundController.h"
#include "world/BackgroundMusicController.h"
#include "world/ObjectsFixture.h"
#include "world/SoundDelegationManager.h"

namespace {

using game::SoundDelegationManager;
using game::SoundUsageData;

// Builds a manager over three child sources, which exist before the manager component is added to
// their parent. The tests reach the sources by index through `sources`, in creation order, and the
// same order is expected of the round robin.
class ObjectSoundsTest : public testsupport::ObjectsScene {
    using ObjectsScene = testsupport::ObjectsScene;
protected:
    void SetUp() override {
        ObjectsScene::SetUp();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<game::PreUpdateManager>();
        auto* root = engine::GameObject::Create("SoundDelegationManager");
        for (int i = 0; i < 3; ++i)
            sources.push_back(engine::GameObject::Create("Source", root)->AddComponent<engine::AudioSource>());
        sounds = root->AddComponent<SoundDelegationManager>();
        // Fixes the choice among a record's clips to the first, so that the clip names expected
        // below do not vary between runs. A test that wants another clip replaces this function.
        sounds->randomIndex = [](int) { return 0; };
        Step();
    }
    // A running total, so tests take it as `before` and compare differences.
    uint64_t Played() { return engine::AudioSystem::Get().playedCount(); }
    // Needs at least one sound played already: `back()` on an empty log is undefined.
    std::string LastClip() { return engine::AudioSystem::Get().played().back().clip; }
    game::ObjectController* Make(int id) { return manager->CreateNewObject(id, nullptr); }

    std::vector<engine::AudioSource*> sources;
    SoundDelegationManager* sounds = nullptr;
};

TEST_F(ObjectSoundsTest, ACellSoundsOnceBetweenTwoPreUpdatePasses) {
    auto* basket = Make(292);   // creation sound
    auto* bowl = Make(235);     // creation sound
    auto* silent = Make(33);    // none
    ASSERT_TRUE(basket && bowl && silent);
    ASSERT_FALSE(basket->rawData().creationSound.empty());
    ASSERT_TRUE(silent->rawData().creationSound.empty());
    const uint64_t before = Played();

    // An object without a creation sound does not take the cell.
    silent->JustCreated({4, 4});
    EXPECT_EQ(Played(), before);
    basket->JustCreated({4, 4});
    EXPECT_EQ(Played(), before + 1);
    EXPECT_EQ(LastClip(), "Sounds/create");
    // Nothing steps between this call and the basket's, so cell (4, 4) is still taken. Cell (5, 4)
    // below is free in the same pass, which shows that the limit is per cell and not per object.
    bowl->JustCreated({4, 4});
    EXPECT_EQ(Played(), before + 1) << "the second object on the cell in the same pass stays silent";
    bowl->JustCreated({5, 4});
    EXPECT_EQ(Played(), before + 2) << "another cell still sounds";

    Step();  // the pre-update pass forgets the cells
    bowl->JustCreated({4, 4});
    EXPECT_EQ(Played(), before + 3);
}

// Each event gets a cell of its own because no frame runs in between: on a shared cell the second
// and third sounds would be held back and LastClip would still name the first.
TEST_F(ObjectSoundsTest, UsingEatingAndDecayTakeTheirOwnRecords) {
    auto* bush = Make(30);  // using sound "pick"
    auto* pie = Make(680);  // eating "eat", decay "decay"
    ASSERT_TRUE(bush && pie);
    bush->JustUsed({1, 1});
    EXPECT_EQ(LastClip(), "Sounds/pick");
    pie->JustAte({2, 2});
    EXPECT_EQ(LastClip(), "Sounds/eat");
    pie->AboutToDecay({3, 3});
    EXPECT_EQ(LastClip(), "Sounds/decay");
}

TEST_F(ObjectSoundsTest, ARecycledAndReusedObjectListensOnceAgain) {
    auto* basket = Make(292);
    manager->RecycleObject(basket);
    auto* again = Make(292);
    ASSERT_EQ(again, basket) << "the pool hands the same instance out again";
    // Counted from after the second hand-out. The two creations that follow are on different cells
    // with a pass between them, so the one-sound-per-cell rule silences neither and exactly two
    // are due.
    const uint64_t before = Played();
    again->JustCreated({7, 7});
    Step();
    again->JustCreated({8, 8});
    EXPECT_EQ(Played(), before + 2) << "one sound per creation, not one per hand-out so far";
}

TEST_F(ObjectSoundsTest, TheFourthSoundUsesTheFirstSourceAgain) {
    ASSERT_EQ(sounds->audioSources().size(), 3u);
    auto clip = engine::AudioSystem::Get().LoadClip("Sounds/pick");
    ASSERT_TRUE(clip);
    const engine::Vec3 at[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    for (auto p : at) sounds->PlaySoundClip(p, clip, 0.5f);
    // Four sounds over three sources take indices 0, 1, 2 and 0 again, which leaves 1 as the next.
    // Each sound carries its number as x, so a source's position tells which sound it played last.
    EXPECT_EQ(sounds->useNext(), 1);
    EXPECT_FLOAT_EQ(sources[0]->gameObject().position().x, 4) << "source 0 moved to the fourth sound";
    EXPECT_FLOAT_EQ(sources[1]->gameObject().position().x, 2);
    EXPECT_FLOAT_EQ(sources[2]->gameObject().position().x, 3);
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.5f);
}

TEST_F(ObjectSoundsTest, StoppedSoundsLetTheirVoicesGoAndTheNextTakesTheFirstSource) {
    auto clip = engine::AudioSystem::Get().LoadClip("Sounds/pick");
    ASSERT_TRUE(clip);
    // The isPlaying checks below need a clip that has not ended by the time they run; one of zero
    // length would prove nothing about stopping.
    ASSERT_GT(clip->length, 0.f) << "a clip that sounds for a while";
    for (float x : {1.f, 2.f}) sounds->PlaySoundClip({x, 0, 0}, clip, 1);
    ASSERT_TRUE(sources[0]->isPlaying());
    ASSERT_TRUE(sources[1]->isPlaying());
    ASSERT_EQ(sounds->useNext(), 2);

    sounds->StopSounds();
    for (auto* source : sources) EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(sounds->useNext(), 0);
    // Stopping again with nothing playing must leave the index at 0.
    sounds->StopSounds();
    EXPECT_EQ(sounds->useNext(), 0);

    // The next sound takes the first source and sounds.
    sounds->PlaySoundClip({5, 0, 0}, clip, 1);
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_FALSE(sources[1]->isPlaying());
    EXPECT_FLOAT_EQ(sources[0]->gameObject().position().x, 5);
}

// The return value tells whether a sound was played. A null record, one without clips and one
// whose clip cannot be loaded all give false, not an error.
TEST_F(ObjectSoundsTest, PlayingARecordNeedsAClip) {
    SoundUsageData none;
    SoundUsageData missing{{"Sounds/no_such_clip"}, {1}};
    SoundUsageData two{{"Sounds/pick", "Sounds/eat"}, {0.2f, 0.7f}};
    EXPECT_FALSE(sounds->PlayObjectSound({}, nullptr));
    EXPECT_FALSE(sounds->PlayObjectSound({}, &none));
    EXPECT_FALSE(sounds->PlayObjectSound({}, &missing));
    // Picks the last clip instead of the first: with two clips the index is 1, so "Sounds/eat" is
    // expected.
    sounds->randomIndex = [](int n) { return n - 1; };
    EXPECT_TRUE(sounds->PlayObjectSound({}, &two));
    EXPECT_EQ(LastClip(), "Sounds/eat");
}

TEST_F(ObjectSoundsTest, APlayerEatingSoundsEvenOnACellThatSounded) {
    auto* pie = Make(680);
    pie->JustAte({0, 0});  // the player's cell has sounded in this pass
    const uint64_t before = Played();
    // An id standing for a partly used pie; it maps back to 680, whose eating sound it should
    // share.
    const int pieUsed = manager->GetLastUseDummyId(680);
    ASSERT_EQ(manager->GetOriginalObjectId(pieUsed), 680);
    struct Case {
        int delta, eatenId;
        size_t sounds;
    };
    const Case cases[] = {
        {3, 680, 1},    // a gain from a named food
        {3, pieUsed, 1},  // a used id of the pie: its kind's sound
        {0, 680, 0},    // no gain
        {3, 0, 0},      // nothing named (nursing)
        {3, 99999, 0},  // an id that names nothing
        {4, 31, 1},     // a gooseberry
    };
    // Accumulates over the cases, which all play at one position with no frame between them. The
    // total ends at before + 3: one each for the pie, the used pie and the gooseberry.
    uint64_t expected = before;
    for (const auto& c : cases) {
        sounds->OnPlayerFoodChanged({0, 0, 0}, c.delta, c.eatenId);
        expected += c.sounds;
        EXPECT_EQ(Played(), expected) << c.delta << " " << c.eatenId;
    }
}

// Adds a person aged 20, inside the age window of its footstep sound, and a floor whose using
// sound can replace that footstep.
class AnimSoundTest : public ObjectSoundsTest {
protected:
    void SetUp() override {
        ObjectSoundsTest::SetUp();
        person = Make(19);
        ASSERT_TRUE(person);
        steps = person->GetComponentInChildren<game::AnimSoundController>(true);
        ASSERT_TRUE(steps);
        person->SetCurrentAge(20);
        road = Make(611);  // a floor with a using sound
        ASSERT_TRUE(road);
        ASSERT_FALSE(road->rawData().usingSound.empty());
    }
    // Counts the person's own footstep and the road's sound together over the played log, so
    // results are totals since the test began, not since the last Step.
    size_t StepsHeard() {
        size_t n = 0;
        for (auto& p : engine::AudioSystem::Get().played()) n += p.clip == "Sounds/footstep" || p.clip == "Sounds/step";
        return n;
    }
    game::ObjectController* person = nullptr;
    game::ObjectController* road = nullptr;
    game::AnimSoundController* steps = nullptr;
};

TEST_F(AnimSoundTest, SoundsOnlyWhileItsAnimationShows) {
    EXPECT_FALSE(steps->enabled()) << "standing still";
    Step(30);
    EXPECT_EQ(StepsHeard(), 0u);
    person->SetAnimationType(game::EAnimType::moving);
    EXPECT_TRUE(steps->enabled());
    EXPECT_FLOAT_EQ(steps->timer(), steps->startTime);
    Step(66);  // 1.1 s: the first after 0.1 s, then every 0.45 s (at 0.55 s and 1 s)
    EXPECT_EQ(StepsHeard(), 3u);
    person->SetAnimationType(game::EAnimType::ground);
    EXPECT_FALSE(steps->enabled());
    // One more second is longer than two 0.45 s repeats, so a timer still running would raise the
    // count above 3.
    Step(60);
    EXPECT_EQ(StepsHeard(), 3u);
}

TEST_F(AnimSoundTest, SilentOutsideItsAgeWindowAndWithoutLegs) {
    person->SetAnimationType(game::EAnimType::moving);
    person->SetCurrentAge(0.5f);  // below the activation age
    // A full second at 60 frames holds at least two repeats, so silence here comes from the age
    // and not from a short wait. The same holds for the hidden legs below.
    Step(60);
    EXPECT_EQ(StepsHeard(), 0u);
    person->SetCurrentAge(20);
    person->SetHideLegs(true);  // riding
    Step(60);
    EXPECT_EQ(StepsHeard(), 0u);
    person->SetHideLegs(false);
    Step(60);
    // Only more than zero is asked, as the exact count would depend on where the timer stood after
    // the silent spells.
    EXPECT_GT(StepsHeard(), 0u);
}

TEST_F(AnimSoundTest, FootstepsTakeTheFloorsSoundAndRestartOnBareGround) {
    person->SetAnimationType(game::EAnimType::moving);
    person->StepOnFloor(road);
    EXPECT_FALSE(steps->usingOwnSound());
    // 20 frames are about 0.33 s: past the first sound at 0.1 s and short of the second at 0.55 s.
    Step(20);
    ASSERT_FALSE(engine::AudioSystem::Get().played().empty());
    EXPECT_EQ(LastClip(), "Sounds/step") << "the road's using sound";
    Step(5);
    person->StepOnFloor(nullptr);
    EXPECT_TRUE(steps->usingOwnSound());
    EXPECT_FLOAT_EQ(steps->timer(), steps->startTime) << "restarted from its start time";
    // 10 frames are about 0.17 s, enough for the first sound 0.1 s after the restart.
    Step(10);
    EXPECT_EQ(LastClip(), "Sounds/footstep");
    // Staying on bare ground does not restart the timer.
    const float t = steps->timer();
    person->StepOnFloor(nullptr);
    EXPECT_FLOAT_EQ(steps->timer(), t);
}

TEST(BackgroundMusic, PiecesEndWithTheirSections) {
    const double section = game::BackgroundMusicController::kTotalSeconds / 4;
    EXPECT_DOUBLE_EQ(section, 901.25);
    // The delay is the section less the piece's length, 901.25 - 300 = 601.25, and never below
    // zero: 901.25 - 1000 would be -98.75 and gives 0.
    EXPECT_DOUBLE_EQ(game::BackgroundMusicController::StartDelay(section, 300), 601.25);
    EXPECT_DOUBLE_EQ(game::BackgroundMusicController::StartDelay(section, 1000), 0) << "a long piece starts at once";
}

// With one second a frame, the whole hour of music takes a few thousand steps. It needs no object
// catalogue, so it builds on the plain engine fixture.
class MusicTest : public testsupport::EngineTest {
protected:
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.fixedDelta = 1;  // one second a frame
        return c;
    }
};

TEST_F(MusicTest, EachPieceStartsSoThatItEndsWithItsSection) {
    NewScene();
    auto* o = engine::GameObject::Create("Music");
    auto* src = o->AddComponent<engine::AudioSource>();
    auto* music = o->AddComponent<game::BackgroundMusicController>();
    music->musicPieces = {"Music/morning", "Music/river", "Music/evening"};
    std::vector<std::pair<std::string, double>> starts;
    const double section = game::BackgroundMusicController::kTotalSeconds / 3;
    size_t seen = 0;
    Step();  // the scene starts: the music's routine begins now
    const double t0 = eng().time().time();
    // The total is 3605 s (four sections of 901.25), so 3700 frames run past its end and would
    // show a repeat starting soon after.
    for (int i = 0; i < 3700; ++i) {
        Step();
        auto& played = engine::AudioSystem::Get().played();
        // `seen` marks how much of the log has been read, so each start is stamped once, with the
        // time of the frame it appeared in.
        for (; seen < played.size(); ++seen) starts.emplace_back(played[seen].clip, eng().time().time());
    }
    ASSERT_EQ(starts.size(), 3u) << "each piece once, no repeat";
    const char* names[] = {"morning", "river", "evening"};
    for (size_t i = 0; i < 3; ++i) {
        auto clip = engine::AudioSystem::Get().LoadClip(std::string("Music/") + names[i]);
        ASSERT_TRUE(clip);
        EXPECT_EQ(starts[i].first, std::string("Music/") + names[i]);
        // Piece i ends with section i + 1, so its start is that end less its own length.
        const double expected = t0 + section * double(i + 1) - clip->length;
        // Each wait ends on a whole frame (one second), so a piece may start up to a second per section late.
        EXPECT_NEAR(starts[i].second, expected + 0.5 * double(i + 1), 0.5 * double(i + 1) + 1e-6) << names[i];
    }
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
