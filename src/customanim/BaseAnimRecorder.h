#pragma once
// The spans recorded for one animatable part, kept in ascending order of start tick (a new span goes after the
// spans that start at the same tick). The list is an object of its own so that two recorders can share it (the
// editor's preview plays the editor's own spans). Times are seconds; each span converts them with its own
// divisor.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "customanim/ClipBytes.h"
#include "engine/Object.h"

namespace game {

template <typename T>
class BaseAnimRecorder : public engine::Component {
public:
    using SpanList = std::vector<T>;

    SpanList& recordings() { return *m_recordings; }
    const SpanList& recordings() const { return *m_recordings; }
    const std::shared_ptr<SpanList>& recordingList() const { return m_recordings; }

    virtual float globalEndTime() const {
        if (m_recordings->empty()) return 0;
        const T& last = m_recordings->back();
        return last.ToFloatTime(last.o + last.l);
    }
    virtual float globalStartTime() const {
        if (m_recordings->empty()) return std::numeric_limits<float>::infinity();
        return m_recordings->front().fTimeOffset();
    }
    // Whether a span would collide with the range from begin to end.
    virtual bool OverlapAnyAnimation(float begin, float end) const {
        if (FindCurrent(end)) return true;
        const T* prev = FindPrevious(end);
        return prev && prev->o + prev->l >= prev->ToIntTime(begin);
    }
    virtual void DeleteDataChunkAt(int index) {
        if (index < 0 || index >= static_cast<int>(m_recordings->size())) return;
        m_recordings->erase(m_recordings->begin() + index);
    }
    // Takes the list as this recorder's own (not a copy) and sorts it by start.
    virtual void ResetData(std::shared_ptr<SpanList> list) {
        m_recordings = list ? std::move(list) : std::make_shared<SpanList>();
        std::stable_sort(m_recordings->begin(), m_recordings->end(),
                         [](const T& a, const T& b) { return a.o < b.o; });
    }
    void ResetData(SpanList list) { ResetData(std::make_shared<SpanList>(std::move(list))); }
    // A new list of deep copies of the other recorder's spans (through their byte form).
    virtual void CopyRecordings(const BaseAnimRecorder& other) {
        auto copy = std::make_shared<SpanList>();
        for (const T& span : other.recordings()) copy->push_back(CloneData(span));
        m_recordings = std::move(copy);
    }
    // The tick before the start of the span that contains the time; else the time.
    virtual float MoveTimeBeforeStart(float time) const {
        const T* s = FindCurrent(time);
        return s ? s->ToFloatTime(s->o - 1) : time;
    }
    // The tick after the end of the span that contains the time; else the time.
    virtual float MoveTimeAfterEnd(float time) const {
        const T* s = FindCurrent(time);
        return s ? s->ToFloatTime(s->o + s->l + 1) : time;
    }
    // The span that contains the time (both ends inside), or none.
    virtual const T* FindCurrent(float time) const { return At(FindCurrentIndex(time)); }
    // The last span of at least one tick that ends before the time, or none.
    virtual const T* FindPrevious(float time) const { return At(FindPreviousIndex(time)); }
    T* FindCurrent(float time) { return At(FindCurrentIndex(time)); }
    T* FindPrevious(float time) { return At(FindPreviousIndex(time)); }

    int FindCurrentIndex(float time) const {
        const auto& list = *m_recordings;
        for (size_t i = 0; i < list.size(); ++i) {
            const T& s = list[i];
            const int t = s.ToIntTime(time);
            if (t < s.o) return -1;
            if (t <= s.o + s.l) return static_cast<int>(i);
        }
        return -1;
    }
    int FindPreviousIndex(float time) const {
        const auto& list = *m_recordings;
        int candidate = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            const T& s = list[i];
            if (s.l < 1) continue;
            if (s.o + s.l >= s.ToIntTime(time)) return candidate;
            candidate = static_cast<int>(i);
        }
        return candidate;
    }

    static T CloneData(const T& span) {
        T source = span;
        if constexpr (requires(T& s) { s.TrimData(); }) source.TrimData();
        T copy;
        ClipBytes::DecodeSpan(ClipBytes::EncodeSpan(source), copy);
        return copy;
    }

protected:
    // Inserts in front of the first span that starts later; answers the index.
    int Insert(T span) {
        auto& list = *m_recordings;
        auto it = std::upper_bound(list.begin(), list.end(), span.o, [](int o, const T& s) { return o < s.o; });
        const int index = static_cast<int>(it - list.begin());
        list.insert(it, std::move(span));
        return index;
    }

    std::shared_ptr<SpanList> m_recordings = std::make_shared<SpanList>();

private:
    T* At(int i) const { return i < 0 ? nullptr : &(*m_recordings)[static_cast<size_t>(i)]; }
};

}  // namespace game
