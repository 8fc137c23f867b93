// A person's age sets made when its age first shows them, its sensitive parts when first shown, and its parts'
// colliders when a query first needs them: every road that a person takes must look and answer the same as a person whose parts were all made at
// once (the template with nothing left waiting).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Physics2D.h"
#include "world/ClothingController.h"
#include "world/NudityController.h"
#include "world/ObjectPool.h"
#include "world/ObjectTemplate.h"
#include "world/ObjectsFixture.h"
#include "world/PoolManager.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class PersonAgeSetsTest : public ObjectsScene {
protected:
    // The person's template with every part made at once.
    std::shared_ptr<ObjectTemplate> AllAtOnce(int id) {
        auto copy = std::make_shared<ObjectTemplate>(*manager->GetTemplate(id));
        copy->ForEachPart([](PartDesc& p) {
            p.madeWithAge = false;
            p.sensitive = false;
            p.colliderLate = false;
        });
        return copy;
    }
    // The same person both ways, side by side on the board.
    struct Pair {
        ObjectController* late = nullptr;
        ObjectController* whole = nullptr;
    };
    // age: made for a record that carries it (told as soon as it stands), with the nudity given (as a player
    // is made); the whole one is told them after.
    Pair Make(int id, bool pooled = false, std::optional<float> age = std::nullopt,
              std::optional<bool> nudity = std::nullopt) {
        Pair p;
        p.late = manager->CreateNewObject(id, board, pooled, age, nudity);
        auto whole = AllAtOnce(id);
        kept.push_back(whole);
        engine::GameObject* go = pooled ? PoolManager::instance().GetInstance(whole, nullptr) : whole->Instantiate(nullptr);
        p.whole = go->GetComponent<ObjectController>();
        p.whole->SetWorldMap(board);
        if (nudity) p.whole->GetComponent<NudityController>()->SetNudity(*nudity);
        if (age) p.whole->SetCurrentAge(*age);
        board->Put(p.late, {0, 0});
        board->Put(p.whole, {3, 0});
        return p;
    }

    // What can be seen and asked of a person: every node shown (name, layer, pose, renderer and collider
    // state) in hierarchy order, its body-part roles, shadows, lowest edge and the sensitive parts it shows (a
    // hidden one may wait unmade).
    static bool Draws(const engine::GameObject& o) {
        if (!o.activeInHierarchy()) return false;
        if (o.GetComponent<engine::SpriteRenderer>()) return true;
        for (auto& ch : o.children())
            if (Draws(*ch)) return true;
        return false;
    }
    // Nodes that draw nothing (an age-offset node over a hidden part) are left out.
    static void Describe(const engine::GameObject& o, std::string& out) {
        if (!Draws(o)) return;
        char line[256];
        const engine::Vec3 p = o.localPosition();
        std::snprintf(line, sizeof line, "%s L%d (%.4f %.4f %.2f)", o.name().c_str(), o.layer(), p.x, p.y,
                      o.localRotation());
        out += line;
        if (auto* r = o.GetComponent<engine::SpriteRenderer>())
            out += " r" + std::to_string(r->enabled()) + " o" + std::to_string(r->sortingOrder) + " m" +
                   std::to_string(static_cast<int>(r->maskInteraction)) + " h" +
                   std::to_string(r->properties().GetFloat("_HighlightId"));
        // A collider still waiting (made on first need) by the state it would stand in.
        if (auto* part = o.GetComponent<ObjectPartController>(); part && part->colliderWaiting())
            out += " c" + std::to_string(part->colliderEnabled());
        else if (auto* c = o.GetComponent<engine::Collider2D>())
            out += " c" + std::to_string(c->enabled());
        out += "\n";
        for (auto& ch : o.children()) Describe(*ch, out);
    }
    static std::string Name(const ObjectPartController* p) { return p ? p->gameObject().name() : "-"; }
    static std::string Look(ObjectController* o) {
        std::string out;
        for (auto& ch : o->gameObject().children()) Describe(*ch, out);
        out += "roles " + Name(o->currentHead()) + " " + Name(o->currentBody()) + " " + Name(o->currentFrontFoot()) +
               " " + Name(o->currentBackFoot()) + " " + Name(o->currentBackHand()) + " " + Name(o->currentFrontHand());
        out += "\nshadows";
        for (auto* s : o->shadows()) out += " " + Name(s);
        char lowest[64];
        std::snprintf(lowest, sizeof lowest, "\nlowest %.4f", o->lowestWdPosY() - o->gameObject().position().y);
        out += lowest;
        if (auto* n = o->GetComponent<NudityController>())
            for (auto* s : n->sensitives())
                if (s->gameObject().activeInHierarchy()) out += " " + Name(s);
        return out;
    }
    void ExpectSame(const Pair& p, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Look(p.late), Look(p.whole));
    }

    std::vector<std::shared_ptr<ObjectTemplate>> kept;
};

TEST_F(PersonAgeSetsTest, APersonMadeLateLooksAsOneMadeWhole) {
    // Each case is a life: a series of steps applied to both, compared after every step and frame.
    using Act = std::function<void(ObjectController*)>;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Act>> steps;
    };
    auto age = [](float a) { return [a](ObjectController* o) { o->SetCurrentAge(a); }; };
    const Case cases[] = {
        {"grows up", {{"0", age(0)}, {"5", age(5)}, {"20", age(20)}, {"55", age(55)}, {"70", age(70)}}},
        {"told an adult age at once", {{"30", age(30)}, {"31", age(31)}}},
        {"ages while highlighted",
         {{"highlight", [](ObjectController* o) { o->SetHighlighted(3); }}, {"8", age(8)}, {"25", age(25)},
          {"unhighlight", [](ObjectController* o) { o->SetHighlighted(0); }}}},
        {"ages as a preview (negative highlight, a layer named)",
         {{"preview", [](ObjectController* o) { o->SetHighlighted(-2, "Highlighted"); }}, {"15", age(15)}}},
        {"ages while not collidable, then collidable",
         {{"off", [](ObjectController* o) { o->SetCollidable(false); }}, {"20", age(20)},
          {"on", [](ObjectController* o) { o->SetCollidable(true); }}}},
        {"ages while walking",
         {{"moving", [](ObjectController* o) { o->SetAnimationType(EAnimType::moving); }}, {"9", age(9)},
          {"held", [](ObjectController* o) { o->SetAnimationType(EAnimType::held); }}, {"40", age(40)}}},
        {"ages with its legs hidden",
         {{"hide legs", [](ObjectController* o) { o->SetHideLegs(true); }}, {"6", age(6)}, {"22", age(22)}}},
        {"ages with nudity off, then on",
         {{"nudity off", [](ObjectController* o) { o->GetComponent<NudityController>()->SetNudity(false); }},
          {"30", age(30)},
          {"nudity on", [](ObjectController* o) { o->GetComponent<NudityController>()->SetNudity(true); }},
          {"35", age(35)}}},
        {"dressed, then grows up",
         {{"hat", [](ObjectController* o) {
               ContainedInfo hat{601, {}};
               o->GetComponent<ClothingController>()->ChangeClothing(0, &hat);
           }},
          {"20", age(20)}, {"60", age(60)}}},
        {"every part made for a look over all, then a baby again",
         {{"all", [](ObjectController* o) { o->MakeWaitingParts(); }}, {"1", age(1)}, {"14", age(14)}}},
    };
    // Made with no age (told 0 at its start), or for a record of an adult, a baby or a child; and as a player
    // is made, its nudity off told before its age.
    struct Start {
        std::optional<float> age;
        std::optional<bool> nudity;
    };
    const Start starts[] = {{std::nullopt, std::nullopt}, {30.f, std::nullopt}, {1.f, std::nullopt},
                            {8.f, std::nullopt}, {30.f, false}, {8.f, false}, {std::nullopt, false}};
    for (int id : {19, 347})
    for (const Start& start : starts) {
        const std::optional<float> first = start.age;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + ": " + c.name + (first ? ", made at " + std::to_string(*first) : "") +
                         (start.nudity ? ", nudity told first" : ""));
            const Pair p = Make(id, false, first, start.nudity);
            Step();
            ExpectSame(p, "made");
            for (auto& [what, step] : c.steps) {
                step(p.late);
                step(p.whole);
                ExpectSame(p, what);
                Step();
                ExpectSame(p, std::string(what) + ", a frame later");
            }
            EXPECT_LE(p.late->parts().size(), p.whole->parts().size());
            board->Remove(p.late);
            board->Remove(p.whole);
            engine::GameObject::Destroy(&p.late->gameObject());
            engine::GameObject::Destroy(&p.whole->gameObject());
            Step();
        }
    }
}

TEST_F(PersonAgeSetsTest, OnlyTheSetsOfTheAgesShownAreMade) {
    const Pair p = Make(347);
    Step();
    p.late->SetCurrentAge(30);
    p.whole->SetCurrentAge(30);
    auto names = [](ObjectController* o) {
        std::string out;
        for (auto* part : o->parts()) out += part->gameObject().name() + " ";
        return out;
    };
    const std::string made = names(p.late);
    // Babies' parts wake with the person (they take their roles then); a child's and an elder's head wait.
    EXPECT_NE(made.find("body_baby"), std::string::npos) << made;
    EXPECT_NE(made.find("head_adult"), std::string::npos) << made;
    EXPECT_EQ(made.find("body_child"), std::string::npos) << made;
    EXPECT_EQ(made.find("head_elder"), std::string::npos) << made;
    EXPECT_LT(p.late->parts().size(), p.whole->parts().size());
    EXPECT_TRUE(p.late->anyPartWaiting());
    // A look over every part makes the rest, in their template places.
    p.late->MakeWaitingParts();
    EXPECT_FALSE(p.late->anyPartWaiting());
    EXPECT_EQ(names(p.late).size(), names(p.whole).size());
    std::string lateOrder, wholeOrder;
    for (auto& ch : p.late->visualRoot()->children()) lateOrder += ch->name() + " ";
    for (auto& ch : p.whole->visualRoot()->children()) wholeOrder += ch->name() + " ";
    EXPECT_EQ(lateOrder, wholeOrder);
    ExpectSame(p, "all made");
    // Made for a record of an adult, it makes neither a baby's set nor a child's.
    const Pair adult = Make(347, false, 30.f);
    const std::string adultMade = names(adult.late);
    EXPECT_EQ(adultMade.find("body_baby"), std::string::npos) << adultMade;
    EXPECT_EQ(adultMade.find("head_baby"), std::string::npos) << adultMade;
    EXPECT_EQ(adultMade.find("body_child"), std::string::npos) << adultMade;
    EXPECT_NE(adultMade.find("body_adult"), std::string::npos) << adultMade;
    // Its feet of every age stand on one line: only the adult's, the lowest part, is made.
    EXPECT_EQ(adultMade.find("front_foot_baby"), std::string::npos) << adultMade;
    EXPECT_EQ(adultMade.find("front_foot_child"), std::string::npos) << adultMade;
    EXPECT_NE(adultMade.find("front_foot_adult"), std::string::npos) << adultMade;
    Step();
    ExpectSame(adult, "an adult from its record");
    // Made as a player is, with nudity off: its hidden sensitive part waits until it is shown.
    const Pair player = Make(347, false, 30.f, false);
    EXPECT_EQ(names(player.late).find("penis"), std::string::npos) << names(player.late);
    EXPECT_NE(names(player.whole).find("penis"), std::string::npos) << names(player.whole);
    EXPECT_TRUE(player.late->anyPartWaiting());
    Step();
    ExpectSame(player, "a player with nudity off");
    for (ObjectController* o : {player.late, player.whole}) o->GetComponent<NudityController>()->SetNudity(true);
    EXPECT_NE(names(player.late).find("penis"), std::string::npos) << names(player.late);
    ExpectSame(player, "the player shown nude");
    Step();
    ExpectSame(player, "the player shown nude, a frame later");
    const auto lateBounds = engine::Physics2D::MergedBounds(p.late->gameObject(), true);
    const auto wholeBounds = engine::Physics2D::MergedBounds(p.whole->gameObject(), true);
    ASSERT_TRUE(lateBounds && wholeBounds);
    EXPECT_FLOAT_EQ(lateBounds->width, wholeBounds->width);
    EXPECT_FLOAT_EQ(lateBounds->height, wholeBounds->height);
}

TEST_F(PersonAgeSetsTest, APooledPersonResetsThePartsMadeLate) {
    // Aged and highlighted, recycled, reused: the parts made late come back reset like the others.
    const Pair p = Make(19, true);
    Step();
    for (ObjectController* o : {p.late, p.whole}) {
        o->SetCurrentAge(8);
        o->SetHighlighted(5);
        o->SetCollidable(false);
    }
    Step();
    ExpectSame(p, "before recycling");
    board->Remove(p.late);
    board->Remove(p.whole);
    manager->RecycleObject(p.late);
    manager->RecycleObject(p.whole);
    Step();
    Pair again;
    again.late = manager->CreateNewObject(19, board, true);
    again.whole = PoolManager::instance().GetInstance(kept.back(), nullptr)->GetComponent<ObjectController>();
    again.whole->SetWorldMap(board);
    ASSERT_EQ(again.late, p.late);  // the same instance, reused
    ASSERT_EQ(again.whole, p.whole);
    board->Put(again.late, {0, 0});
    board->Put(again.whole, {3, 0});
    Step();
    ExpectSame(again, "reused");
    for (ObjectController* o : {again.late, again.whole}) o->SetCurrentAge(25);
    Step();
    ExpectSame(again, "reused, grown up");
}

}  // namespace
