#pragma once
// Turns the object's animation clocks into a part's local offset, rotation and alpha every frame: sine
// oscillations, a steady spin, a rocking sway, a pulsing alpha, optional work-and-pause cycles, and a blend from
// the previous animation type's pose to the new one.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Object.h"
#include "world/IResetable.h"
#include "world/SpriteAnimData.h"

namespace game {

class ObjectController;
class ObjectPartController;

class SpriteAnimController : public engine::Component, public IResetable {
public:
    // The part's entries, shared with its template and every other instance of it.
    void SetData(std::shared_ptr<const std::vector<SpriteAnimData>> data) {
        m_data = std::move(data);
        m_reset.valid = false;
    }
    const std::vector<SpriteAnimData>& data() const { return m_data ? *m_data : kNoData; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // Its renderer came into a view or left every view.
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    // Back to the first pose of the ground animation; nothing to do when nothing moved it since the last reset.
    void ResetInstance() override;

    EAnimType activeAnimType() const { return m_activeAnimType; }
    EAnimType prevAnimType() const { return m_prevAnimType; }
    // Told by its object (ObjectController::AddAnimListener).
    void HearAnimType(EAnimType type) { SwitchType(type); }
    void HearArmsFrozen(bool frozen);

    // Pure evaluation of one record (none gives the defaults).
    float EvalTime(const SpriteAnimData* d, float clock) const;
    static engine::Vec2 EvalPos(const SpriteAnimData* d, float t);
    static float EvalRot(const SpriteAnimData* d, float t);
    static float EvalRocking(const SpriteAnimData* d, float t);
    static engine::Vec2 GetRotCenter(const SpriteAnimData* d);
    static bool IsAnimatingRot(const SpriteAnimData* d);
    static float EvalAlpha(const SpriteAnimData* d, float t);
    static float EvalAlphaBlend(const SpriteAnimData* d1, float a1, const SpriteAnimData* d2, float a2, float blend);
    static engine::Vec2 EvalRotTranslation(engine::Vec2 c, float angle);
    // Pure time mapping of a record (without the frozen-arms rule).
    static float EvalRecordTime(const SpriteAnimData* d, float clock);

    // Evaluates the pose for the given clocks and applies it to the part.
    void Evaluate(float currClock, float prevClock, float rotClock, float blend);

private:
    void SwitchType(EAnimType type);
    const SpriteAnimData* LastOfType(EAnimType type) const;
    bool FrozenArm() const;
    // What the last reset left: a reset from the same inputs leaves the same, so it has nothing to undo while
    // the part still stands so (its pose, its alpha, its animation state).
    struct ResetMark {
        engine::Vec3 position{};
        float rotation = 0;
        float alpha = 1;
        // The types a reset leaves (ground or none applied yet: small numbers), in a byte each.
        int8_t active = static_cast<int8_t>(EAnimType::endAnimType), prev = static_cast<int8_t>(EAnimType::ground);
        // The records by their place in data() (IndexOf; SetData drops the mark).
        int16_t activeData = -1;
        int16_t prevData = -1;
        bool hadObj = false;  // its object was alive (the object is the one it woke under, or none)
        bool frozen = false;
        bool valid = false;
    };
    int16_t IndexOf(const SpriteAnimData* d) const {
        return d ? static_cast<int16_t>(d - data().data()) : int16_t{-1};
    }
    bool StandsAsReset(const ObjectController* obj, const engine::SpriteRenderer* r) const;
    void FullReset(ObjectController* obj, const engine::SpriteRenderer* r);
    bool FrozenArmOf(const ObjectController* obj) const;  // FrozenArm with its object read already

    static inline const std::vector<SpriteAnimData> kNoData{};
    std::shared_ptr<const std::vector<SpriteAnimData>> m_data;
    engine::Vec2 m_initOffset{};
    float m_initRotation = 0;  // radians
    EAnimType m_activeAnimType = EAnimType::endAnimType;
    EAnimType m_prevAnimType = EAnimType::ground;
    bool m_visible : 1 = true;
    bool m_listening : 1 = false;        // told by its object
    bool m_hearsArms : 1 = false;        // a part of an arm: told of the arms' freezing
    bool m_partOfArm : 1 = false;        // its part's arm mark as it woke (authored, never changed)
    bool m_watchesRenderer : 1 = false;  // awake with a renderer: the visibility hooks tell it
    bool m_rendererVisible : 1 = false;  // its renderer's visibility as last told
    const SpriteAnimData* m_activeAnimData = nullptr;
    const SpriteAnimData* m_prevAnimData = nullptr;
    const SpriteAnimData* m_rotAnimData = nullptr;
    engine::Ref<ObjectController> m_mainObj;
    engine::Ref<engine::SpriteRenderer> m_sprite;
    ResetMark m_reset;
    void RendererVisibilityChanged();
    // Update has nothing to do while the part is not seen or animates freely: it then leaves the engine's walk
    // (and comes back in its place), so that the walk passes over it.
    void RefreshUpdateHook() {
        const bool skip = !m_visible || m_activeAnimType == EAnimType::free;
        if (skip != frameHookSkipped(FrameHook::Update)) SkipFrameHook(FrameHook::Update, skip);
    }
};

}  // namespace game
