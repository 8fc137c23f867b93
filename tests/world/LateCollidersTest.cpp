// Colliders of parts made when a query first needs them: every query road (point and box hit tests with
// their layer masks, merged bounds, a part's collider, a look-up below an object after MakeLateColliders)
// must answer as it does for the same objects with every collider made with its part, in the same order.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Physics2D.h"
#include "world/ClothingController.h"
#include "world/ObjectTemplate.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class LateCollidersTest : public ObjectsScene {
protected:
    // A person (two kinds, one of them dressed), a bush, a stone, a wall, a fence drawn behind players and a
    // basket: each made with its colliders waiting and from a copy of its template with them made at once.
    const std::vector<int> kinds = {19, 30, 347, 33, 620, 622, 292};

    struct Set {
        std::vector<ObjectController*> objs;
    };
    Set late, whole;
    engine::Vec2 delta{};  // from an object of the late set to its twin in the other
    std::vector<std::shared_ptr<ObjectTemplate>> kept;

    void MakeSets() {
        late = {};
        whole = {};
        int x = -6;
        for (int id : kinds) {
            // Made in turns, so that the two sets' components interleave in the engine's order.
            ObjectController* l = manager->CreateNewObject(id, board, false);
            auto copy = std::make_shared<ObjectTemplate>(*manager->GetTemplate(id));
            copy->ForEachPart([](PartDesc& p) { p.colliderLate = false; });
            kept.push_back(copy);
            ObjectController* w = copy->Instantiate(nullptr)->GetComponent<ObjectController>();
            w->SetWorldMap(board);
            ASSERT_TRUE(l && w);
            board->Put(l, {x, -3});
            board->Put(w, {x, 4});
            x += 2;
            late.objs.push_back(l);
            whole.objs.push_back(w);
        }
        delta = whole.objs[0]->gameObject().position().xy() - late.objs[0]->gameObject().position().xy();
        for (size_t i = 0; i < late.objs.size(); ++i) {
            const engine::Vec2 d = whole.objs[i]->gameObject().position().xy() - late.objs[i]->gameObject().position().xy();
            ASSERT_FLOAT_EQ(d.x, delta.x);
            ASSERT_FLOAT_EQ(d.y, delta.y);
        }
    }
    void DestroySets() {
        for (Set* s : {&late, &whole})
            for (ObjectController* o : s->objs) {
                board->Remove(o);
                engine::GameObject::Destroy(&o->gameObject());
            }
        Step();
    }
    static size_t CollidersMade(const Set& s) {
        size_t n = 0;
        for (ObjectController* o : s.objs) n += o->gameObject().GetComponentsInChildren<engine::Collider2D>(true).size();
        return n;
    }

    // A hit named by its object's place in the set and the path of names from the object down to it (hits on
    // the other set are left out).
    static std::string Name(const engine::Collider2D* c, const Set& s) {
        std::string path;
        for (const engine::GameObject* n = &c->gameObject(); n; n = n->parent()) {
            for (size_t i = 0; i < s.objs.size(); ++i)
                if (&s.objs[i]->gameObject() == n)
                    return std::to_string(i) + path + (c->enabled() ? " on" : " off");
            path = "/" + n->name() + path;
        }
        return {};
    }
    static std::string Names(const std::vector<engine::Collider2D*>& hits, const Set& s) {
        std::string out;
        for (auto* c : hits)
            if (std::string n = Name(c, s); !n.empty()) out += n + "; ";
        return out;
    }
    // Placed back by `by` (the other set's boxes lie delta away).
    static std::string Box(const std::optional<engine::Rect>& r, engine::Vec2 by = {}) {
        if (!r) return "none";
        char line[96];
        std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f", r->x - by.x, r->y - by.y, r->width, r->height);
        return line;
    }

    // Every hit test over the late set and the same over the other: points and boxes from right to left
    // and top to bottom over each object (so that a collider made by an early query meets, in a later one,
    // neighbours made before it or still waiting), with three layer masks.
    // Answers how many of the late set's queries hit something.
    int ExpectSameHits(const std::string& when) {
        SCOPED_TRACE(when);
        static const uint32_t masks[] = {0xffffffffu, engine::Layers::Mask({"Objects", "Highlighted"}),
                                         engine::Layers::Mask({"Objects"})};
        int compared = 0, hit = 0;
        for (int i = static_cast<int>(late.objs.size()) - 1; i >= 0; --i) {
            const engine::Vec2 at = late.objs[static_cast<size_t>(i)]->gameObject().position().xy();
            for (float dy = 3.0f; dy >= -0.75f; dy -= 0.25f)
                for (float dx = 1.25f; dx >= -1.25f; dx -= 0.25f) {
                    const engine::Vec2 p{at.x + dx, at.y + dy};
                    for (uint32_t mask : masks) {
                        const std::string a = Names(engine::Physics2D::OverlapPointAll(p, mask), late);
                        const std::string b = Names(engine::Physics2D::OverlapPointAll(p + delta, mask), whole);
                        EXPECT_EQ(a, b) << "point " << p.x << " " << p.y;
                        if (a != b) return hit;
                        const std::string c = Names(engine::Physics2D::OverlapBoxAll(p, {0.5f, 0.5f}, mask), late);
                        const std::string d =
                            Names(engine::Physics2D::OverlapBoxAll(p + delta, {0.5f, 0.5f}, mask), whole);
                        EXPECT_EQ(c, d) << "box " << p.x << " " << p.y;
                        if (c != d) return hit;
                        compared += 2;
                        hit += !a.empty() + !c.empty();
                    }
                }
        }
        EXPECT_GT(compared, 0);
        return hit;
    }
    // The roads that make every collider of an object: a box over all, merged bounds, the parts' colliders,
    // a look-up below each object.
    void ExpectSameWhole(const std::string& when) {
        SCOPED_TRACE(when);
        const engine::Vec2 mid = late.objs[late.objs.size() / 2]->gameObject().position().xy();
        EXPECT_EQ(Names(engine::Physics2D::OverlapBoxAll(mid, {30, 9}), late),
                  Names(engine::Physics2D::OverlapBoxAll(mid + delta, {30, 9}), whole));
        for (size_t i = 0; i < late.objs.size(); ++i) {
            for (bool inactive : {false, true})
                EXPECT_EQ(Box(engine::Physics2D::MergedBounds(late.objs[i]->gameObject(), inactive)),
                          Box(engine::Physics2D::MergedBounds(whole.objs[i]->gameObject(), inactive), delta))
                    << i << " " << inactive;
            auto states = [](ObjectController* o) {
                std::string out;
                for (auto* p : o->parts()) out += p->collider() ? (p->collider()->enabled() ? "1" : "0") : "-";
                engine::Physics2D::MakeLateColliders(o->gameObject(), true);
                for (auto* c : o->gameObject().GetComponentsInChildren<engine::Collider2D>(true))
                    out += " " + c->gameObject().name() + (c->enabled() ? "1" : "0");
                return out;
            };
            EXPECT_EQ(states(late.objs[i]), states(whole.objs[i])) << i;
        }
        EXPECT_EQ(CollidersMade(late), CollidersMade(whole));
    }
};

TEST_F(LateCollidersTest, ACollidersMadeLateAnswersEveryQueryAsOneMadeWithItsPart) {
    using Act = std::function<void(ObjectController*)>;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Act>> steps;
    };
    engine::GameObject* camera = nullptr;
    for (auto* c : engine::Engine::Current().FindObjectsOfType<engine::Camera>()) camera = &c->gameObject();
    ASSERT_NE(camera, nullptr);
    const engine::Vec3 home = camera->position();
    const Act nothing = [](ObjectController*) {};
    const Case cases[] = {
        {"as made", {{"a frame later", nothing}}},
        {"highlighted, then not",
         {{"highlight", [](ObjectController* o) { o->SetHighlighted(3); }},
          {"preview layer", [](ObjectController* o) { o->SetHighlighted(-2, "Highlighted"); }},
          {"unhighlight", [](ObjectController* o) { o->SetHighlighted(0); }}}},
        {"not collidable, then collidable",
         {{"off", [](ObjectController* o) { o->SetCollidable(false); }},
          {"on", [](ObjectController* o) { o->SetCollidable(true); }}}},
        {"aged",
         {{"5", [](ObjectController* o) { o->SetCurrentAge(5); }},
          {"30", [](ObjectController* o) { o->SetCurrentAge(30); }}}},
        {"dressed and walking",
         {{"hat", [](ObjectController* o) {
               if (auto* c = o->GetComponent<ClothingController>()) {
                   ContainedInfo hat{601, {}};
                   c->ChangeClothing(0, &hat);
               }
           }},
          {"moving", [](ObjectController* o) { o->SetAnimationType(EAnimType::moving); }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSets();
        // Nothing has asked for a collider yet: none of the late set's is made.
        EXPECT_EQ(CollidersMade(late), 0u);
        EXPECT_GT(CollidersMade(whole), 0u);
        Step();
        EXPECT_GT(ExpectSameHits("made"), 100);
        for (auto& [what, step] : c.steps) {
            for (size_t i = 0; i < late.objs.size(); ++i) {
                step(late.objs[i]);
                step(whole.objs[i]);
            }
            ExpectSameHits(what);
            Step();
            ExpectSameHits(std::string(what) + ", a frame later");
        }
        // Out of every view the parts cannot be hit; back in view they can.
        camera->SetPosition({home.x + 500, home.y, home.z});
        Step();
        EXPECT_EQ(ExpectSameHits("out of view"), 0);
        camera->SetPosition(home);
        Step();
        ExpectSameHits("back in view");
        ExpectSameWhole("every collider");
        DestroySets();
    }
}

}  // namespace
