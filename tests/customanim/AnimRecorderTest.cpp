// The recorders: span lookups on the tick grid, recording with key reduction, playback with its cache, trims, the
// jump's smooth in and out, and the facing and speech snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimCurveUtil.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/SpeechAnimRecorder.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

// Builds a span in raw ticks of a sixtieth of a second: `o` is the start tick, `l` the length, and
// key times count from the start. The last tick belongs to the span, so Span(0, 10) covers ticks 0
// to 10. Both numbers are narrowed to 16 bits, so keep them within that range.
AngleAnimData Span(int o, int l, std::vector<KeyData> keys = {}) {
    AngleAnimData s;
    s.SetTimeDivident(60);
    s.o = static_cast<int16_t>(o);
    s.l = static_cast<int16_t>(l);
    s.k = std::move(keys);
    return s;
}

// Converts a tick count to the seconds that the recorders take, so expectations can be written in
// whole ticks.
float Ticks(int t) { return t * (1.0f / 60); }

class RecorderTest : public testsupport::EngineTest {
protected:
    // The base fixture has to be up and a scene has to exist before the object is created. All
    // four recorders sit on that one object, and the tests only borrow the pointers.
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        auto* obj = engine::GameObject::Create("recorders");
        angle = obj->AddComponent<AngleAnimRecorder>();
        other = obj->AddComponent<AngleAnimRecorder>();
        flip = obj->AddComponent<FlipAnimRecorder>();
        speech = obj->AddComponent<SpeechAnimRecorder>();
    }
    AngleAnimRecorder* angle = nullptr;
    // A second angle recorder, used as the reference in the trim comparison and as the source when
    // data is shared.
    AngleAnimRecorder* other = nullptr;
    FlipAnimRecorder* flip = nullptr;
    SpeechAnimRecorder* speech = nullptr;
};

}  // namespace

TEST_F(RecorderTest, EmptyRecorderAnswersDefaults) {
    // An infinite start lets any real span be earlier, while the end of an empty recorder falls
    // back to 0.
    EXPECT_EQ(angle->globalStartTime(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(angle->globalEndTime(), 0);
    EXPECT_EQ(angle->FindCurrent(0), nullptr);
    EXPECT_EQ(angle->FindPrevious(5), nullptr);
    EXPECT_FALSE(angle->OverlapAnyAnimation(0, 10));
    // Starts as true so that the false below proves the call writes the flag even when it finds
    // nothing.
    bool hit = true;
    EXPECT_EQ(angle->PlaybackAngleDegree(1, 7, hit), 7);
    EXPECT_FALSE(hit);
    engine::Color c;
    // A nonzero start shows that the size is reset to 0 rather than left alone.
    int size = 5;
    EXPECT_EQ(speech->PlaybackText(1, "", c, size, hit), "");
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(hit);
    // Stopping or sampling without a recording does nothing.
    angle->RecordAngleDegree(1, 5);
    // Even with no recording open, the answer is the tick after the given time: 1 s is tick 60, so
    // 61.
    EXPECT_FLOAT_EQ(angle->StopRecording(1), Ticks(61));
    EXPECT_TRUE(angle->recordings().empty());
}

TEST_F(RecorderTest, Lookups) {
    // Given out of order on purpose, with two odd spans: one of length 0 at 20, and one of length
    // -1 at 70 that ends before it starts and so is never found.
    angle->ResetData(std::vector<AngleAnimData>{Span(30, 30), Span(0, 10), Span(20, 0), Span(70, -1)});
    ASSERT_EQ(angle->recordings()[0].o, 0);  // sorted
    struct Case {
        int tick;
        int current, previous;  // start ticks, -1 for none
    } cases[] = {
        {0, 0, -1}, {10, 0, -1}, {11, -1, 0}, {20, 20, 0}, {21, -1, 0}, {30, 30, 0},
        {60, 30, 0}, {61, -1, 30}, {75, -1, 30},
    };
    // Both ends of a span count as inside: ticks 30 and 60 both find the span at 30, and 61 finds
    // none. At 21 the previous span is the one at 0, since the zero-length span at 20 is passed
    // over, and at 75 it is the one at 30, not the one at 70.
    for (const auto& c : cases) {
        const auto* cur = angle->FindCurrent(Ticks(c.tick));
        const auto* prev = angle->FindPrevious(Ticks(c.tick));
        EXPECT_EQ(cur ? cur->o : -1, c.current) << c.tick;
        EXPECT_EQ(prev ? prev->o : -1, c.previous) << c.tick;
    }
    EXPECT_FLOAT_EQ(angle->globalStartTime(), 0);
    // A time inside a span moves one tick clear of it: from tick 5 in 0 to 10, back to -1 or on to
    // 11. A time in a gap, such as tick 15, stays as it is.
    EXPECT_FLOAT_EQ(angle->MoveTimeBeforeStart(Ticks(5)), Ticks(-1));
    EXPECT_FLOAT_EQ(angle->MoveTimeAfterEnd(Ticks(5)), Ticks(11));
    EXPECT_FLOAT_EQ(angle->MoveTimeAfterEnd(Ticks(15)), Ticks(15));
    EXPECT_TRUE(angle->OverlapAnyAnimation(Ticks(11), Ticks(30)));   // touches the span at 30
    EXPECT_TRUE(angle->OverlapAnyAnimation(Ticks(5), Ticks(15)));    // the span at 0 ends inside
    EXPECT_FALSE(angle->OverlapAnyAnimation(Ticks(11), Ticks(19)));
    EXPECT_FALSE(angle->OverlapAnyAnimation(Ticks(19), Ticks(29)));  // the 0-length span at 20 is not seen
    // A new span with an equal start goes after the others.
    flip->TakeSnapshot(Ticks(10), 1, true);
    // Same start, opposite flag: playback at tick 10 answers true, so the span taken first wins
    // the tie.
    flip->TakeSnapshot(Ticks(10), 1, false);
    bool hit = false;
    EXPECT_TRUE(flip->PlaybackFlip(Ticks(10), false, hit));
    EXPECT_FALSE(flip->recordings()[1].f);
}

TEST_F(RecorderTest, RecordingReducesKeysWithinOneDegree) {
    // Opens the span at tick 30. Key times are stored relative to this moment, which is why the
    // reference curve below subtracts 0.5.
    angle->StartRecording(0.5f);
    EXPECT_TRUE(angle->isRecording());
    EXPECT_EQ(angle->FindCurrent(0.5f), nullptr);  // invisible while open
    AnimationCurve input;
    // Takes 61 samples at thirty per second over two seconds, the last one at 2.5 s, with the same
    // values fed to a plain curve for comparison.
    for (int i = 0; i <= 60; ++i) {
        const float t = 0.5f + i / 30.0f;
        const float deg = 40 * std::sin(i / 10.0f) + i;
        angle->RecordAngleDegree(t, deg);
        input.AddKey(t - 0.5f, deg);
    }
    // The stop time 2.5 s is tick 150 and the answer is the tick after it, while the stored length
    // is 150 - 30 = 120.
    EXPECT_FLOAT_EQ(angle->StopRecording(2.5f), Ticks(151));
    ASSERT_EQ(angle->recordings().size(), 1u);
    const auto& span = angle->recordings()[0];
    EXPECT_EQ(span.o, 30);
    EXPECT_EQ(span.l, 120);
    EXPECT_LT(span.k.size(), 61u);
    EXPECT_GE(span.k.size(), 2u);
    // The cached float curve stays within a degree of the samples at every sample time.
    for (const auto& key : input.keys())
        EXPECT_NEAR(angle->PlaybackAngleDegree(0.5f + key.time, 0), key.value, 1.0f) << key.time;

    // Checks the reducer without the recorder's whole ticks and degrees: the end keys must survive
    // at their exact times, or the span would change its length.
    const auto reduced = AnimCurveUtil::Compress(input, 1.0f, 8);
    EXPECT_EQ(reduced.keys().front().time, input.keys().front().time);
    EXPECT_EQ(reduced.keys().back().time, input.keys().back().time);
    // Probes every hundredth of a second, so also between the samples, where the bound is two
    // degrees rather than one.
    for (int i = 0; i <= 200; ++i) EXPECT_LT(std::fabs(reduced.Evaluate(i / 100.0f) - input.Evaluate(i / 100.0f)), 2.0f);
    // Short curves come back unchanged.
    for (int n = 0; n <= 2; ++n) {
        AnimationCurve c;
        for (int i = 0; i < n; ++i) c.AddKey(static_cast<float>(i), static_cast<float>(i * 50));
        EXPECT_EQ(AnimCurveUtil::Compress(c, 1.0f, 8).length(), n);
    }
    // A key goes only while every tested point stays strictly within maxDelta: a bump of exactly 1 stays.
    AnimationCurve bump({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}});
    EXPECT_EQ(AnimCurveUtil::Compress(bump, 1.0f, 8).length(), 3);
    // Without the middle key the curve is flat at 0, so the error is 1. That is not below 1.0 but
    // is below 1.01, and only the two end keys remain.
    EXPECT_EQ(AnimCurveUtil::Compress(bump, 1.01f, 8).length(), 2);
}

TEST_F(RecorderTest, PlaybackHoldsAndDefaults) {
    // Covers 1 s to 2 s. The flag tells a value played inside the span from one that is only the
    // default or held over.
    angle->ResetData(std::vector<AngleAnimData>{Span(60, 60, {{0, 10}, {60, 50}})});
    bool hit = false;
    EXPECT_EQ(angle->PlaybackAngleDegree(0.5f, 0, hit), 0);  // before the first span: the default
    EXPECT_FALSE(hit);
    EXPECT_FLOAT_EQ(angle->PlaybackAngleDegree(1.0f, 0, hit), 10);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(angle->PlaybackAngleDegree(2.0f, 0, hit), 50);
    EXPECT_FLOAT_EQ(angle->PlaybackAngleDegree(3.0f, 0, hit), 50);  // held after its end
    EXPECT_FALSE(hit);
}

TEST_F(RecorderTest, LazyHeadTrimsEqualOneImmediateTrim) {
    const std::vector<KeyData> keys{{0, 0}, {10, 20}, {20, 35}, {30, 30}, {40, 0}, {50, -20}, {60, 0}};
    angle->ResetData(std::vector<AngleAnimData>{Span(100, 60, keys)});
    other->ResetData(std::vector<AngleAnimData>{Span(100, 60, keys)});
    // With false as the last argument a cut is only noted. The three cuts replace each other
    // instead of adding up, leaving 125 - 100 = 25 ticks pending.
    for (float t : {Ticks(105), Ticks(112), Ticks(125)}) angle->TrimHead(0, t, false);
    EXPECT_EQ(angle->recordings()[0].trimStart, 25);
    angle->TrimPendings();
    // The reference makes the same final cut in one step. Equal keys then prove that the interim
    // cuts left no rounding behind.
    other->TrimHead(0, Ticks(125), true);
    const auto& a = angle->recordings()[0];
    const auto& b = other->recordings()[0];
    // The start moves to 125, the length drops to 60 - 25 = 35, and the keys are counted again
    // from 0.
    EXPECT_EQ(a.o, 125);
    EXPECT_EQ(a.l, 35);
    ASSERT_EQ(a.k.size(), b.k.size());
    for (size_t i = 0; i < a.k.size(); ++i) {
        EXPECT_EQ(a.k[i].t, b.k[i].t);
        EXPECT_EQ(a.k[i].v, b.k[i].v);
    }
    EXPECT_EQ(a.k.front().t, 0);
    EXPECT_LE(a.k.back().t, a.l);

    // Outside the span: logged, nothing changes; a bad index is silent.
    engine::LogCapture log;
    other->TrimTail(0, Ticks(300), true);
    EXPECT_TRUE(log.Contains("Trimming invalid because time point is not in the time range of index: 0"));
    EXPECT_EQ(other->recordings()[0].l, 35);
    log.Clear();
    other->TrimHead(3, 1, true);
    EXPECT_TRUE(log.lines().empty());
    // The span now starts at 125, so a tail cut at tick 140 leaves 15 ticks.
    other->TrimTail(0, Ticks(140), true);
    EXPECT_EQ(other->recordings()[0].l, 15);
}

TEST_F(RecorderTest, TrimDropsTheCacheOfItsSpan) {
    angle->ResetData(std::vector<AngleAnimData>{Span(0, 60, {{0, 0}, {60, 60}})});
    // This playback also builds the cached curve, which the trim must then throw away; a stale one
    // would go on answering with the old keys and the old start.
    const float before = angle->PlaybackAngleDegree(0.5f, 0);
    EXPECT_FLOAT_EQ(before, angle->recordings()[0].ToCurve().Evaluate(0.5f));
    ASSERT_NE(angle->workingCurve(), nullptr);
    angle->TrimHead(0, 0.5f, false);
    EXPECT_EQ(angle->workingCurve(), nullptr);
    // Tick 30 is now the first tick of the span. Its new first key is a whole degree, hence the
    // tolerance of 1.
    EXPECT_NEAR(angle->PlaybackAngleDegree(0.5f, 0), before, 1);  // the pending cut is applied now
    EXPECT_EQ(angle->recordings()[0].trimStart, 0);
    EXPECT_EQ(angle->recordings()[0].k.front().t, 0);
}

TEST_F(RecorderTest, SmoothInAndOut) {
    angle->ResetData(std::vector<AngleAnimData>{Span(30, 30, {{0, 10}, {30, 20}}), Span(90, 10, {{0, 5}, {10, 7}})});
    angle->AddSmoothIn(1.0f, -12.5f);  // 60 ticks of lead-in, 30 of them before the clip's start
    const auto& first = angle->recordings()[0];
    // The span starts at tick 30 but needs 60 ticks of lead-in, so everything moves 30 ticks
    // later. The start is then 0, the length 30 + 60 = 90, and the old keys at 0 and 30 land on 60
    // and 90.
    EXPECT_EQ(first.o, 0);
    EXPECT_EQ(first.l, 90);
    ASSERT_EQ(first.k.size(), 3u);
    EXPECT_EQ(first.k[0].t, 0);
    // Angles are stored as whole degrees: -12.5 becomes -13 here, and 3.7 becomes 3 below.
    EXPECT_EQ(first.k[0].v, -13);
    EXPECT_EQ(first.k[1].t, 60);
    EXPECT_EQ(first.k[2].t, 90);
    EXPECT_EQ(angle->recordings()[1].o, 120);  // every span moved later

    // The last span ends at tick 130, so tick 200 is free and a new span is added: 0.25 s gives 15
    // ticks.
    angle->AddSmoothOut(Ticks(200), 0.25f, 3.7f);
    ASSERT_EQ(angle->recordings().size(), 3u);
    const auto& held = angle->recordings()[2];
    EXPECT_EQ(held.o, 200);
    EXPECT_EQ(held.l, 15);
    ASSERT_EQ(held.k.size(), 2u);
    EXPECT_EQ(held.k[0].v, 7);  // repeats the last angle
    EXPECT_EQ(held.k[1].t, 15);
    EXPECT_EQ(held.k[1].v, 3);
    angle->AddSmoothOut(Ticks(205), 0.1f, 0);  // inside the last span: it grows
    EXPECT_EQ(angle->recordings().size(), 3u);
    // Growth counts from the end of the span, not from the given time: 15 ticks plus 6 for 0.1 s
    // makes 21.
    EXPECT_EQ(angle->recordings()[2].l, 21);
    // A lead-in far longer than the range stays within 16 bits.
    angle->AddSmoothIn(1e9f, 0);
    EXPECT_EQ(angle->recordings()[0].o, 0);
}

TEST_F(RecorderTest, ShareAndCopy) {
    other->ResetData(std::vector<AngleAnimData>{Span(0, 30, {{0, 1}, {30, 2}})});
    // With false both recorders hold one list, so a write through either is seen by both. With
    // true the list is copied, and the later 50 does not reach it.
    angle->ShareData(*other, false);
    other->recordings()[0].l = 40;
    EXPECT_EQ(angle->recordings()[0].l, 40);  // the same list
    angle->ShareData(*other, true);
    other->recordings()[0].l = 50;
    EXPECT_EQ(angle->recordings()[0].l, 40);  // a deep copy
    EXPECT_EQ(angle->recordings()[0].k.size(), 2u);
}

TEST_F(RecorderTest, Snapshots) {
    // Answers the tick after the snapshot's time, 61, not after its end at tick 120. The speech
    // recorder below differs: it answers the tick after the end, (1 + 5) * 60 + 1 = 361.
    EXPECT_FLOAT_EQ(flip->TakeSnapshot(1.0f, 1.0f, true), Ticks(61));
    EXPECT_EQ(flip->recordings()[0].l, 60);
    bool hit = false;
    EXPECT_TRUE(flip->PlaybackFlip(1.5f, false, hit));
    EXPECT_TRUE(hit);
    EXPECT_TRUE(flip->PlaybackFlip(3.0f, false, hit));  // the previous span's flag
    EXPECT_FALSE(hit);

    EXPECT_FLOAT_EQ(speech->TakeSnapshot(1.0f, 5.0f, "hello there!", {1, 0, 0.5f, 1}, 1), Ticks(361));
    const auto& s = speech->recordings()[0];
    // Colors are stored as bytes, so 0.5 * 255 = 127.5 is rounded to 128 and reads back as 128 /
    // 255.
    EXPECT_EQ(s.c, (Color32{255, 0, 128, 255}));
    engine::Color c;
    int size = 0;
    EXPECT_EQ(speech->PlaybackText(2.0f, "", c, size, hit), "hello there!");
    EXPECT_FLOAT_EQ(c.b, 128 / 255.0f);
    EXPECT_EQ(size, 1);
}
