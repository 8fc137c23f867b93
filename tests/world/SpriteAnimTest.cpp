#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "world/ObjectsFixture.h"
#include "world/ObjectPartController.h"
#include "world/SpriteAnimController.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

using SA = SpriteAnimController;

TEST(SpriteAnimEvalTest, PausesHoldTheAnimatedTime) {
    SpriteAnimData d;
    d.durationSec = 1;
    d.pauseSec = 1;
    struct Case {
        float clock, t;
    };
    for (auto c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{2.5f, 1.5f}, Case{3.9f, 2.0f}}) EXPECT_NEAR(SA::EvalRecordTime(&d, c.clock), c.t, 1e-5) << c.clock;
    SpriteAnimData start;
    start.startPauseSec = 2;
    EXPECT_EQ(SA::EvalRecordTime(&start, 1.9f), 0);
    EXPECT_NEAR(SA::EvalRecordTime(&start, 2.5f), 0.5f, 1e-5);
    EXPECT_EQ(SA::EvalRecordTime(nullptr, 3), 0);
}

TEST(SpriteAnimEvalTest, PoseFunctions) {
    SpriteAnimData d;
    d.offset = {0.1f, 0.2f};
    d.xOscPerSec = 1;
    d.xAmp = 0.5f;
    d.yAmp = 0.3f;
    d.yPhase = 0.25f;
    const engine::Vec2 p = SA::EvalPos(&d, 0.25f);
    EXPECT_NEAR(p.x, 0.6f, 1e-5);
    EXPECT_NEAR(p.y, 0.5f, 1e-5);
    d.rotPerSec = 1;
    EXPECT_NEAR(SA::EvalRot(&d, 0.25f), -engine::kPi / 2, 1e-5);  // a quarter turn clockwise
    EXPECT_TRUE(SA::IsAnimatingRot(&d));
    EXPECT_FALSE(SA::IsAnimatingRot(nullptr));
    EXPECT_EQ(SA::EvalPos(nullptr, 1), (engine::Vec2{}));
    EXPECT_EQ(SA::EvalAlpha(nullptr, 1), 1);
    const engine::Vec2 shift = SA::EvalRotTranslation({1, 0}, engine::kPi);
    EXPECT_NEAR(shift.x, 2, 1e-5);
    EXPECT_NEAR(shift.y, 0, 1e-5);
}

TEST(SpriteAnimEvalTest, AHardAlphaBlinksAndSwitchesAtHalfBlend) {
    SpriteAnimData blink;
    blink.alphaOscPerSec = 1;
    blink.alphaHardness = 1;
    blink.alphaMin = 0.2f;
    blink.alphaMax = 0.8f;
    EXPECT_NEAR(SA::EvalAlpha(&blink, 0.1f), 0.8f, 1e-5);
    EXPECT_NEAR(SA::EvalAlpha(&blink, 0.4f), 0.2f, 1e-5);
    EXPECT_EQ(SA::EvalAlphaBlend(&blink, 0.8f, nullptr, 1.f, 0.49f), 0.8f);
    EXPECT_EQ(SA::EvalAlphaBlend(&blink, 0.8f, nullptr, 1.f, 0.5f), 1.f);
    SpriteAnimData soft = blink;
    soft.alphaHardness = 0;
    EXPECT_NEAR(SA::EvalAlphaBlend(&soft, 0.8f, &soft, 0.2f, 0.25f), 0.65f, 1e-5);
}

class PartAnimTest : public ObjectsScene {
protected:
    struct Use {
        const char* what;
        std::function<void(ObjectController*)> use;
    };
    // One pooled person through each use in turn, recycled and handed out again after each: the same person
    // comes back and looks (as look reads it, over at least minParts parts) as it did new.
    template <typename LookFn>
    void ExpectEachReuseLooksNew(const std::vector<Use>& uses, LookFn look, size_t minParts) {
        ObjectController* person = manager->CreateNewObject(347, board, true);
        ASSERT_NE(person, nullptr);
        const auto fresh = look(person);
        ASSERT_GT(fresh.size(), minParts);
        for (const Use& u : uses) {
            u.use(person);
            manager->RecycleObject(person);
            ObjectController* again = manager->CreateNewObject(347, board, true);
            ASSERT_EQ(again, person) << u.what;
            EXPECT_EQ(look(again), fresh) << u.what;
        }
    }
};

TEST_F(PartAnimTest, AWheelSpinsOnlyWhileItsCartMoves) {
    ObjectController* cart = board->Place(651, {0, 0});
    Step();
    engine::GameObject* wheel = cart->gameObject().FindDescendant("wheel");
    ASSERT_NE(wheel->GetComponent<SpriteAnimController>(), nullptr);
    cart->SetAnimationType(EAnimType::moving);
    Step(15);  // a quarter second: a quarter turn clockwise
    const float turned = wheel->localRotation();
    EXPECT_NEAR(std::fmod(turned + 360.f, 360.f), 270.f, 8.f);
    cart->SetAnimationType(EAnimType::ground);
    Step(60);
    // The ground record animates no rotation: the wheel keeps its last angle once the blend is over.
    EXPECT_NEAR(wheel->localRotation(), turned, 8.f);
}

// A part animates while its own renderer is in view: out of every view it rests, a second renderer on its node
// leaving the view changes nothing, and an animator that goes is told nothing more.
TEST_F(PartAnimTest, AWheelTurnsOnlyWhileItsOwnRendererIsInView) {
    ObjectController* cart = board->Place(651, {0, 0});
    Step();
    engine::GameObject* wheel = cart->gameObject().FindDescendant("wheel");
    auto* own = wheel->GetComponent<engine::SpriteRenderer>();
    auto* extra = wheel->AddComponent<engine::SpriteRenderer>();
    extra->sprite = own->sprite.shared();
    Step();
    ASSERT_TRUE(extra->isVisible());
    engine::GameObject::DestroyComponent(extra);
    cart->SetAnimationType(EAnimType::moving);
    Step(15);
    EXPECT_NEAR(std::fmod(wheel->localRotation() + 360.f, 360.f), 270.f, 8.f);

    // The frame that takes it out of view still turns it (the view is tested after the updates).
    auto* cam = engine::Engine::Current().FindObjectOfType<engine::Camera>();
    cam->gameObject().SetPosition({500, 500, 0});
    Step();
    ASSERT_FALSE(own->isVisible());
    const float turned = wheel->localRotation();
    Step(15);
    EXPECT_FLOAT_EQ(wheel->localRotation(), turned);
    cam->gameObject().SetPosition({0, 0, 0});
    Step(15);
    EXPECT_GT(std::fabs(wheel->localRotation() - turned), 20.f);

    engine::GameObject::DestroyComponent(wheel->GetComponent<SpriteAnimController>());
    Step();
    cart->SetAnimationType(EAnimType::ground);
    cart->SetArmsFrozen(true);
    Step();
}

TEST_F(PartAnimTest, ArmsFrozenHoldTheMovingPoseAtTimeZero) {
    ObjectController* p = board->Place(347, {0, 0});
    Step();
    p->SetCurrentAge(30);
    engine::GameObject* arm = p->gameObject().FindDescendant("front_arm_adult");
    auto* anim = arm->GetComponent<SpriteAnimController>();
    ASSERT_NE(anim, nullptr);
    const float rest = arm->localRotation();
    p->SetArmsFrozen(true);
    EXPECT_EQ(anim->activeAnimType(), EAnimType::moving);
    p->SetAnimationType(EAnimType::eating);
    EXPECT_EQ(anim->activeAnimType(), EAnimType::moving);
    Step(40);
    // rockPhase 0.5 at time 0: sin(pi) = 0, so the frozen pose is the authored angle.
    EXPECT_NEAR(arm->localRotation(), rest, 0.5f);
    p->SetArmsFrozen(false);
    EXPECT_EQ(anim->activeAnimType(), EAnimType::eating);
}

// A person handed out again stands in every animated part as a new one does, whatever moved its parts while
// it was in use: an animation played for a while, arms frozen, a part turned or faded by hand, or nothing.
TEST_F(PartAnimTest, AReusedPersonsPartsStandAsANewOnesAfterAnyUse) {
    struct Pose {
        std::string name;
        engine::Vec3 position;
        float rotation;
        float alpha;
        EAnimType active, prev;
        bool operator==(const Pose&) const = default;
    };
    auto poses = [](ObjectController* o) {
        std::vector<Pose> out;
        for (auto* a : o->gameObject().GetComponentsInChildren<SpriteAnimController>(true)) {
            auto* r = a->GetComponent<engine::SpriteRenderer>();
            out.push_back({a->gameObject().name(), a->gameObject().localPosition(), a->gameObject().localRotation(),
                           r ? r->color().a : -1.f, a->activeAnimType(), a->prevAnimType()});
        }
        return out;
    };
    auto firstAnimated = [](ObjectController* o) {
        return &o->gameObject().GetComponentsInChildren<SpriteAnimController>(true)[1]->gameObject();
    };
    ExpectEachReuseLooksNew({
        {"nothing", [](ObjectController*) {}},
        {"walked a while", [this](ObjectController* o) { o->SetAnimationType(EAnimType::moving); Step(20); }},
        {"ate, then stood", [this](ObjectController* o) { o->SetAnimationType(EAnimType::eating); Step(7); o->SetAnimationType(EAnimType::ground); Step(3); }},
        {"arms frozen", [this](ObjectController* o) { o->SetAnimationType(EAnimType::moving); o->SetArmsFrozen(true); Step(5); }},
        {"a part turned by hand", [&](ObjectController* o) { firstAnimated(o)->SetLocalRotation(33); }},
        {"a part moved by hand", [&](ObjectController* o) { firstAnimated(o)->SetLocalPosition({0.5f, -0.25f, 1}); }},
        {"a part faded", [&](ObjectController* o) {
             if (auto* r = firstAnimated(o)->GetComponent<engine::SpriteRenderer>()) r->SetColor(r->color().WithAlpha(0.25f));
         }},
        {"nothing again", [](ObjectController*) {}},
    }, poses, 4);
}

// A person handed out again stands in every part as a new one does after a highlight of any kind while it was
// in use: its layers, its renderer's properties and mask, its collider and whether the part counts as shown.
TEST_F(PartAnimTest, AReusedPersonsPartsStandUnhighlightedAsANewOnesAfterAnyUse) {
    struct Look {
        std::string name;
        int layer, rendererLayer;
        float highlightId;
        engine::SpriteMaskInteraction mask;
        bool collider, partEnabled;
        bool operator==(const Look&) const = default;
    };
    auto looks = [](ObjectController* o) {
        std::vector<Look> out;
        for (auto* p : o->gameObject().GetComponentsInChildren<ObjectPartController>(true)) {
            auto* r = p->renderer();
            auto* c = p->collider();
            out.push_back({p->gameObject().name(), p->gameObject().layer(), r ? r->gameObject().layer() : -2,
                           r ? r->properties().GetFloat("_HighlightId", -1) : -2,
                           r ? r->maskInteraction : engine::SpriteMaskInteraction::None, c && c->enabled(),
                           p->partEnabled()});
        }
        return out;
    };
    ExpectEachReuseLooksNew({
        {"nothing", [](ObjectController*) {}},
        {"highlighted", [](ObjectController* o) { o->SetHighlighted(7, ""); }},
        {"highlighted and shown a while", [this](ObjectController* o) { o->SetHighlighted(3, ""); Step(3); }},
        {"previewed", [](ObjectController* o) { o->SetHighlighted(-1, ""); }},
        {"masked on a layer of its own", [](ObjectController* o) { o->SetHighlighted(-2, "Highlighted"); }},
        {"highlighted, then no more", [](ObjectController* o) { o->SetHighlighted(5, ""); o->SetHighlighted(0, ""); }},
        {"highlighted after a reuse", [](ObjectController* o) { o->SetHighlighted(9, ""); }},
        {"not collidable", [](ObjectController* o) { o->SetCollidable(false); }},
        {"shown a while", [this](ObjectController*) { Step(3); }},
        {"nothing again", [](ObjectController*) {}},
    }, looks, 9);  // a new person's parts: the baby's set, the shadow, the adult's foot (the lowest part)
}

}  // namespace
