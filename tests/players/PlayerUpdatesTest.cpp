/*
 * Runs whole update records through players in a populated scene and checks what becomes visible:
 * age, position, held objects, speech, looks, names and death. A test fills in a record, Apply
 * brings it into effect on a player, and the player, its person object, the map or the registry is
 * then inspected. Glides, lunges and aging take time, so those tests step further frames before
 * they compare. Map changes go through the map's own Commit and need a Tick and a Step. Event
 * subscriptions record what was raised and in which order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlayersFixture.h"
#include "engine/Base64.h"
#include "world/BodyOffsetController.h"
#include "world/ContainerController.h"
#include "world/HeadOffsetController.h"
#include "world/ObjectPartController.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

// A woman with id 1 at the origin and a man with id 2 three cells to the right, on a plain chunk
// that covers the cells from -8 to 7 both ways.
class PlayerUpdatesTest : public testsupport::PlayersScene {
protected:
    void SetUp() override {
        PlayersScene::SetUp();
        PlainChunk(-8, -8, 16, 16);
        Step();
        self = Make(1, kWoman, {0, 0});
        other = Make(2, kMan, {3, 0});
        // Subscribing after both players are made keeps the creation of their own objects out of
        // the trace.
        trace = catalogue->objectCreatedEvent.Subscribe([this](ObjectController* o, bool) { Watch(o); });
    }
    void Watch(ObjectController* o) {
        // The id is turned into text now and copied into the callbacks, so an entry names the
        // object as it was when it was created.
        const std::string name = std::to_string(o->id());
        subs.push_back(o->aboutToDecayEvent().Subscribe([=, this](ObjectController*, Vec2Int) { seen.push_back("decay " + name); }));
        subs.push_back(o->justCreatedEvent().Subscribe([=, this](ObjectController*, Vec2Int) { seen.push_back("created " + name); }));
    }
    // An object made on the map at a cell, as a map chunk would leave it.
    ObjectController* OnMap(int id, Vec2Int cell) {
        auto t = std::make_shared<MapTileUpdate>();
        t->wdPosX = cell.x;
        t->wdPosY = cell.y;
        t->content = std::to_string(id);
        map->Commit(t);
        // The tile was made in this tick, so without the Tick the Step would leave it queued and
        // the lookup would miss the object.
        FrameCounter::Tick();
        Step();
        return map->GetObject(cell.x, cell.y);
    }
    std::shared_ptr<PlayerSpeechUpdate> Speech(const std::string& text, bool curse = false) {
        auto s = std::make_shared<PlayerSpeechUpdate>();
        s->text = text;
        s->isCurse = curse;
        return s;
    }
    PlayerController* self = nullptr;
    PlayerController* other = nullptr;
    // The subscriptions are kept as members so that they last as long as the test.
    engine::Subscription trace;
    std::vector<engine::Subscription> subs;
    std::vector<std::string> seen;
};

// An age in a status can raise the player's age but not lower it: 20 is taken over, the later 12
// is ignored.
TEST_F(PlayerUpdatesTest, StatusNeverMakesAPlayerYounger) {
    auto s = Status(2, 3, 0);
    s->age = 20;
    Apply(other, s);
    EXPECT_NEAR(other->age(), 20, 0.001);
    EXPECT_NEAR(other->ownObject()->currentAge(), 20, 0.001);
    auto younger = Status(2, 3, 0);
    younger->age = 12;
    Apply(other, younger);
    EXPECT_NEAR(other->age(), 20, 0.01);
    // Aging runs every frame at the record's rate (1 / invAgeRate years a second).
    Step(600);
    EXPECT_NEAR(other->age(), 20 + 10.0f / 60, 0.02);
    EXPECT_NEAR(other->ownObject()->currentAge(), other->age(), 0.051) << "pushed once it is 0.05 ahead";
}

TEST_F(PlayerUpdatesTest, TheSelfPlayerWalkingIsMovedOnlyByAForcedStop) {
    // Five frames are far too few to walk four cells, so the status arrives in the middle of the
    // walk.
    self->SetPathToDest({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    Step(5);
    auto s = Status(1, 0, 5);
    s->doneMoving = true;
    Apply(self, s);
    EXPECT_TRUE(self->isLocalMoving()) << "not forced: the walk goes on";
    // The same stop with the forced flag puts the player on the record's cell at once and drops
    // the rest of the path.
    auto forced = Status(1, 0, 5);
    forced->doneMoving = true;
    forced->forced = true;
    Apply(self, forced);
    EXPECT_EQ(self->position(), (Vec2{0, 5}));
    EXPECT_TRUE(self->path2Dest().empty());
}

TEST_F(PlayerUpdatesTest, EmptyHandsPutTheBabyDownOnTheActionCell) {
    auto carry = Status(1, 0, 0);
    // A held player is given as its negated id, so -2 means that player 2 is carried.
    carry->holdingID = -2;
    Apply(self, carry);
    ASSERT_EQ(self->heldPlayer(), other);
    EXPECT_EQ(self->holdingId(), -2);
    EXPECT_TRUE(other->isHeldByOther());
    auto put = Status(1, 0, 0);
    put->holdingID = 0;
    // The baby goes to the action cell, neither to the carrier's cell nor back to (3, 0) where it
    // stood before.
    put->actionTargetX = 1;
    put->actionTargetY = -1;
    Apply(self, put);
    EXPECT_EQ(self->heldPlayer(), nullptr);
    EXPECT_FALSE(other->isHeldByOther());
    // Being released is immediate, but reaching the cell takes time, so a second passes before the
    // position is checked.
    Step(60);
    EXPECT_EQ(other->GetGridPos(false), (Vec2Int{1, -1}));
}

// A pick-up names the cell the object came from and describes its contents. If the object there
// matches, that same instance moves into the hands; if not, a new one is built from the record.
TEST_F(PlayerUpdatesTest, PickingUpTakesTheVeryObjectWhenItMatches) {
    ObjectController* stone = OnMap(kStone, {1, 0});
    ASSERT_NE(stone, nullptr);
    auto pick = Status(1, 0, 0);
    pick->holdingID = kStone;
    pick->heldOriginValid = true;
    pick->actionTargetX = 1;
    pick->cInfo = ContainedInfo{kStone, {}};
    Apply(self, pick);
    // Comparing pointers matters here: an equal stone made anew would pass a check of the id.
    EXPECT_EQ(self->heldObject(), stone) << "the map's instance glides into the hands";
    EXPECT_EQ(map->GetObject(1, 0), nullptr);
    // A basket on the map whose contents differ: a new basket is made from the record.
    ObjectController* basket = OnMap(kBasket, {2, 0});
    auto take = Status(2, 3, 0);
    take->holdingID = kBasket;
    take->heldOriginValid = true;
    take->actionTargetX = 2;
    // The basket on the map is empty while the record has one berry in it, so the two do not
    // match.
    take->cInfo = ContainedInfo{kBasket, {ContainedInfo{kBerry, {}}}};
    Apply(other, take);
    ASSERT_NE(other->heldObject(), nullptr);
    EXPECT_NE(other->heldObject(), basket);
    EXPECT_EQ(other->heldObject()->container()->containCount(), 1);
    // Dropping it records the basket with its contents for the map.
    auto drop = Status(2, 3, 0);
    // The drop record is given no contents, so the info compared below has to come from what was
    // in the hands.
    drop->holdingID = 0;
    Apply(other, drop);
    ASSERT_TRUE(other->lastDroppedInfo());
    EXPECT_EQ(*other->lastDroppedInfo(), take->cInfo);
    EXPECT_EQ(other->heldObject(), nullptr);
}

TEST_F(PlayerUpdatesTest, WhatChangesInTheHandsDecaysOrIsCreated) {
    auto hold = Status(1, 0, 0);
    hold->holdingID = kStone;
    hold->heldTransitionSourceID = -1;
    Apply(self, hold);
    ASSERT_NE(self->heldObject(), nullptr);
    // Filling the empty hands may already have logged entries; the trace is cleared so that it
    // holds just the change from stone to berry.
    seen.clear();
    auto change = Status(1, 0, 0);
    change->holdingID = kBerry;
    change->heldTransitionSourceID = -1;
    Apply(self, change);
    EXPECT_EQ(self->heldObject()->id(), kBerry);
    // The order counts: the old object, 33, decays before the new one, 31, is reported as created.
    EXPECT_EQ(seen, (std::vector<std::string>{"decay 33", "created 31"}));
    // Made in empty hands from a transition source: created, nothing decays.
    auto empty = Status(1, 0, 0);
    empty->holdingID = 0;
    Apply(self, empty);
    seen.clear();
    auto made = Status(1, 0, 0);
    made->holdingID = kKnife;
    made->heldTransitionSourceID = kStone;
    Apply(self, made);
    EXPECT_EQ(seen, (std::vector<std::string>{"created 640"}));
}

// A colon in front marks written text, which is cut to the age's limit and given three dots. At
// age 1 the limit is 3, so "hello" becomes "hel...", while at age 3 it is 7 and all five letters
// fit. Without the colon the text is still decoded but shown whole.
TEST_F(PlayerUpdatesTest, WrittenSpeechIsCutToWhatTheAgeAllows) {
    std::vector<std::pair<std::string, int>> got;
    auto sub = other->typeTextEvent().Subscribe([&](PlayerController*, std::shared_ptr<ITypeTextEventParam> p) {
        auto* t = dynamic_cast<PlayerController::TypeTextEventParam*>(p.get());
        ASSERT_NE(t, nullptr);
        got.push_back({t->text, int(t->type)});
    });
    struct Case {
        float age;
        std::string sent;
        bool curse;
        std::string shown;
        EPlayerTextType type;
    };
    const Case cases[] = {
        {3, ":" + engine::Base64Encode("hello"), false, "hello", EPlayerTextType::WrittenText},
        {1, ":" + engine::Base64Encode("hello"), false, "hel...", EPlayerTextType::WrittenText},
        {1, engine::Base64Encode("hello"), false, "hello", EPlayerTextType::NormalSay},
        {1, ":" + engine::Base64Encode("你好世界"), false, "你好世...", EPlayerTextType::WrittenText},
        {30, "not base64!", true, "not base64!", EPlayerTextType::Cursing},
    };
    for (auto& c : cases) {
        auto s = Status(2, 3, 0);
        s->age = c.age;
        if (other->age() > c.age) {  // a status never lowers the age: start the player afresh
            // Removing the player takes its subscription along with it, so both the pointer and
            // the subscription are renewed. Aging can lift a player slightly above 1, so this may
            // also happen between two rows of the same age.
            players->RemovePlayer(*other, false);
            other = Make(2, kMan, {3, 0});
            sub = other->typeTextEvent().Subscribe([&](PlayerController*, std::shared_ptr<ITypeTextEventParam> p) {
                auto* t = dynamic_cast<PlayerController::TypeTextEventParam*>(p.get());
                got.push_back({t->text, int(t->type)});
            });
        }
        Apply(other, s);
        // The status is applied first to set the age; whatever it raised is discarded so that just
        // the speech is counted.
        got.clear();
        Apply(other, Speech(c.sent, c.curse));
        ASSERT_EQ(got.size(), 1u) << c.sent;
        EXPECT_EQ(got[0].first, c.shown);
        EXPECT_EQ(got[0].second, int(c.type));
    }
    struct Limit {
        float age;
        int limit;
    };
    // The values fit twice the whole years plus one, kept between 1 and 60: 3.9 gives 2 * 3 + 1 =
    // 7, 40 would give 81 and is capped at 60, and -2 is raised to 1.
    for (auto l : {Limit{0, 1}, Limit{1, 3}, Limit{3, 7}, Limit{3.9f, 7}, Limit{29.5f, 59}, Limit{40, 60}, Limit{-2, 1}})
        EXPECT_EQ(PlayerController::GetSpeechTextLengthLimit(l.age), l.limit) << l.age;
}

// Both listeners note whether the registry still knows the player, which proves that they are
// called before it is taken out.
TEST_F(PlayerUpdatesTest, DeathIsReportedBeforeThePlayerLeaves) {
    std::vector<std::string> order;
    auto a = self->deathEvent().Subscribe([&](PlayerController* p, float, EDeathReason, int) {
        order.push_back(std::string("death, registered: ") + (players->GetRealPlayer(p->playerId()) ? "yes" : "no"));
    });
    auto b = events->selfDeathEvent().Subscribe([&](float age, EDeathReason reason, int weapon) {
        order.push_back(std::string("registered: ") + (players->GetRealPlayer(1) ? "yes" : "no") + ", self death " + std::to_string(int(age)) + " " + std::to_string(int(reason)) + " " +
                        std::to_string(weapon));
    });
    auto d = std::make_shared<PlayerDeathUpdate>();
    d->ageOverride = 33;
    d->reason = EDeathReason::Killed;
    d->weaponId = kKnife;
    self->Commit(d);
    self->Commit(std::make_shared<PlayerHeatUpdate>());  // queued behind the death: dropped with the avatar
    FrameCounter::Tick();
    Step();
    // The registry's relay listens first (it subscribed when the player was made).
    EXPECT_EQ(order, (std::vector<std::string>{"registered: yes, self death 33 " + std::to_string(int(EDeathReason::Killed)) + " 640",
                                               "death, registered: yes"}));
    // From here the test asks the registry by id and no longer uses the self pointer, whose player
    // has left.
    EXPECT_EQ(players->GetRealPlayer(1), nullptr);
    EXPECT_TRUE(players->IsPlayerDead(1));
    // The second player's death raises no self death.
    order.clear();
    Apply(other, std::make_shared<PlayerDeathUpdate>());
    EXPECT_TRUE(order.empty());
}

TEST_F(PlayerUpdatesTest, SicknessAndSnowballLooks) {
    auto* head = other->ownObject()->currentHead();
    auto* body = other->ownObject()->currentBody();
    ASSERT_TRUE(head && body && head->renderer() && head->renderer()->sprite);
    // The name is copied because the renderer's sprite is about to be swapped.
    const std::string normalHead = head->renderer()->sprite->name;
    auto sick = std::make_shared<PlayerDyingUpdate>();
    sick->dying = true;
    sick->sick = true;
    Apply(other, sick);
    EXPECT_EQ(head->renderer()->sprite->name, PlayerController::kYellowHeadSprite);
    EXPECT_EQ(body->renderer()->sprite->name, PlayerController::kYellowBodySprite);
    // Still dying but no longer sick: the yellow look has to go although the dying state stays.
    auto wound = std::make_shared<PlayerDyingUpdate>();
    wound->dying = true;
    Apply(other, wound);
    EXPECT_EQ(head->renderer()->sprite->name, normalHead) << "recovered from the sickness look";
    // Hit by a snowball while dying: the splat on the face, gone when the reason changes.
    auto snowball = std::make_shared<PlayerEmotionUpdate>();
    // Emotion 8 counts as a snowball hit just for a player who is already dying.
    snowball->emotIndex = 8;
    Apply(other, snowball);
    EXPECT_EQ(other->dyingReason(), DyingReason::Snowball);
    engine::GameObject* splat = head->gameObject().FindChild(PlayerController::kSnowballSplatName);
    ASSERT_NE(splat, nullptr);
    EXPECT_EQ(splat->GetComponent<ObjectController>()->id(), PlayerController::kSnowballSplatId);
    Apply(other, std::make_shared<PlayerDyingUpdate>(*wound));
    // A frame runs before the search, which leaves room for the splat to be removed at the end of
    // a frame.
    Step();
    EXPECT_EQ(head->gameObject().FindChild(PlayerController::kSnowballSplatName), nullptr);
    // Not dying, emotion 8 does nothing.
    auto well = std::make_shared<PlayerDyingUpdate>();
    Apply(other, well);
    Apply(other, std::make_shared<PlayerEmotionUpdate>(*snowball));
    EXPECT_EQ(other->dyingReason(), DyingReason::None);
}

// An action runs for a set time and blocks a second one until it is over. Eating plays in place,
// while doing pushes the avatar toward the target and brings it back.
TEST_F(PlayerUpdatesTest, ActionLunges) {
    const Vec2 start = other->position();
    other->StartActionAnim({4, 0}, EAnimType::eating);
    other->StartActionAnim({4, 0}, EAnimType::doing);  // ignored while the first runs
    EXPECT_EQ(other->ownObject()->currentAnimType(), EAnimType::eating);
    // 17 frames are about 0.28 seconds, which leaves at most 0.02 on the clock; two more frames
    // bring it to exactly 0.
    Step(17);
    EXPECT_LE(other->actionTime(), 0.02f);
    Step(2);
    EXPECT_EQ(other->actionTime(), 0);
    EXPECT_EQ(other->position(), start) << "eating does not move the avatar";
    other->StartActionAnim({4, 0}, EAnimType::doing);
    float furthest = 0;
    // The peak falls somewhere inside the movement, so the largest distance is gathered frame by
    // frame. The target lies to the right, so x alone shows the lunge, which should reach 0.45.
    for (int i = 0; i < 45; ++i) {
        Step();
        furthest = std::max(furthest, other->position().x - start.x);
    }
    EXPECT_NEAR(furthest, 2 * 0.225f, 0.02f) << "twice the lunge toward the target";
    EXPECT_NEAR(other->position().x, start.x, 0.01f) << "and back";
    EXPECT_EQ(other->ownObject()->currentAnimType(), EAnimType::ground);
}

TEST_F(PlayerUpdatesTest, RidingHidesTheLegs) {
    auto ride = Status(2, 3, 0);
    ride->holdingID = kCart;
    Apply(other, ride);
    ASSERT_TRUE(other->isRiding());
    EXPECT_TRUE(other->ownObject()->hideLegs());
    // Riding also shifts the visual root, and getting off must bring it back to exactly zero or
    // the avatar would stay displaced.
    EXPECT_NE(other->ownObject()->visualRoot()->localPosition(), (engine::Vec3{0, 0, 0}));
    auto off = Status(2, 3, 0);
    off->holdingID = 0;
    Apply(other, off);
    EXPECT_FALSE(other->ownObject()->hideLegs());
    EXPECT_EQ(other->ownObject()->visualRoot()->localPosition(), (engine::Vec3{0, 0, 0}));
}

TEST_F(PlayerUpdatesTest, LineageAndNames) {
    EXPECT_EQ(other->ancestorIds(), nullptr);
    auto s = Status(2, 3, 0);
    s->age = 15;
    Apply(other, s);
    EXPECT_TRUE(other->isEve()) << "no lineage yet, above 13.9";
    auto lineage = std::make_shared<PlayerLineageUpdate>();
    // The first ancestor is the direct parent, so the entry 1 makes the self player the parent of
    // the other.
    lineage->ancestorIds = {1};
    Apply(other, lineage);
    EXPECT_FALSE(other->isEve());
    EXPECT_TRUE(self->IsDirectParentOf(other));
    EXPECT_FALSE(other->hasName());
    EXPECT_FALSE(other->displayName().empty()) << "a nameless player shows the nameless text";
    std::string named;
    auto sub = other->nameChangeEvent().Subscribe([&](PlayerController*, const std::string& n) { named = n; });
    auto name = std::make_shared<PlayerNameUpdate>();
    name->name = "ADA SMITH";
    Apply(other, name);
    EXPECT_TRUE(other->hasName());
    // The event carries the name as it is displayed, so it is compared with displayName and not
    // with the text that was sent.
    EXPECT_EQ(named, other->displayName());
    EXPECT_FALSE(other->givenName().empty());
}

// Up to age 20 the body and head are lowered, most at 0 and fading evenly; from 40 to 60 the head
// moves toward the foot and sinks.
TEST_F(PlayerUpdatesTest, BodyAndHeadSitByAge) {
    const Vec2 body{0, 0.3f}, head{0, 0.7f}, foot{0.1f, 0};
    struct Case {
        float age;
        Vec2 bodyOff, headOff;
    };
    const Case cases[] = {
        {0, {0, -0.75f * 0.3f}, {0, -0.6f * 0.4f}},
        {10, {0, -0.5f * 0.75f * 0.3f}, {0, -0.5f * 0.6f * 0.4f}},
        {20, {0, 0}, {0, 0}},
        {39, {0, 0}, {0, 0}},
        {50, {0, 0}, {(0.1f - 0) * 2 * 0.5f, -(0.4f * 0.35f * 0.5f)}},
        {60, {0, 0}, {0.2f, -0.14f}},
        {80, {0, 0}, {0.2f, -0.14f}},
        {-1, {0, 0}, {0, 0}},
    };
    for (auto& c : cases) {
        const Vec2 b = BodyOffsetController::Offset(c.age, body, head, foot);
        const Vec2 h = HeadOffsetController::Offset(c.age, body, head, foot);
        EXPECT_NEAR(b.x, c.bodyOff.x, 1e-5) << c.age;
        EXPECT_NEAR(b.y, c.bodyOff.y, 1e-5) << c.age;
        EXPECT_NEAR(h.x, c.headOff.x, 1e-5) << c.age;
        EXPECT_NEAR(h.y, c.headOff.y, 1e-5) << c.age;
    }
    // On a person: a newborn's body node sits lower; between 20 and 40 nothing moves.
    ObjectController* person = other->ownObject();
    Step();
    person->SetCurrentAge(0);
    auto* bodyPart = person->currentBody();
    // The offset is applied to the parent node of the part, so the part's own original position
    // stays available for the calculation.
    engine::GameObject* node = bodyPart->gameObject().parent();
    ASSERT_NE(node->GetComponent<BodyOffsetController>(), nullptr);
    EXPECT_NEAR(node->localPosition().y, -0.75f * bodyPart->originalPos.y, 1e-4);
    EXPECT_LT(node->localPosition().y, 0) << "lower, not higher";
    person->SetCurrentAge(30);
    // The current body is fetched again because a different part may be in use at this age, below
    // a different node.
    EXPECT_EQ(person->currentBody()->gameObject().parent()->localPosition(), (engine::Vec3{0, 0, 0}));
    // A node whose part is out of its age range keeps its place.
    EXPECT_FALSE(node->GetChild(0)->activeSelf());
    const engine::Vec3 kept = node->localPosition();
    person->SetCurrentAge(35);
    EXPECT_EQ(node->localPosition(), kept);
}

TEST_F(PlayerUpdatesTest, TheMapRebuildsWhatAPlayerDroppedWhereItWasLetGo) {
    auto hold = Status(2, 3, 0);
    hold->holdingID = kStone;
    Apply(other, hold);
    // The stone gets half a second to settle in the hands, so that the position noted below is its
    // resting place there.
    Step(30);
    ASSERT_NE(other->heldObject(), nullptr);
    EXPECT_EQ(other->holdingId(), kStone);
    // Copied before the drop, since the player has no held object afterwards.
    const engine::Vec3 inHands = other->heldObject()->gameObject().position();
    auto drop = Status(2, 3, 0);
    drop->holdingID = 0;
    Apply(other, drop);  // the cell change of the drop comes in the next server frame
    ASSERT_TRUE(other->lastDroppedInfo());
    auto tile = std::make_shared<MapTileUpdate>();
    tile->wdPosX = 4;  // put down on the next cell
    tile->wdPosY = 0;
    tile->content = std::to_string(kStone);
    // Naming player 2 as responsible connects the tile change with what that player has just let
    // go.
    tile->responsibleId = 2;
    tile->actionType = 2;
    tile->newTarget = kStone;
    map->Commit(tile);
    FrameCounter::Tick();
    Step();
    ObjectController* onMap = map->GetObject(4, 0);
    ASSERT_NE(onMap, nullptr);
    // The grid position is final at once; the visible position is what glides from the hands to
    // the cell.
    EXPECT_EQ(onMap->gridWdPos(), (Vec2{4, 0}));
    // It starts from the hands and settles into the cell.
    EXPECT_NEAR(onMap->gameObject().position().x, inHands.x, 0.2f);
    Step(120);
    EXPECT_NEAR(onMap->gameObject().position().x, 4, 1e-3);
}

}  // namespace
