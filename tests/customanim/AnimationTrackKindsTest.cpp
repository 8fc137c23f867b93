// The editor's track kinds over the real puppet: recording a limb while the cursor moves (over later spans too),
// snapshots with their filler and with a transition, trims and deletions, playback with the border modes and
// what it leaves posable, consistency with the puppet, the facing and speech tracks, and the byte and JSON
// forms read back into fresh tracks.
#include <gtest/gtest.h>

#include <cmath>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimationSectionUIController.h"
#include "customanim/CustomAnimTemplates.h"
#include "customanim/DragFollower.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/FlipAnimationTrackController.h"
#include "customanim/HingeAnimationTrackController.h"
#include "customanim/LimbAnimationTrackController.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/SpeechAnimationTrackController.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "support/UiFixture.h"

using namespace game;

namespace {

// One step of the time grid in seconds. The cursor loops advance by it, and the tolerances are
// given in multiples of it.
constexpr float kTick = 1.0f / 60;

// The smallest owner a track can be initialized with. It just keeps the section last passed to it
// as selected.
struct Owner : IAnimationTrackOwner {
    void SelectAnimation(AnimationSectionUIController* s, bool, IAnimationTrack*) override { section = s; }
    AnimationSectionUIController* section = nullptr;
};

class TrackKindsTest : public testsupport::UiTest {
protected:
    // The templates must be registered before the puppet or any track can be instantiated by name.
    // Two steps then run before a test touches the puppet.
    void SetUp() override {
        UiTest::SetUp();
        RegisterCustomAnimTemplates();
        puppet = engine::ui::InstantiateUnder("CustomAnimRagdoll", root)->GetComponent<RagdollUIController>();
        Step(2);
    }
    // Builds a track from its template, binds it to a part of the puppet and turns playback on.
    // From then on moving the cursor may pose the part, so tests that need a pose of their own set
    // it after the move or turn playback off.
    template <typename Track>
    Track* Make(const char* templ, ECustomAnimatable type, engine::Component* target) {
        auto* obj = engine::ui::InstantiateUnder(templ, root);
        auto* track = obj->GetComponent<Track>();
        track->Initialize(type, 10, target, 0, &owner);
        track->allowPlayback(true);
        return track;
    }
    // Each call makes a new track, but all of them drive the same right arm. A second track
    // therefore has its own recordings and shares the pose.
    LimbAnimationTrackController* Arm() {
        return Make<LimbAnimationTrackController>("CustomAnimTrackLimb", ECustomAnimatable::RightArm, puppet->rightArm);
    }
    HingeAnimationTrackController* Head() {
        return Make<HingeAnimationTrackController>("CustomAnimTrackHead", ECustomAnimatable::Head, puppet->head);
    }
    // Records the right arm from `from` to `to` seconds with the upper arm at `degrees` (the forearm at `lower`).
    static float Record(LimbAnimationTrackController* arm, float from, float to, float degrees, float lower = 0) {
        // The cursor moves first: playback could otherwise overwrite the angles set below before
        // recording starts.
        arm->currentTime(from);
        arm->target()->SetUpperAngleDegree(degrees);
        arm->target()->SetLowerAngleDegree(lower);
        EXPECT_TRUE(arm->TryStartRecording()) << from;
        // Recording is driven by cursor moves alone. Repeated addition of a tick need not land
        // exactly on `to`, so the last move sets it outright.
        for (float t = from; t < to; t += kTick) arm->currentTime(t);
        arm->currentTime(to);
        return arm->StopRecording();
    }
    static std::vector<std::pair<float, float>> Sections(const BaseAnimationTrack* track) {
        std::vector<std::pair<float, float>> out;
        for (const auto& s : track->sections()) out.emplace_back(s->start(), s->end());
        return out;
    }
    static void ExpectSections(const BaseAnimationTrack* track, std::vector<std::pair<float, float>> want) {
        const auto got = Sections(track);
        // Guards the indexing below. A failed assertion leaves this helper only, and the calling
        // test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // A section's edges may lie off the asked time by the grid or by the closing tick,
            // hence a tolerance of one and a half ticks.
            EXPECT_NEAR(got[i].first, want[i].first, 1.5f * kTick) << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1.5f * kTick) << i;
        }
    }

    Owner owner;
    RagdollUIController* puppet = nullptr;
};

TEST_F(TrackKindsTest, WrapAngleKeepsBothHalfTurns) {
    // Angles beyond a half turn are brought back by a full one: 190 - 360 = -170 and 540 - 360 =
    // 180. Both 180 and -180 stay as they are, so neither flips to the other side.
    struct Case {
        float in, out;
    } cases[] = {{190, -170}, {540, 180}, {180, 180}, {-180, -180}, {-190, 170}, {350, -10}, {0, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ContinousAnimationTrack::WrapAngle(c.in), c.out) << c.in;
}

TEST_F(TrackKindsTest, RecordingALimbSamplesItsWrappedAnglesAndStopsATickAfterTheCursor) {
    auto* arm = Arm();
    // -170 reads back from the joint as 190, and is recorded as -170.
    const float stop = Record(arm, 1.0f, 2.0f, -170, 30);
    EXPECT_NEAR(stop, 2.0f + kTick, 1e-4f);
    ExpectSections(arm, {{1.0f, 2.0f}});
    EXPECT_TRUE(arm->dirty());
    // The upper arm and the forearm have lists of their own, and one recording adds a span to
    // each.
    ASSERT_EQ(arm->upperAnim->recordings().size(), 1u);
    EXPECT_EQ(arm->lowerAnim->recordings().size(), 1u);
    EXPECT_NEAR(arm->upperAnim->PlaybackAngleDegree(1.5f, 0), -170, 1);
    EXPECT_NEAR(arm->lowerAnim->PlaybackAngleDegree(1.5f, 0), 30, 1);
    // A sample at most every thirtieth of a second: far fewer keys than cursor moves, before reduction too.
    EXPECT_LE(arm->upperAnim->recordings()[0].k.size(), 31u);
}

TEST_F(TrackKindsTest, RecordingIsRefusedOnASpanUpToItsLastTickAndOnALockedTrack) {
    auto* arm = Arm();
    Record(arm, 1.0f, 2.0f, 20);
    // The end tick still belongs to the span. A tenth of a tick past it is the same tick, so
    // recording is refused there.
    const int lastTick = arm->upperAnim->recordings()[0].end();
    arm->currentTime(lastTick * kTick + 0.1f * kTick);
    EXPECT_FALSE(arm->TryStartRecording());
    // One tick further is free, which leaves the lock as the only reason for the refusals below;
    // the same place is accepted once the track is unlocked.
    arm->currentTime((lastTick + 1) * kTick + 0.1f * kTick);
    arm->locked(true);
    EXPECT_FALSE(arm->TryStartRecording());
    // Starts nonzero to show that a refused snapshot resets it to 0.
    float passEnd = 1;
    EXPECT_FALSE(arm->TakeSnapshot(-1, passEnd));
    EXPECT_EQ(passEnd, 0);
    arm->locked(false);
    EXPECT_TRUE(arm->TryStartRecording());
    EXPECT_FALSE(arm->TryStartRecording());  // already recording
    arm->StopRecording();
}

TEST_F(TrackKindsTest, RecordingOverLaterSpansDeletesThosePassedAndCutsTheOneEntered) {
    auto* arm = Arm();
    // Three spans with gaps between them, each at its own angle, so playback later tells which one
    // answered.
    Record(arm, 2.0f, 3.0f, 10);
    Record(arm, 4.0f, 5.0f, 20);
    Record(arm, 6.0f, 7.0f, 30);
    ExpectSections(arm, {{2, 3}, {4, 5}, {6, 7}});
    arm->currentTime(1.0f);
    arm->target()->SetUpperAngleDegree(-40);
    ASSERT_TRUE(arm->TryStartRecording());
    // The cursor reaches the next section's start: neither deleted nor cut.
    for (float t = 1.0f; t < 2.0f; t += kTick) arm->currentTime(t);
    arm->currentTime(2.0f);
    // The open recording already shows as a section that grows with the cursor, though it ends
    // exactly where the next one starts.
    ExpectSections(arm, {{1, 2}, {2, 3}, {4, 5}, {6, 7}});
    // Past its end it goes (with its spans); the one entered is cut at once, its data when recording stops.
    for (float t = 2.0f; t < 6.5f; t += kTick) arm->currentTime(t);
    arm->currentTime(6.5f);
    // The sections at 2 and 4 lie wholly behind the cursor and are gone, while the one at 6 now
    // starts at 6.5.
    ExpectSections(arm, {{1, 6.5f}, {6.5f, 7}});
    // Index 0 is the span being recorded and index 1 the one that is being cut. Its cut is only
    // pending, because the cursor may still go further into it.
    EXPECT_EQ(arm->upperAnim->recordings().size(), 2u);
    EXPECT_TRUE(arm->upperAnim->recordings()[1].hasPendingTrimming());
    // Stopping applies the pending cut, so the rest of the old span still plays its 30 degrees at
    // 6.8 s and the new -40 answers at 3.0 s, where a deleted span was.
    const float stop = arm->StopRecording();
    EXPECT_NEAR(stop, 6.5f + kTick, 1e-4f);
    EXPECT_FALSE(arm->upperAnim->recordings()[1].hasPendingTrimming());
    EXPECT_NEAR(arm->upperAnim->PlaybackAngleDegree(6.8f, 0), 30, 1);
    EXPECT_NEAR(arm->upperAnim->PlaybackAngleDegree(3.0f, 0), -40, 1);
}

TEST_F(TrackKindsTest, ASeparateSnapshotAfterAGapAddsAFillerFromThePoseHeldBefore) {
    auto* head = Head();
    // On an empty track at 0: only the snapshot.
    head->target()->SetHingeAngleDegree(5);
    // Receives the time just past what the snapshot added. Passing -1 as the first argument of the
    // snapshot asks for no transition.
    float passEnd = 0;
    ASSERT_TRUE(head->TakeSnapshot(-1, passEnd));
    ExpectSections(head, {{0, 0.1f}});
    // Empties the track again, so the second half starts with nothing before its own span.
    head->DeleteAnimSection(head->sections()[0].get());
    // A span ending at 1.0 s, then a snapshot at 2.0 s of another pose.
    head->currentTime(0.5f);
    head->target()->SetHingeAngleDegree(20);
    ASSERT_TRUE(head->TryStartRecording());
    for (float t = 0.5f; t < 1.0f; t += kTick) head->currentTime(t);
    head->currentTime(1.0f);
    head->StopRecording();
    // Keeps the move to 2.0 s from posing the head with the value held from the span before.
    head->allowPlayback(false);
    head->currentTime(2.0f);
    head->target()->SetHingeAngleDegree(-30);
    ASSERT_TRUE(head->TakeSnapshot(-1, passEnd));
    EXPECT_NEAR(passEnd, 2.1f + kTick, 1.5f * kTick);
    // The gap from 1.0 to 2.0 s is closed by a section of its own, followed by the snapshot's
    // tenth of a second.
    ExpectSections(head, {{0.5f, 1.0f}, {1.0f, 2.0f}, {2.0f, 2.1f}});
    auto* rec = head->hingeAnim.get();
    EXPECT_NEAR(rec->PlaybackAngleDegree(1.02f, 0), 20, 1);   // the filler starts where the span before ended
    EXPECT_NEAR(rec->PlaybackAngleDegree(1.98f, 0), -30, 1.5f);  // and eases into the snapshot
    EXPECT_NEAR(rec->PlaybackAngleDegree(2.05f, 0), -30, 1);
}

TEST_F(TrackKindsTest, ATransitionSnapshotEasesFromThePoseBeforeIntoThePresentOne) {
    auto* head = Head();
    head->allowPlayback(false);
    head->currentTime(1.0f);
    head->target()->SetHingeAngleDegree(40);
    float passEnd = 0;
    ASSERT_TRUE(head->TakeSnapshot(0.2f, passEnd));
    // The transition takes up the 0.2 s before the cursor and the snapshot the 0.1 s after it: 1.0
    // - 0.2 = 0.8 to 1.0 + 0.1 = 1.1.
    ExpectSections(head, {{0.8f, 1.1f}});
    auto* rec = head->hingeAnim.get();
    // The default of 99 would show up here if no span answered.
    EXPECT_NEAR(rec->PlaybackAngleDegree(0.8f, 99), 0, 1);  // 0 degrees before anything on an empty track
    EXPECT_NEAR(rec->PlaybackAngleDegree(1.1f, 99), 40, 1);
    // Something in the way refuses it and changes nothing.
    head->currentTime(1.2f);
    // From 1.2 s the transition would have to start at 1.0 s, inside the section that runs to 1.1
    // s.
    EXPECT_FALSE(head->TakeSnapshot(0.2f, passEnd));
    EXPECT_EQ(passEnd, 0);
    EXPECT_EQ(head->sections().size(), 1u);
}

TEST_F(TrackKindsTest, TrimsCutOnlyStrictlyInsideAndDeletingTheLastSectionEndsTheBorderMode) {
    auto* arm = Arm();
    Record(arm, 1.0f, 3.0f, 10);
    auto* s = arm->sections()[0].get();
    // Recording marked the track as changed. Cleared here, the mark later shows whether a trim did
    // anything.
    arm->ClearDirty();
    // The section's start, its end and a time before it: none lies strictly inside, so neither
    // trim may act.
    for (float t : {1.0f, 3.0f, 0.5f}) {
        arm->currentTime(t);
        arm->TrimHeadBasedOnCurrentTime(s);
        arm->TrimTailBasedOnCurrentTime(s);
    }
    ExpectSections(arm, {{1, 3}});
    EXPECT_FALSE(arm->dirty());
    arm->currentTime(1.5f);
    arm->TrimHeadBasedOnCurrentTime(s);
    arm->currentTime(2.5f);
    arm->TrimTailBasedOnCurrentTime(s);
    ExpectSections(arm, {{1.5f, 2.5f}});
    // One trim cuts both joints. The start is checked on the upper arm and the length, 2.5 - 1.5 =
    // 1, on the forearm, so a cut that missed either list would fail.
    EXPECT_NEAR(arm->upperAnim->recordings()[0].fTimeOffset(), 1.5f, kTick);
    EXPECT_NEAR(arm->lowerAnim->recordings()[0].fLength(), 1.0f, 1.5f * kTick);
    EXPECT_TRUE(arm->dirty());
    // Repeat needs a section to repeat, and its border section exists only while there is one.
    // Deleting the last section must therefore take the mode back to Stop.
    arm->border(ECustomAnimBorder::Repeat);
    ASSERT_NE(arm->borderSection(), nullptr);
    arm->DeleteAnimSection(s);
    EXPECT_EQ(arm->border(), ECustomAnimBorder::Stop);
    EXPECT_EQ(arm->borderSection(), nullptr);
    EXPECT_TRUE(arm->upperAnim->recordings().empty());
    EXPECT_TRUE(arm->lowerAnim->recordings().empty());
}

TEST_F(TrackKindsTest, PlaybackPosesThePartAndLeavesItPosableOnlyOffSpansUnwrappedAndUnlocked) {
    auto* arm = Arm();
    Record(arm, 0.0f, 2.0f, 45);
    // Moves the arm away from the recorded 45, so the angle in the first row can come only from
    // playback.
    arm->target()->SetUpperAngleDegree(0);
    struct Case {
        ECustomAnimBorder border;
        bool locked;
        float t;
        float angle;
        bool posable;
    } cases[] = {
        {ECustomAnimBorder::Stop, false, 1.0f, 45, false},
        {ECustomAnimBorder::Stop, false, 3.5f, 45, true},  // the last value held, free to pose
        {ECustomAnimBorder::Stop, true, 3.5f, 45, false},
        {ECustomAnimBorder::Repeat, false, 3.5f, 45, false},  // plays 1.5 s: wrapped
        {ECustomAnimBorder::Mirror, false, 3.5f, 45, false},
    };
    for (const auto& c : cases) {
        // The mode and the lock are set before the cursor moves, so the pose and the handle read
        // below belong to this row.
        arm->border(c.border);
        arm->locked(c.locked);
        arm->currentTime(c.t);
        // The joint may report an angle a full turn away, such as 190 for -170, so it is wrapped
        // before comparing.
        EXPECT_NEAR(ContinousAnimationTrack::WrapAngle(arm->target()->upperAngleDegree()), c.angle, 1) << c.t;
        EXPECT_EQ(arm->target()->handle()->interactable(), c.posable) << c.t << " " << static_cast<int>(c.border);
    }
    arm->border(ECustomAnimBorder::Repeat);
    arm->locked(false);
    // The recording is 2 s long, so 3.5 s falls on 3.5 - 2 = 1.5 s of the second round.
    EXPECT_NEAR(arm->WrapTime(3.5f), 1.5f, 1e-4f);
    // With playback off the cursor leaves the part alone.
    arm->allowPlayback(false);
    arm->target()->SetUpperAngleDegree(-20);
    arm->currentTime(1.0f);
    EXPECT_NEAR(ContinousAnimationTrack::WrapAngle(arm->target()->upperAngleDegree()), -20, 1e-3f);
}

TEST_F(TrackKindsTest, ThePartIsConsistentWithinHalfADegreeOfTheRecording) {
    auto* head = Head();
    head->currentTime(1.0f);
    head->target()->SetHingeAngleDegree(10);
    float passEnd = 0;
    ASSERT_TRUE(head->TakeSnapshot(-1, passEnd));
    // Goes to the middle of the 0.1 s snapshot, where the recorded angle is 10.
    head->currentTime(1.05f);
    // The differences are 0.4, 0.6 and 0.4 degrees, on both sides of the angle; only 0.6 is beyond
    // the half degree.
    for (auto [angle, consistent] : {std::pair{10.4f, true}, {10.6f, false}, {9.6f, true}}) {
        head->target()->SetHingeAngleDegree(angle);
        EXPECT_EQ(head->consistentWithTargetStates(), consistent) << angle;
    }
}

TEST_F(TrackKindsTest, HighlightingATrackPaintsItsPart) {
    auto* arm = Arm();
    arm->highlighted(true);
    EXPECT_TRUE(arm->highlighter->activeSelf());
    arm->highlighted(false);
    EXPECT_FALSE(arm->highlighter->activeSelf());
    // Highlighting must not touch the lock.
    EXPECT_FALSE(arm->locked());
}

TEST_F(TrackKindsTest, TheFacingTrackSnapshotsASecondAndGuardsTheButtonsNearItsSpans) {
    // The facing belongs to the whole puppet, so the puppet itself is the target rather than one
    // limb.
    auto* flip = Make<FlipAnimationTrackController>("CustomAnimTrackFlip", ECustomAnimatable::Flip, puppet);
    EXPECT_EQ(flip->type(), ECustomAnimatable::Flip);
    flip->currentTime(2.0f);
    puppet->SetFlipped(true);
    ASSERT_TRUE(flip->TryStartRecording());
    // The cursor never moved, yet the section lasts a second. The time answered is the tick after
    // the cursor, not after the section's end at 3.
    EXPECT_NEAR(flip->StopRecording(), 2.0f + kTick, 1e-4f);
    ExpectSections(flip, {{2, 3}});
    struct Case {
        float t;
        bool flipped, buttons;
    } cases[] = {{0.5f, false, true}, {1.5f, false, false}, {2.5f, true, false}, {4.0f, true, true}};
    // At 1.5 s the buttons are off although no span is there: a new one-second section would run
    // to 2.5 s, into the span at 2. At 0.5 s it would end at 1.5 s, and at 4.0 s nothing follows,
    // while the last facing is still held.
    for (const auto& c : cases) {
        flip->currentTime(c.t);
        EXPECT_EQ(puppet->flipped(), c.flipped) << c.t;
        EXPECT_EQ(puppet->flipInteractable(), c.buttons) << c.t;
        EXPECT_TRUE(flip->consistentWithTargetStates());
    }
    float passEnd = 1;
    flip->currentTime(2.5f);
    EXPECT_FALSE(flip->TakeSnapshot(-1, passEnd));
    EXPECT_EQ(passEnd, 0);
    // The cursor at 2.5 s is well inside the section, yet a facing section is not cut.
    flip->TrimHeadBasedOnCurrentTime(flip->sections()[0].get());
    ExpectSections(flip, {{2, 3}});
}

TEST_F(TrackKindsTest, ASpeechSnapshotLastsAsLongAsTheLineAndPlaysBackAtThePlainSize) {
    auto* speech = Make<SpeechAnimationTrackController>("CustomAnimTrackSpeech", ECustomAnimatable::Speech,
                                                        puppet->speechCtrl);
    auto* line = puppet->speechCtrl;
    float passEnd = 0;
    // Keeps cursor moves from replacing the line's text, color and size while the snapshots are
    // set up.
    speech->allowPlayback(false);
    ASSERT_TRUE(speech->TakeSnapshot(-1, passEnd));  // an empty line: 0.1 s
    ExpectSections(speech, {{0, 0.1f}});
    speech->currentTime(1.0f);
    line->SetText("twelve chars");
    line->SetColor({1, 0, 0, 1});
    line->SetSizeLevel(2);
    ASSERT_TRUE(speech->TakeSnapshot(-1, passEnd));
    // An empty line gets 0.1 s and these twelve characters 5 s, so the second section runs from 1
    // to 6.
    ExpectSections(speech, {{0, 0.1f}, {1, 6}});
    EXPECT_NEAR(passEnd, 6 + kTick, 1.5f * kTick);
    EXPECT_TRUE(speech->consistentWithTargetStates());
    speech->allowPlayback(true);
    // Cleared so that the text read back at 3.0 s must come from the recording.
    line->SetText("");
    speech->currentTime(3.0f);
    EXPECT_EQ(line->text(), "twelve chars");
    EXPECT_EQ(line->color(), (engine::Color{1, 0, 0, 1}));
    // Playback shows the line at level 1 although level 2 was recorded, which is why the
    // consistency check below fails.
    EXPECT_EQ(line->sizeLevel(), 1);
    EXPECT_FALSE(speech->consistentWithTargetStates());  // recorded at size 2
    // Earlier sections are drawn over later ones.
    EXPECT_GT(speech->sections()[0]->gameObject().siblingIndex(), speech->sections()[1]->gameObject().siblingIndex());
}

TEST_F(TrackKindsTest, EveryKindReadsBackItsBytesAndJsonIntoAFreshTrack) {
    auto* arm = Arm();
    Record(arm, 0.5f, 1.5f, 60);
    Record(arm, 2.0f, 2.5f, -60);
    // Both forms are taken from the same two spans, so each fresh track can be held against one
    // original.
    const std::string bytes = arm->SerializeToBytes();
    const std::string json = arm->SerializeToJsonString();
    for (bool fromJson : {false, true}) {
        auto* fresh = Arm();
        ASSERT_TRUE(fromJson ? fresh->DeserializeFromJsonString(json) : fresh->DeserializeFromBytes(bytes));
        ExpectSections(fresh, Sections(arm));
        EXPECT_NEAR(fresh->upperAnim->PlaybackAngleDegree(1.0f, 0), 60, 1.5f);
        EXPECT_NEAR(fresh->upperAnim->PlaybackAngleDegree(2.2f, 0), -60, 1.5f);
        // Writing the bytes again gives the same string even after the trip through JSON, so
        // neither form drops anything the other keeps.
        EXPECT_EQ(fresh->SerializeToBytes(), bytes);
    }
    auto* head = Head();
    head->target()->SetHingeAngleDegree(15);
    float passEnd = 0;
    head->TakeSnapshot(-1, passEnd);
    auto* headAgain = Head();
    ASSERT_TRUE(headAgain->DeserializeFromBytes(head->SerializeToBytes()));
    ExpectSections(headAgain, {{0, 0.1f}});
    auto* headFromJson = Head();
    ASSERT_TRUE(headFromJson->DeserializeFromJsonString(head->SerializeToJsonString()));
    EXPECT_EQ(headFromJson->SerializeToBytes(), head->SerializeToBytes());
}

TEST_F(TrackKindsTest, BadBytesAndMismatchedLimbListsLeaveTheTrackAsItWas) {
    auto* arm = Arm();
    Record(arm, 0.5f, 1.5f, 60);
    // One span for the upper arm and none for the forearm: the payload can be read, but a limb
    // needs lists of equal size.
    std::vector<AngleAnimData> upper = arm->upperAnim->recordings(), lower;
    const std::string mismatched = TrackPayloads::EncodeLimb(upper, lower);
    auto* fresh = Arm();
    engine::LogCapture log;
    EXPECT_FALSE(fresh->DeserializeFromBytes(mismatched));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "upper and lower animation does not have the same size"));
    EXPECT_TRUE(fresh->sections().empty());
    log.Clear();
    // The log was cleared just before, so the count of 0 errors below covers these two byte
    // strings alone.
    EXPECT_FALSE(fresh->DeserializeFromBytes("\x93garbage"));
    // The length is given explicitly, which makes the input exactly one byte.
    EXPECT_FALSE(Head()->DeserializeFromBytes(std::string("\xc1", 1)));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);  // byte faults pass silently
    // Valid JSON with a number under "u". Unlike the byte faults, this one is logged as an error,
    // and the track still ends up with no sections.
    EXPECT_FALSE(fresh->DeserializeFromJsonString("{\"u\": 3}"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Deserialize json string for LimbAnimationTrack caught exception."));
    EXPECT_TRUE(fresh->sections().empty());
}

}  // namespace
