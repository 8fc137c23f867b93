/*
 * Builds the sections on a track's strip, finds the one that belongs to a time or a click, and
 * hands the choice to the owner. The section list runs in ascending order of start, which the
 * previous and next lookups rely on. With a Repeat or Mirror border, a marker kept outside that
 * list covers the stretch from the track's end to the total length. MarkDirty moves that marker,
 * so it has to follow a change of the end time. WrapTime folds a time into the recorded length by
 * the same border.
 */
#include "customanim/BaseAnimationTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Templates.h"

namespace game {

engine::GameObject* BaseAnimationTrack::root() const {
    if (auto* r = sectionRoot.get()) return r;
    return &gameObject();
}

void BaseAnimationTrack::SetOwner(IAnimationTrackOwner* owner) {
    m_parentUI = owner;
    m_parentComponent = dynamic_cast<engine::Component*>(owner);
}

void BaseAnimationTrack::SelectInOwner(AnimationSectionUIController* section, bool toggle,
                                       IAnimationTrack* track) const {
    // An owner that is a scene component may be gone already.
    if (!m_parentUI || (dynamic_cast<engine::Component*>(m_parentUI) && !m_parentComponent)) return;
    m_parentUI->SelectAnimation(section, toggle, track);
}

// An empty template name, or one that gives no section controller, falls back to a plain
// rectangle.
AnimationSectionUIController* BaseAnimationTrack::MakeSection(const std::string& templateName, engine::Color color) {
    if (!templateName.empty()) {
        if (auto* obj = engine::ui::InstantiateUnder(templateName, root()))
            if (auto* s = obj->GetComponent<AnimationSectionUIController>()) return s;
    }
    return AnimationSectionUIController::MakePlain(root(), color);
}

// ---- border, lock, highlight, dirty

void BaseAnimationTrack::border(ECustomAnimBorder b) {
    if (b == m_border) return;
    m_border = b;
    // Repeat and Mirror have templates of their own, so the marker is replaced rather than reused.
    if (auto* old = m_borderSection.get()) engine::GameObject::Destroy(&old->gameObject());
    m_borderSection.reset();
    if (b == ECustomAnimBorder::Repeat || b == ECustomAnimBorder::Mirror) {
        auto* marker = MakeSection(b == ECustomAnimBorder::Repeat ? repeatMarkerTemplate : mirrorMarkerTemplate,
                                   markerColor);
        const float e = endTime();
        marker->Initialize(e, m_totalLength, this);
        // With an end time of 3 and a total of 10, the marker starts at 3 and is 7 long.
        marker->SetLength(m_totalLength - e);
        // The listener holds a Ref and checks it, so a click after the track is gone does nothing.
        const engine::Ref<BaseAnimationTrack> self(this);
        marker->clickedEvent.AddListener([self](AnimationSectionUIController*) {
            if (auto* t = self.get()) {
                AnimationSectionUIController* last = t->m_sections.empty() ? nullptr : t->m_sections.back().get();
                // The last section is the hint and is taken at once if it contains the end time;
                // otherwise the closest one is selected.
                t->SelectInOwner(t->FindClosestSection(last, t->endTime(), false), true, nullptr);
            }
        });
        m_borderSection = marker;
    }
    MarkDirty();
}

// Locking does not mark the track dirty; only the flag and the indicator change.
void BaseAnimationTrack::locked(bool l) {
    if (l == m_locked) return;
    m_locked = l;
    if (auto* ind = lockIndicator.get()) ind->SetActive(l);
}

void BaseAnimationTrack::highlighted(bool h) {
    if (h == m_highlighted) return;
    m_highlighted = h;
    if (auto* hl = highlighter.get()) hl->SetActive(h);
    // The early return above means listeners hear of real changes only.
    highlightChangedEvent.Raise(h);
}

void BaseAnimationTrack::MarkDirty() {
    m_dirty = true;
    // ResetStart keeps the marker's right edge at the total length while its left edge follows the
    // new end.
    if (auto* marker = m_borderSection.get()) marker->ResetStart(endTime());
}

// ---- time wrapping

float BaseAnimationTrack::WrapTime(float t) const {
    const float e = endTime();
    // A track without length (a span of 0 ticks at 0) has nothing to wrap over.
    if (!(e > 0) || !std::isfinite(e) || !std::isfinite(t)) return t;
    // Rounding down makes negative times wrap too: -1 over a length of 4 gives 3. The clamp
    // catches rounding errors at the edges.
    auto repeat = [](float x, float len) { return std::clamp(x - std::floor(x / len) * len, 0.0f, len); };
    switch (m_border) {
        case ECustomAnimBorder::Repeat: return repeat(t, e);
        // Runs forwards, then backwards, over twice the length. With an end of 4, time 5 gives 4 -
        // |5 - 4| = 3, and time 9 wraps to 1 and gives 1.
        case ECustomAnimBorder::Mirror: return e - std::fabs(repeat(t, 2 * e) - e);
        default: return t;
    }
}

// ---- sections

AnimationSectionUIController* BaseAnimationTrack::AddSection(float start) {
    auto* section = MakeSection(sectionTemplate, sectionColor);
    section->Initialize(start, m_totalLength, this);
    section->SetLength(0);
    const engine::Ref<BaseAnimationTrack> self(this);
    section->clickedEvent.AddListener([self](AnimationSectionUIController* s) {
        if (auto* t = self.get()) t->SelectInOwner(s, true, nullptr);
    });
    // A section with the same start as existing ones goes in after them.
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [start](const engine::Ref<AnimationSectionUIController>& s) { return s->start() > start; });
    // Both results are taken before the insert, which invalidates the iterator.
    const int index = static_cast<int>(it - m_sections.begin());
    const bool last = it == m_sections.end();
    m_sections.insert(it, engine::Ref<AnimationSectionUIController>(section));
    if (!last) section->gameObject().SetSiblingIndex(index);
    return section;
}

// Mirrors this one object's place among its siblings: with 5 children, index 1 becomes 3. A second
// call puts it back if the number of children is unchanged.
void BaseAnimationTrack::ReverseDrawOrder(AnimationSectionUIController& section) {
    auto& obj = section.gameObject();
    if (auto* parent = obj.parent())
        obj.SetSiblingIndex(static_cast<int>(parent->childCount()) - 1 - obj.siblingIndex());
}

void BaseAnimationTrack::RemoveSection(AnimationSectionUIController* section) {
    const int i = FindSectionIndex(section);
    // Null, or a section that is not in this track's list, is left alone and not destroyed.
    if (i < 0) return;
    m_sections.erase(m_sections.begin() + i);
    engine::GameObject::Destroy(&section->gameObject());
}

int BaseAnimationTrack::FindSectionIndex(const AnimationSectionUIController* section) const {
    if (!section) return -1;
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].get() == section) return static_cast<int>(i);
    return -1;
}

AnimationSectionUIController* BaseAnimationTrack::FindClosestSection(AnimationSectionUIController* hint, float time,
                                                                     bool exactOverlap) const {
    // The hint wins even where another section also contains the time. With sections 0 to 2 and 2
    // to 4, time 2 gives whichever was passed in, and the first of them without a hint.
    if (hint && hint->start() <= time && time <= hint->end()) return hint;
    AnimationSectionUIController* best = nullptr;
    // Starting at 0 lets only the -1 of a containing section win, so an exact search answers null
    // in a gap.
    float bestDistance = exactOverlap ? 0.0f : std::numeric_limits<float>::max();
    for (const auto& ref : m_sections) {
        auto* s = ref.get();
        if (!s) continue;
        float distance;
        if (s->start() <= time && time <= s->end())
            distance = -1;
        else if (s->start() > time)
            distance = s->start() - time;
        else
            distance = time - s->end();
        if (distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
        if (distance < 0) break;
    }
    return best;
}

AnimationSectionUIController* BaseAnimationTrack::GetCurr(float time) const {
    // A time that comes back unmoved counts as lying in no span. After that the closest section is
    // enough, so a time slightly off a section's edges still finds one.
    if (ApproximatelyEqual(MoveTimeBeforeStart(time), time)) return nullptr;
    return FindClosestSection(nullptr, time, false);
}

// Null stands for a place past the end, so stepping back from it gives the last section; GetNext
// likewise begins with the first. A section not in the list has no neighbours.
AnimationSectionUIController* BaseAnimationTrack::GetPrev(AnimationSectionUIController* section) const {
    if (!section) return m_sections.empty() ? nullptr : m_sections.back().get();
    const int i = FindSectionIndex(section);
    return i > 0 ? m_sections[static_cast<size_t>(i - 1)].get() : nullptr;
}

AnimationSectionUIController* BaseAnimationTrack::GetNext(AnimationSectionUIController* section) const {
    if (!section) return m_sections.empty() ? nullptr : m_sections.front().get();
    const int i = FindSectionIndex(section);
    if (i < 0 || i + 1 >= static_cast<int>(m_sections.size())) return nullptr;
    return m_sections[static_cast<size_t>(i + 1)].get();
}

void BaseAnimationTrack::SelectSectionOnCurrentTime(AnimationSectionUIController* hint) {
    // A current time in a gap leaves the owner's selection as it is.
    if (auto* s = FindClosestSection(hint, currentTime(), true)) SelectInOwner(s, false, nullptr);
}

void BaseAnimationTrack::OnPointerClick(engine::ui::PointerEventData& e) {
    auto* rt = engine::ui::RectOf(root());
    const engine::Vec2 local = engine::ui::ScreenToLocal(*rt, e.position);
    const engine::Rect r = rt->rect();
    // The click becomes a share of the strip's width: 100 from the left of a strip 400 wide is
    // 0.25, or time 2.5 in a total of 10.
    const float f = r.width > 0 ? std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    // A click in a gap takes the nearest section, so the track itself is passed on only when it
    // has no section to offer.
    if (auto* s = FindClosestSection(nullptr, f * m_totalLength, false))
        SelectInOwner(s, true, nullptr);
    else
        SelectInOwner(nullptr, true, this);
}

}  // namespace game
