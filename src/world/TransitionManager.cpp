/*
 * Loads the rule tables into m_trans and answers lookups through two indexes pointing into it,
 * m_srcMap by what a rule takes and m_prdMap by what it yields. Waking loads both tables; Start
 * then works out the crafting depths, at once or from a routine that waits for ObjectManager's
 * natural ids. The rules must be in before that, since GenerateObjectDepth walks m_srcMap and
 * rules added later do not change depths already found.
 */
#include "world/TransitionManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "world/ObjectManager.h"

namespace game {

void TransitionManager::AwakeInstance() { Initialize(); }

namespace {
engine::Routine WaitForNaturalIds(TransitionManager* self) {
    co_await engine::Until([] {
        auto* mgr = ObjectManager::singleton();
        return mgr && mgr->naturalObjIds();
    });
    self->GenerateObjectDepth(*ObjectManager::singleton()->naturalObjIds());
}
}  // namespace

void TransitionManager::Start() {
    if (!isInstance()) return;
    auto* mgr = ObjectManager::singleton();
    if (mgr && mgr->naturalObjIds()) GenerateObjectDepth(*mgr->naturalObjIds());
    else StartRoutine(WaitForNaturalIds(this));
}

void TransitionManager::Initialize() {
    AddTransitionData("Transitions");
    AddTransitionData("Extra/Transitions");
}

void TransitionManager::AddTransitionData(const std::string& filePath) {
    auto& res = engine::Engine::Current().resources();
    if (!res.FindFileQuiet(filePath + ".zz")) return;
    auto text = res.LoadCompressedText(filePath);
    if (!text) {
        engine::LogError("Cannot read the transition table " + filePath);
        return;
    }
    AddTransitionText(*text, filePath);
}

void TransitionManager::AddToMap(int32_t key, const TransitionData* data, std::unordered_map<int32_t, RuleList>& map) {
    map[key].push_back(data);
}

void TransitionManager::AddTransitionText(const std::string& text, const std::string& source) {
    size_t start = 0, lineNo = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        ++lineNo;
        start = end + 1;
        // A newline at the very end leaves a last empty line, which ends the loop; empty lines in
        // between are skipped but still counted in lineNo.
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }
        TransitionData t;
        if (!t.LoadFrom(line)) {
            engine::LogError("FormatException: Input string was not in a correct format. (" + source + " line " +
                             std::to_string(lineNo) + ")");
            return;
        }
        m_trans.push_back(t);
        const TransitionData* d = &m_trans.back();
        // An id on both sides is listed once. Rule 5 30 0 31 goes under 5 and 30 as sources and
        // under 31 as product; a source target of -1 gets no key, so such a rule is found by its
        // actor.
        if (d->oriActor > 0) AddToMap(d->oriActor, d, m_srcMap);
        if (d->oriTarget >= 0 && d->oriTarget != d->oriActor) AddToMap(d->oriTarget, d, m_srcMap);
        if (d->newActor != 0) AddToMap(d->newActor, d, m_prdMap);
        if (d->newTarget != 0 && d->newTarget != d->newActor) AddToMap(d->newTarget, d, m_prdMap);
        if (end == text.size()) break;
    }
}

const TransitionData* TransitionManager::GetTransFromSource(int32_t actor, int32_t target) const {
    // Bare ground (-1) has no list of its own, so the actor's list is searched for it.
    const int32_t key = target >= 0 ? target : actor;
    if (key < 0) return nullptr;
    auto it = m_srcMap.find(key);
    if (it == m_srcMap.end()) return nullptr;
    for (auto* d : it->second)
        if (d->oriActor == actor && d->oriTarget == target && !d->lastUseActor && !d->lastUseTarget) return d;
    return nullptr;
}

const TransitionData* TransitionManager::GetTransFromProduct(int32_t actor, int32_t target) const {
    const int32_t key = target >= 0 ? target : actor;
    if (key < 0) return nullptr;
    auto it = m_prdMap.find(key);
    if (it == m_prdMap.end()) return nullptr;
    for (auto* d : it->second)
        if (d->newActor == actor && d->newTarget == target) return d;
    return nullptr;
}

bool TransitionManager::UseOnBareGroundExist(int32_t holdingId) const {
    const TransitionData* d = GetTransFromSource(holdingId, -1);
    // A rule that leaves nothing on the ground does not count.
    return d && d->newTarget != 0;
}

std::optional<std::vector<const TransitionData*>> TransitionManager::GetHintables(int32_t objectId, bool source) const {
    const auto& map = source ? m_srcMap : m_prdMap;
    auto it = map.find(objectId);
    // Nullopt means that the id has no list in this index; an empty result means that it has one
    // but no rule passed the filter.
    if (it == map.end()) return std::nullopt;
    std::vector<const TransitionData*> out;
    for (auto* d : it->second) {
        if (source) {
            if (d->isHintable) out.push_back(d);
        } else {
            // A change by time that leaves the hand empty counts even without the flag. Rules that
            // take the object itself as a source are dropped, as they do not show how to get it.
            const bool kind = d->isHintable || (d->oriActor == -1 && d->newActor == 0);
            if (kind && d->oriActor != objectId && d->oriTarget != objectId) out.push_back(d);
        }
    }
    return out;
}

int32_t TransitionManager::GetObjectDepth(int32_t objectId) const {
    auto it = m_objDepthMap.find(objectId);
    return it == m_objDepthMap.end() ? kUnreachable : it->second;
}

void TransitionManager::GenerateObjectDepth(const std::vector<int32_t>& naturalObjIds) {
    m_depthGenerated = true;
    std::vector<int32_t> work;
    for (int32_t id : naturalObjIds) {
        m_objDepthMap[id] = 0;
        work.push_back(id);
    }
    for (size_t i = 0; i < work.size(); ++i) {
        const int32_t key = work[i];
        auto it = m_srcMap.find(key);
        if (it == m_srcMap.end()) continue;
        const RuleList rules = it->second;
        for (auto* d : rules) {
            const int32_t a = d->oriActor, t = d->oriTarget;
            int64_t depth;
            if ((t <= 0 && a == key) || (a <= 0 && t == key) || (a == key && t == key)) depth = GetObjectDepth(key);
            else if (a > 0 && t > 0) depth = std::max(GetObjectDepth(a), GetObjectDepth(t));
            else continue;
            // With naturals 10 and 20, rule 10 + 20 = 30 gives 30 the depth max(0, 0) + 1 = 1.
            // While 20 is not reached, its 999999999 makes the sum 1000000000 and the rule is
            // skipped; it comes up again under 20, being listed under both ids.
            depth += 1;
            if (depth > 999999998) continue;
            for (int32_t product : {d->newActor, d->newTarget}) {
                // The first depth found stays, so a product is queued once and rules that form a
                // loop cannot run forever.
                if (product > 0 && GetObjectDepth(product) == kUnreachable) {
                    m_objDepthMap[product] = static_cast<int32_t>(depth);
                    work.push_back(product);
                }
            }
        }
    }
}

}  // namespace game
