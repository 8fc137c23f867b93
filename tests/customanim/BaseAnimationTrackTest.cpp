// The timeline track's base: sections in start order, the nearest-section search, the border mode with its
// marker and time wrapping, lock and highlight, and clicks on the strip, on a small track over one recorder.
#include "customanim/BaseAnimationTrack.h"

#include <gtest/gtest.h>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimationSectionUIController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

// A track over one angle recorder, with just what the base needs.
class OneJointTrack : public BaseAnimationTrack {
public:
    AngleAnimRecorder* recorder = nullptr;
    float cursor = 0;

    // Puts one recorded span into both the recorder and the section list, with 60 ticks to the
    // second, so Add(240, 60) covers 4 s to 5 s. DeleteAnimSection uses a section's index as the
    // recorder's chunk index, so the two lists must agree in order; the tests therefore add spans
    // by rising start.
    void Add(int startTick, int lengthTicks) {
        AngleAnimData span;
        span.SetTimeDivident(60);
        span.o = static_cast<int16_t>(startTick);
        span.l = static_cast<int16_t>(lengthTicks);
        // The list is edited as a local variable and handed back through ResetData, so the
        // recorder takes in the whole new list at once.
        auto list = recorder->recordings();
        list.push_back(span);
        recorder->ResetData(list);
        AddSection(span.fTimeOffset())->SetLength(span.fLength());
        MarkDirty();
    }
    // The total length becomes the time scale of the strip, and the border marker reaches up to
    // it. The state set here is the one that StartsUnlockedUnhighlightedAndClean reads back.
    void Initialize(ECustomAnimatable, float totalLength, engine::Component*, float, IAnimationTrackOwner* owner) override {
        m_totalLength = totalLength;
        SetOwner(owner);
        border(ECustomAnimBorder::Stop);
        locked(false);
        highlighted(false);
    }
    ECustomAnimatable type() const override { return ECustomAnimatable::Head; }
    float currentTime() const override { return cursor; }
    void currentTime(float t) override { cursor = t; }
    // The end comes from the recorder, not from the sections, so a section made with AddSection
    // alone does not move it.
    float endTime() const override { return recorder->globalEndTime(); }
    bool consistentWithTargetStates() const override { return true; }
    bool TryStartRecording() override { return false; }
    float StopRecording() override { return cursor; }
    // The comma expression clears passEnd and then returns false, so the caller's output is set
    // even though no snapshot is taken.
    bool TakeSnapshot(float, float& passEnd) override { return passEnd = 0, false; }
    void DeleteAnimSection(AnimationSectionUIController* s) override {
        // The index has to be read before RemoveSection, because it also names the recorder chunk
        // to delete. A section that is not on this track gives a negative index and changes
        // nothing.
        const int i = FindSectionIndex(s);
        if (i < 0) return;
        RemoveSection(s);
        recorder->DeleteDataChunkAt(i);
        // With no sections left there is nothing to repeat or mirror, so the border falls back to
        // Stop.
        if (m_sections.empty()) border(ECustomAnimBorder::Stop);
        MarkDirty();
    }
    void TrimHeadBasedOnCurrentTime(AnimationSectionUIController*) override {}
    void TrimTailBasedOnCurrentTime(AnimationSectionUIController*) override {}
    std::string SerializeToJsonString() override { return {}; }
    bool DeserializeFromJsonString(const std::string&) override { return false; }
    std::string SerializeToBytes() override { return {}; }
    bool DeserializeFromBytes(const std::string&) override { return false; }
    float MoveTimeBeforeStart(float t) const override { return recorder->MoveTimeBeforeStart(t); }
    float MoveTimeAfterEnd(float t) const override { return recorder->MoveTimeAfterEnd(t); }
    AngleAnimRecorder* angleRecorder(int joint) const override { return joint == 0 ? recorder : nullptr; }
};

// Keeps the arguments of the latest selection and counts the calls. The count is what shows that a
// later action selected nothing, since the stored arguments would look the same.
struct Owner : IAnimationTrackOwner {
    AnimationSectionUIController* section = nullptr;
    IAnimationTrack* track = nullptr;
    bool toggle = false;
    int calls = 0;
    void SelectAnimation(AnimationSectionUIController* s, bool t, IAnimationTrack* tr) override {
        section = s;
        toggle = t;
        track = tr;
        ++calls;
    }
};

class TrackTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        auto* canvas = engine::ui::CreateCanvas("canvas");
        auto* obj = engine::GameObject::Create("track", &canvas->gameObject());
        // The strip is 1000 units wide and the track is 10 s long, so one second takes 100 units.
        // The geometry and click tests rely on this ratio.
        engine::ui::RectOf(obj)->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 40});
        track = obj->AddComponent<OneJointTrack>();
        // The recorder must be in place before anything asks for the end time, because endTime()
        // dereferences it without a check.
        track->recorder = obj->AddComponent<AngleAnimRecorder>();
        track->Initialize(ECustomAnimatable::Head, 10, nullptr, 0, &owner);
    }
    float Start(int i) { return track->sections()[static_cast<size_t>(i)]->start(); }

    OneJointTrack* track = nullptr;
    Owner owner;
};

}  // namespace

TEST_F(TrackTest, StartsUnlockedUnhighlightedAndClean) {
    EXPECT_FALSE(track->locked());
    EXPECT_FALSE(track->highlighted());
    EXPECT_FALSE(track->dirty());
    EXPECT_EQ(track->border(), ECustomAnimBorder::Stop);
    EXPECT_EQ(track->borderSection(), nullptr);
    int raised = 0;
    auto sub = track->highlightChangedEvent.Subscribe([&](bool) { ++raised; });
    // Setting the value it already has raises no event; only the change to true on the next line
    // does, which leaves the count at 1.
    track->highlighted(false);
    track->highlighted(true);
    EXPECT_EQ(raised, 1);
}

// Sections are added with starts 2, 1 and 2, so the expected order is b, a, c. The child objects
// of the track must follow the same order as the list.
TEST_F(TrackTest, SectionsKeepStartOrderAndWidgetOrder) {
    auto* a = track->AddSection(2);
    auto* b = track->AddSection(1);
    auto* c = track->AddSection(2);  // after the section with the same start
    ASSERT_EQ(track->sections().size(), 3u);
    EXPECT_EQ(track->sections()[0].get(), b);
    EXPECT_EQ(track->sections()[1].get(), a);
    EXPECT_EQ(track->sections()[2].get(), c);
    auto* root = &track->gameObject();
    EXPECT_EQ(root->GetChild(0), &b->gameObject());
    EXPECT_EQ(root->GetChild(2), &c->gameObject());
    // Null stands for the position outside the list: the one before it is the last section and the
    // one after it is the first. Real sections at either end get null instead of wrapping round.
    EXPECT_EQ(track->GetPrev(nullptr), c);
    EXPECT_EQ(track->GetNext(nullptr), b);
    EXPECT_EQ(track->GetPrev(b), nullptr);
    EXPECT_EQ(track->GetNext(c), nullptr);
    EXPECT_EQ(track->GetNext(a), c);
}

// The last argument of FindClosestSection tells whether the section must contain the time, with
// both ends counted as inside. When it is false, the section with the smallest gap wins.
TEST_F(TrackTest, ClosestSection) {
    track->Add(60, 60);   // 1..2 s
    track->Add(240, 60);  // 4..5 s
    auto* first = track->sections()[0].get();
    auto* second = track->sections()[1].get();
    EXPECT_EQ(track->FindClosestSection(nullptr, 1.0f, true), first);   // on the start
    EXPECT_EQ(track->FindClosestSection(nullptr, 2.0f, true), first);   // on the end
    EXPECT_EQ(track->FindClosestSection(nullptr, 3.0f, false), first);  // equal gaps: the earlier
    // 3.5 s is 1.5 s past the first section's end but only 0.5 s before the second one's start.
    EXPECT_EQ(track->FindClosestSection(nullptr, 3.5f, false), second);
    EXPECT_EQ(track->FindClosestSection(nullptr, 3.0f, true), nullptr);
    EXPECT_EQ(track->FindClosestSection(second, 1.5f, true), first);  // a hint that does not contain the time
    // Between spans there is no current section, even with one nearby.
    EXPECT_EQ(track->GetCurr(2.5f), nullptr);
    EXPECT_EQ(track->GetCurr(1.5f), first);
}

TEST_F(TrackTest, BorderMarkerAndWrapping) {
    track->Add(0, 240);  // ends at 4 s
    // Add has already marked the track dirty, so the flag is cleared first; otherwise the check
    // after the border change would prove nothing.
    track->ClearDirty();
    track->border(ECustomAnimBorder::Repeat);
    EXPECT_TRUE(track->dirty());
    auto* marker = track->borderSection();
    ASSERT_NE(marker, nullptr);
    // The marker fills the time from the end of the recordings, 4 s, to the total length, 10 s.
    EXPECT_FLOAT_EQ(marker->start(), 4);
    EXPECT_FLOAT_EQ(marker->end(), 10);
    track->Add(300, 60);  // a later recording to 6 s moves the marker's start
    EXPECT_FLOAT_EQ(marker->start(), 6);
    EXPECT_FLOAT_EQ(marker->end(), 10);
    // Clicking the marker selects the section closest to the end.
    marker->clickedEvent.Raise(marker);
    EXPECT_EQ(owner.section, track->sections()[1].get());

    // The sections go from last to first, and removing the second one takes the list to empty.
    // That makes DeleteAnimSection set the border to Stop, which also removes the marker.
    track->DeleteAnimSection(track->sections()[1].get());
    track->DeleteAnimSection(track->sections()[0].get());
    Step();
    EXPECT_EQ(track->border(), ECustomAnimBorder::Stop);
    EXPECT_EQ(track->borderSection(), nullptr);
}

TEST_F(TrackTest, WrapTime) {
    track->Add(0, 120);  // e = 2 s
    // With an end of 2 s, Repeat takes the remainder, so 3.5 gives 1.5 and exactly 4 gives 0.
    // Mirror runs every second pass backwards: 3.5 is 1.5 s into the second pass and gives 2 - 1.5
    // = 0.5, while 5 is 1 s into the third and gives 1. Stop leaves times past the end as they
    // are.
    struct Case {
        ECustomAnimBorder border;
        float t, wrapped;
    } cases[] = {
        {ECustomAnimBorder::Stop, 3.5f, 3.5f},   {ECustomAnimBorder::Repeat, 3.5f, 1.5f},
        {ECustomAnimBorder::Mirror, 3.5f, 0.5f}, {ECustomAnimBorder::Mirror, 1.0f, 1.0f},
        {ECustomAnimBorder::Mirror, 5.0f, 1.0f}, {ECustomAnimBorder::Repeat, 4.0f, 0.0f},
    };
    for (const auto& c : cases) {
        track->border(c.border);
        EXPECT_NEAR(track->WrapTime(c.t), c.wrapped, 1e-5f) << static_cast<int>(c.border) << " " << c.t;
    }
    // A track of no length does not divide by zero.
    track->DeleteAnimSection(track->sections()[0].get());
    track->Add(0, 0);
    // Repeat is set again here because deleting the last section put the border back to Stop,
    // which would return the time unchanged for another reason.
    track->border(ECustomAnimBorder::Repeat);
    EXPECT_EQ(track->WrapTime(3.5f), 3.5f);
}

TEST_F(TrackTest, StripClicks) {
    engine::ui::PointerEventData e;
    auto* rt = engine::ui::RectOf(&track->gameObject());
    // Turns a fraction of the strip's width into a screen position. A fraction of 0.3 stands for 3
    // s on the 10 s track.
    auto at = [&](float fraction) {
        const auto r = rt->rect();
        return engine::ui::LocalToScreen(*rt, {r.x + fraction * r.width, 0});
    };
    e.position = at(0.3f);
    track->OnPointerClick(e);
    EXPECT_EQ(owner.section, nullptr);
    EXPECT_EQ(owner.track, track);  // an empty track selects itself
    track->Add(60, 90);    // 1..2.5 s
    track->Add(240, 60);   // 4..5 s
    // The click is 0.5 s after the first section's end at 2.5 s and 1 s before the second one's
    // start at 4 s.
    track->OnPointerClick(e);  // 3 s: nearer the first section's end
    EXPECT_EQ(owner.section, track->sections()[0].get());
    EXPECT_TRUE(owner.toggle);
    EXPECT_EQ(owner.track, nullptr);
    e.position = at(2.0f);  // clamped to the strip's end
    track->OnPointerClick(e);
    EXPECT_EQ(owner.section, track->sections()[1].get());
    // The cursor's section is selected without toggling.
    track->cursor = 4.5f;
    track->SelectSectionOnCurrentTime(nullptr);
    EXPECT_FALSE(owner.toggle);
    // At 3 s the cursor is in the gap between the sections. Unlike a click, this selection does
    // not fall back to the nearest section, so the call count must stay the same.
    const int calls = owner.calls;
    track->cursor = 3.0f;
    track->SelectSectionOnCurrentTime(nullptr);
    EXPECT_EQ(owner.calls, calls);
}

TEST_F(TrackTest, SectionGeometryFollowsTime) {
    auto* s = track->AddSection(2.5f);
    s->SetLength(1);
    auto* rt = engine::ui::RectOf(&s->gameObject());
    EXPECT_NEAR(rt->anchoredPosition.x, 250, 1e-3f);
    EXPECT_NEAR(rt->size().x, 100, 1e-3f);
    // Moving the start keeps the end at 3.5 s, so the length shrinks from 1 s to 0.5 s and the
    // width from 100 to 50 units.
    s->ResetStart(3);
    EXPECT_NEAR(s->end(), 3.5f, 1e-6f);
    EXPECT_NEAR(rt->size().x, 50, 1e-3f);
}
