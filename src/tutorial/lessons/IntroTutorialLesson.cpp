/*
 * Runs the introductory lesson as one long chain of elements. Entering the state sets up the map,
 * the player and the props, builds the chain and starts it. An element is a function that returns
 * a promise to wait for, or null when there is nothing to wait for. Elements share the state's
 * fields: one stores the player or object it was given, and later ones read that field when their
 * turn comes, so their order matters. Near the end a time skip replaces the mother and the map,
 * and the lesson closes by loading the lobby.
 */
#include "tutorial/lessons/IntroTutorialLesson.h"

#include <algorithm>

#include "core/GridMath.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "world/ObjectController.h"
#include "world/SortingOrderController.h"
#include "world/WorldViewer.h"

namespace game::IntroTutorialLesson {

using engine::Vec2;
using engine::Vec3;
using G = GameItem;
using S = PutOnClothesState;

namespace {

std::string Tr(const char* text) { return CultureManager::Tr::tutorial(text); }

// Goes through the integer grid and back, so the walk targets computed by Beside are whole cells.
Vec2 Cell(Vec2 p) {
    const engine::Vec2Int c = Utilities::Vector::FromFloatToInt(p);
    return {float(c.x), float(c.y)};
}

Vec2 Flat(Vec3 p) { return {p.x, p.y}; }

PlayerController* SelfPlayer() {
    auto* registry = engine::Engine::Current().FindObjectOfType<PlayerManager>(true);
    return registry ? registry->selfPlayer() : nullptr;
}

// The sorting order of the overlay and of the player's figure while the time skip darkens the world.
constexpr int kCanvasOrderInWorld = 20000;
// Higher than the overlay's 20000 in the same layer, which keeps the player's figure visible in
// front of the black.
constexpr int kPlayerOrderInFront = 20500;
constexpr const char* kObjectsLayer = "Objects";
constexpr const char* kUiLayer = "UI";

}  // namespace

void FSM::StartLesson() { ChangeState(std::make_shared<PutOnClothesState>()); }

// ---------------------------------------------------------------- element kinds

S::Element S::Says(PlayerField speaker, const char* line) {
    // The speaker is a pointer to a field, read only when the line is due: the mother and the
    // husband don't exist yet while the script is being built. A missing speaker is logged, and
    // the element still returns normally.
    return [this, speaker, line]() -> std::shared_ptr<Promise> {
        if (PlayerController* who = (this->*speaker).get())
            m_changeProducer->PlayerSay(who, Tr(line));
        else
            engine::LogError(std::string("tutorial: nobody to say \"") + line + "\"");
        return nullptr;
    };
}

S::Element S::Pause(float seconds) {
    return [seconds] { return Utilities::Timer::In(seconds); };
}

S::Element S::WalksTo(PlayerField who, std::function<Vec2()> cell) {
    // Nothing is waited for, so the next element starts while the figure is still walking. The
    // cell is a function because it often depends on where someone stands when the step begins.
    return [this, who, cell = std::move(cell)]() -> std::shared_ptr<Promise> {
        m_changeProducer->MoveToTile((this->*who).get(), cell());
        return nullptr;
    };
}

// Returns the walk's own promise, so unlike WalksTo it holds the script until the figure has
// arrived. Its cell is fixed while the script is built.
S::Element S::WalksToAndArrives(PlayerField who, Vec2 cell) {
    return [this, who, cell] { return m_changeProducer->MoveToTileAsync((this->*who).get(), cell, false); };
}

S::Element S::Hunger(int count) {
    return [this, count]() -> std::shared_ptr<Promise> {
        m_changeProducer->SetHunger(m_playerController.get(), count, kFoodCapacity);
        return nullptr;
    };
}

// Takes one off the food store as it is at that moment, so 4 becomes 3. The script uses it to make
// time seem to pass between lessons.
S::Element S::HungerDown() {
    return [this]() -> std::shared_ptr<Promise> {
        const PlayerController* p = m_playerController.get();
        m_changeProducer->SetHunger(m_playerController.get(), p ? p->foodStore() - 1 : 0, kFoodCapacity);
        return nullptr;
    };
}

// Waits for the reported object and writes it to the field before resolving, so the next element
// already finds the new instance there. The field is a plain pointer into the state and must still
// exist when the report arrives.
std::shared_ptr<Promise> S::Store(ObjectPromise reported, ObjectRef* field) {
    auto done = Promise::Make();
    reported->Then([done, field](const ObjectRef& object) {
        *field = object;
        done->Resolve();
    });
    return done;
}

// From a mother at (-1, 1) the offset (0, 1) gives (-1, 2). When the player is missing, the offset
// itself is returned as if it were a cell.
Vec2 S::Beside(PlayerField who, Vec2 offset) const {
    const PlayerController* p = (this->*who).get();
    return p ? Cell(Flat(p->gameObject().position()) + offset) : offset;
}

Vec2 S::Beside(ObjectField what, Vec2 offset) const {
    const ObjectController* o = (this->*what).get();
    return o ? Cell(Flat(o->gameObject().position()) + offset) : offset;
}

// Unlike Beside this keeps fractions and depth, and any rounding is left to whoever uses the
// result. Without a player the offset counts from the origin.
Vec3 S::PlayerPositionPlus(Vec2 offset) const {
    const PlayerController* p = m_playerController.get();
    const Vec3 at = p ? p->gameObject().position() : Vec3{};
    return {at.x + offset.x, at.y + offset.y, at.z};
}

// ---------------------------------------------------------------- set-up

void S::OnStateEnter() {
    SetUp();
    LessonChain chain;
    // The elements are only collected here and run after Start, so the script can refer to players
    // and objects that don't exist yet.
    BuildScript(chain);
    m_elementCount = chain.size();
    // The chain gets a weak token, so it can ask whether the state still exists without keeping it
    // alive. The closing step goes through Guard for the same reason.
    std::weak_ptr<int> alive = aliveToken();
    chain.Start([alive] { return !alive.expired(); })->Then(Guard([this] { m_finished = true; }));
}

void S::SetUp() {
    // The screen is black before anything spawns and stays so until the script's first fade, which
    // hides the map, the players and the coats being put in place.
    m_ui->SetBlack();
    GlobalSettingsManager::instance().SetCameraSizeLevel(1);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    m_changeProducer->SpawnTutorialMap("teenagerTutorialMap");
    // The player is returned at once, unlike the props below, because the name and the camera
    // target need it right here.
    m_playerController = m_changeProducer->SpawnPlayer(5, {-3, 0}, HumanGender::Female, SkinTone::Asian, 12, false);
    m_changeProducer->SetName(m_playerController.get(), Tr("Eve Maria{:NPC's name}"));

    // Entry i here belongs to entry i of fields: the two lists must keep the same order and
    // length, since the loop is bounded by this one alone. The tilled row goes into the carrot
    // plant's field, as the carrots will grow there.
    const std::pair<G, Vec2> placed[] = {
        {G::GooseberryBush, {-2, 1}},      {G::WildOnionPlant, {-1, -1}}, {G::Stone, {-1, -2}},
        {G::BigHardRock, {1, -2}},         {G::TuleReeds, {2, -1}},       {G::TuleReeds, {2, 0}},
        {G::BananaTree, {6, -7}},          {G::Burdock, {6, -5}},         {G::FruitingBarrelCactus, {9, -7}},
        {G::SeedingWildCarrot, {4, -7}},   {G::DeepTilledRow, {-5, 0}},   {G::BowlOfWater, {-5, 1}}};
    ObjectRef* const fields[] = {&m_gooseBerryBush, &m_wildOnionPlant, &m_stone,        &m_rock,
                                 &m_tulereed1,      &m_tulereed2,      &m_bananaTree,   &m_burdock,
                                 &m_barrelCactus,   &m_wildCarrotPlant, &m_carrotPlant, &m_bowlOfWater};
    for (size_t i = 0; i < std::size(placed); ++i) {
        ObjectRef* field = fields[i];
        // The objects are reported through promises, so a field may still be empty when this loop
        // ends. The callback copies the field pointer, not the loop variable's address, and Guard
        // ties it to the life of the state.
        m_changeProducer->SpawnObjectAsync(placed[i].first, placed[i].second)
            ->Then(Guard([field](const ObjectRef& object) { *field = object; }));
    }
    if (WorldViewer* viewer = m_replayController->viewer(); viewer && m_playerController)
        viewer->SetTrackTarget(&m_playerController->gameObject(), false);
}

// ---------------------------------------------------------------- the script

void S::BuildScript(LessonChain& chain) {
    const std::string none;
    auto player = [this] { return m_playerController.get(); };
    auto mother = &S::m_motherController;
    auto husband = &S::m_maleController;
    // Wraps an element so that it is counted when it starts, not when it is added;
    // m_elementsStarted can thus be compared with m_elementCount as progress.
    auto count = [this](Element e) -> Element {
        return [this, e = std::move(e)] {
            ++m_elementsStarted;
            return e();
        };
    };
    // This helper and those below capture locals by reference and are only for use while the
    // script is built. The elements themselves must capture by value, because they run after this
    // function has returned.
    auto then = [&chain, &count](Element e) { chain.Then(count(std::move(e))); };
    auto says = [&](PlayerField who, const char* line) { then(Says(who, line)); };
    auto pause = [&](float s) { then(Pause(s)); };
    auto hungerDown = [&] { then(HungerDown()); };
    auto motherWalks = [&](std::function<Vec2()> cell) { then(WalksTo(mother, std::move(cell))); };
    // Wraps a constant cell as a function, the form motherWalks expects.
    auto fixed = [](Vec2 c) { return [c] { return c; }; };

    // 1-2: the mother arrives; she is the player's one ancestor
    then([this] {
        // The promise is resolved by hand, after the field and the id are set, because the next
        // element reads both. The id is kept apart from the controller since the baby's ancestors
        // need it after the mother has been destroyed.
        auto done = Promise::Make();
        m_changeProducer->SpawnPlayerAsync(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false)
            ->Then([this, done](const PlayerRef& spawned) {
                m_motherController = spawned;
                if (spawned) m_motherId = spawned->playerId();
                done->Resolve();
            });
        return done;
    });
    then([this]() -> std::shared_ptr<Promise> {
        m_changeProducer->SetName(m_motherController.get(), Tr("Ave Maria{:NPC's name}"));
        m_changeProducer->SetAncestors(m_playerController.get(), {m_motherId});
        return nullptr;
    });
    // 3: a coat in her hands and one on her back
    then([this] { return GiveItem(m_motherController.get(), G::SealskinCoat); });
    then([] { return Utilities::Frames::SkipOne(); });
    then([this] { return GiveClothing(m_motherController.get(), G::SealskinCoat); });
    then([] { return Utilities::Frames::SkipOne(); });
    // 4: the HUD's typing and settings stay off for the whole tutorial; the screen clears
    then([this]() -> std::shared_ptr<Promise> {
        if (GameUIController* hud = m_replayController->gameUI()) {
            if (auto* keyboard = hud->naming().keyboardButton.get()) keyboard->interactable = false;
            if (auto* settings = hud->settingsButton.get()) settings->gameObject().SetActive(false);
        }
        return nullptr;
    });
    then(Hunger(10));
    // The fade isn't waited for: the mother starts walking while the screen is still clearing.
    then([this]() -> std::shared_ptr<Promise> {
        m_ui->FadeFromBlack();
        return nullptr;
    });
    // 5-7: dressing
    then(WalksToAndArrives(mother, {-1, 0}));
    says(mother, "Put this on young lady!");
    then([this] {
        const PlayerController* m = m_motherController.get();
        // The position is read when the step runs. With the mother at (-1, 0) the coat lands at
        // (-2, -1), and it is stored for the pickup that follows.
        const Vec3 at = m ? m->gameObject().position() : Vec3{};
        return Store(m_changeProducer->DropObjectAsync(m_motherController.get(), Vec3{at.x - 1, at.y - 1, at.z}),
                     &m_coat);
    });
    then([this, none] { return PickupObject(m_playerController.get(), m_coat.get(), none, false); });
    then([this, player] { return FlipPlayer(player()); });
    says(mother, "Swipe to yourself to put it on");
    then([this, none] { return PutOnHeldClothes(m_playerController.get(), none); });
    // 8: the food bar
    says(mother, "It's important to stay warm");
    pause(2);
    says(mother, "Always watch your food bar, above");
    pause(3);
    says(mother, "When food is low you must eat to survive!");
    // Drops the bar from 10 to 4, so the player sees it low just as eating is explained.
    then(Hunger(4));
    // 9-12: a berry
    then([this, none] { return MoveToTile(m_playerController.get(), {-3, 1}, none); });
    says(mother, "This is a Gooseberry bush");
    then(WalksToAndArrives(mother, {-1, 1}));
    pause(3);
    says(mother, "Tap the bush to pick a berry");
    then([this, none] {
        // The object reported after picking replaces the bush in its field, so the field doesn't
        // go on pointing at the instance from before.
        return Store(PickPlant(m_playerController.get(), m_gooseBerryBush.get(), none), &m_gooseBerryBush);
    });
    pause(1);
    says(mother, "Swipe to yourself to eat what you're holding");
    motherWalks([this, mother] { return Beside(mother, {0, 1}); });
    then([this, none] { return EatFood(m_playerController.get(), none); });
    // 13-16: an onion, eaten with the button
    says(mother, "Notice that your food bar fills up");
    pause(3);
    says(mother, "Over here too!");
    // Measured from the plant and not from the mother: the onion at (-1, -1) sends her to (0, -1).
    motherWalks([this] { return Beside(&S::m_wildOnionPlant, {1, 0}); });
    says(mother, "This is a Wild Onion, tap it to pick it!");
    then([this, none] { return PickupObject(m_playerController.get(), m_wildOnionPlant.get(), none, false); });
    pause(1);
    says(mother, "This time, press the eat button to eat what you're holding");
    motherWalks([this, mother] { return Beside(mother, {0, 1}); });
    then([this] { return EatFoodWithButton(m_playerController.get()); });
    says(mother, "Notice that your food bar fills up");
    pause(3);
    says(mother, "You need to start helping the family");
    pause(3);
    hungerDown();
    // 17-20: a sharp stone, two cut reeds
    motherWalks([this, mother] { return Beside(mother, {0, -1}); });
    says(mother, "Grab that stone");
    then([this, none] { return PickupObject(m_playerController.get(), m_stone.get(), none, false); });
    says(mother, "Swipe to that rock to sharpen your stone");
    hungerDown();
    then([this] { return FlipPlayer(m_motherController.get()); });
    then([this, none] { return Store(UseTool(m_playerController.get(), m_rock.get(), none), &m_rock); });
    says(mother, "You can use a sharp stone to cut things");
    pause(4);
    says(mother, "Swipe to that Tule reed to cut it");
    hungerDown();
    // The bundle gets a field of its own. Both bundles are needed later, one in the hand and one
    // on the ground.
    then([this, none] { return Store(UseTool(m_playerController.get(), m_tulereed1.get(), none), &m_reedBundle1); });
    motherWalks([this, mother] { return Beside(mother, {-1, 0}); });
    says(mother, "Swipe to the second Tule reed to cut it too");
    then([this, none] { return Store(UseTool(m_playerController.get(), m_tulereed2.get(), none), &m_reedBundle2); });
    // 21-25: a basket from two reed bundles
    says(mother, "Drop your sharp stone");
    then([this, none] {
        // First time the sharp stone is stored as an object on the ground. It is picked up and
        // dropped again several times, and each of those drops renews this field.
        return Store(DropObject(m_playerController.get(), PlayerPositionPlus({-1, -1}), none), &m_sharpStone);
    });
    says(mother, "Pick up a reed bundle");
    then([this, none] { return PickupObject(m_playerController.get(), m_reedBundle1.get(), none, false); });
    hungerDown();
    says(mother, "Swipe to the other reed bundle to craft a basket");
    // The first bundle is in the hand and the second is the target; what is reported back is the
    // basket that the rest of the lesson carries around.
    then([this, none] { return Store(UseTool(m_playerController.get(), m_reedBundle2.get(), none), &m_basket); });
    says(mother, "All crafting is done by combining two objects, and The Book shows how");
    pause(6);
    says(mother, "A basket is great for foraging food, let's go do that");
    hungerDown();
    pause(3);
    // 26-29: the stone into the basket, the basket lifted
    says(mother, "But we should bring your sharp stone");
    then([this, none] { return PickupObject(m_playerController.get(), m_sharpStone.get(), none, false); });
    says(mother, "Swipe to your basket to put it in the basket");
    then([this, none] {
        return Store(PutHeldItemInContainerOnGround(m_playerController.get(), m_basket.get(), none), &m_basket);
    });
    motherWalks([this] { return Beside(&S::m_basket, {-1, 0}); });
    says(mother, "Swipe up from the basket to pick it up");
    then([this, none] { return PickupGroundContainer(m_playerController.get(), m_basket.get(), none); });

    // 30-32: the trip
    says(mother, "This way!");
    hungerDown();
    pause(0.33f);
    motherWalks(fixed({7, -3}));
    // The mother's walk isn't awaited but the player's move is, so she goes ahead and the script
    // holds until the player has followed.
    then([this, none] { return MoveToTile(m_playerController.get(), {6, -2}, none); });
    says(mother, "Keep up!");
    pause(0.33f);
    motherWalks(fixed({7, -5}));
    then([this, none] { return MoveToTile(m_playerController.get(), {8, -4}, none); });
    says(mother, "Different biomes have different vegetation");
    pause(3);
    says(mother, "This dark green jungle biome has bananas");
    pause(3);
    // 33-37: foraging into the basket, a cactus fruit eaten
    says(mother, "Drop your basket over there");
    then([this, none] {
        // With the burdock at (6, -5) the basket is expected at (4, -6), close to the plants
        // visited next.
        const Vec2 at = Beside(&S::m_burdock, {-2, -1});
        return Store(DropObject(m_playerController.get(), Vec3{at.x, at.y, 0}, none), &m_basket);
    });
    says(mother, "Now pick a banana from the tree");
    motherWalks([this, mother] { return Beside(mother, {0, -2}); });
    pause(1);
    then([this, none] { return Store(PickPlant(m_playerController.get(), m_bananaTree.get(), none), &m_bananaTree); });
    pause(0.33f);
    says(mother, "Swipe to the basket to put it in");
    then([this, none] {
        return Store(PutHeldItemInContainerOnGround(m_playerController.get(), m_basket.get(), none), &m_basket);
    });
    says(mother, "The desert biome has cactus fruit");
    pause(4);
    says(mother, "Tap the cactus to pick its fruit");
    then([this, none] {
        return Store(PickPlant(m_playerController.get(), m_barrelCactus.get(), none), &m_barrelCactus);
    });
    says(mother, "Swipe to yourself to eat what you're holding");
    hungerDown();
    then([this, none] { return EatFood(m_playerController.get(), none); });
    // 38-39: out of the basket, swapped with it
    says(mother, "Tap the basket to retrieve the sharp stone from it");
    // The stone went in first and the banana second. The next line of speech relies on the banana,
    // the last one in, coming out first.
    then([this, none] {
        return Store(GetItemFromContainer(m_playerController.get(), m_basket.get(), none, false), &m_basket);
    });
    says(mother, "Oh you got the banana, tap the basket again to swap item");
    // Leaves the stone in the hand and the banana in the basket; the burdock step needs that stone
    // as its tool.
    then([this, none] {
        return Store(SwapHeldItemWithItemInContainerOnGround(m_playerController.get(), m_basket.get(), none),
                     &m_basket);
    });
    // 40-44: a burdock root
    motherWalks([this] { return Beside(&S::m_burdock, {-2, -1}); });
    says(mother, "Burdock grows in green biome, but you need a tool for it");
    then([this, none] { return MoveToTile(m_playerController.get(), Beside(&S::m_burdock, {1, 0}), none); });
    says(mother, "Swipe on to the burdock with a sharp stone to dig it up");
    motherWalks([this, mother] { return Beside(mother, {0, 1}); });
    then([this, none] { return Store(UseTool(m_playerController.get(), m_burdock.get(), none), &m_dugBurdock); });
    says(mother, "Drop your stone so you can pick the burdock");
    then([this, none] {
        // The hand has to be free before the dug burdock can be picked up. The stone goes one cell
        // below the player and is stored again for the carrot.
        return Store(DropObject(m_playerController.get(), PlayerPositionPlus({0, -1}), none), &m_sharpStone);
    });
    says(mother, "Tap the dug burdock to pick it up");
    then([this, none] { return PickupObject(m_playerController.get(), m_dugBurdock.get(), none, false); });
    pause(0.33f);
    hungerDown();
    says(mother, "Swipe to yourself to eat what you're holding");
    then([this, none] { return EatFood(m_playerController.get(), none); });
    // 45-47: carrot seeds into the basket
    says(mother, "We can get seeds from this wild carrot");
    motherWalks([this] { return Beside(&S::m_wildCarrotPlant, {0, 1}); });
    pause(4);
    says(mother, "Tap the wild carrot to pick its seeds");
    then([this, none] {
        // Picking the seeds changes the plant, and the stored result is what the sharp stone is
        // later used on.
        return Store(PickPlant(m_playerController.get(), m_wildCarrotPlant.get(), none), &m_wildCarrotPlant);
    });
    says(mother, "We can plant those seeds later to grow more carrots");
    pause(4);
    hungerDown();
    says(mother, "Swipe to the basket to put the seeds in it");
    then([this, none] {
        // The seeds go in after the banana, so they are the last thing in and come out first back
        // at the camp.
        return Store(PutHeldItemInContainerOnGround(m_playerController.get(), m_basket.get(), none), &m_basket);
    });
    // 48-53: a wild carrot dug and eaten
    says(mother, "Now you can dig up the carrot");
    pause(3);
    says(mother, "Get your sharp stone");
    then([this, none] { return PickupObject(m_playerController.get(), m_sharpStone.get(), none, false); });
    says(mother, "Swipe to the carrot with a sharp stone to dig it up");
    then([this, none] {
        return Store(UseTool(m_playerController.get(), m_wildCarrotPlant.get(), none), &m_dugWildCarrot);
    });
    says(mother, "Drop your sharp stone so you can pick the carrot");
    then([this, none] {
        return Store(DropObject(m_playerController.get(), PlayerPositionPlus({0, -1}), none), &m_sharpStone);
    });
    says(mother, "Eat the carrot and bring the carrot seeds to the camp");
    pause(1);
    then([this, none] { return PickupObject(m_playerController.get(), m_dugWildCarrot.get(), none, false); });
    pause(0.33f);
    hungerDown();
    says(mother, "Swipe to yourself to eat what you're holding");
    then([this, none] { return EatFood(m_playerController.get(), none); });
    says(mother, "Now you know what natural foods to gather, so let's try growing new food");
    pause(5);
    // 54-58: back to the camp with the basket
    says(mother, "Swipe up from the basket to pick it up");
    then([this, none] { return PickupGroundContainer(m_playerController.get(), m_basket.get(), none); });
    says(mother, "This way!");
    pause(0.33f);
    motherWalks(fixed({7, -3}));
    then([this, none] { return MoveToTile(m_playerController.get(), {6, -3}, none); });
    hungerDown();
    says(mother, "Keep up!");
    motherWalks(fixed({5, 0}));
    then([this, none] { return MoveToTile(m_playerController.get(), {3, 0}, none); });
    says(mother, "Come on!");
    motherWalks(fixed({-1, 0}));
    then([this, none] { return MoveToTile(m_playerController.get(), {0, 0}, none); });
    says(mother, "Drop the basket by swiping down");
    hungerDown();
    then([this, none] {
        return Store(DropObject(m_playerController.get(), PlayerPositionPlus({0, -1}), none), &m_basket);
    });
    // 59-64: planting and watering
    says(mother, "Pick up the carrot seeds by pressing the basket");
    then([this, none] {
        return Store(GetItemFromContainer(m_playerController.get(), m_basket.get(), none, false), &m_basket);
    });
    says(mother, "Plant the carrot seeds in the tilled row over there");
    hungerDown();
    // The field holds the tilled row at first. The result of planting is written back to it, so
    // the watering step below acts on the planted row and not on the bare one.
    then([this, none] { return Store(UseTool(m_playerController.get(), m_carrotPlant.get(), none), &m_carrotPlant); });
    motherWalks(fixed({-3, 0}));
    says(mother, "Pick up the bowl of water");
    then([this, none] { return PickupObject(m_playerController.get(), m_bowlOfWater.get(), none, false); });
    says(mother, "Swipe to the tilled ground to water the carrots");
    hungerDown();
    then([this, none] { return Store(UseTool(m_playerController.get(), m_carrotPlant.get(), none), &m_carrotPlant); });
    says(mother, "Carrots will grow in time");
    pause(4);
    then([this]() -> std::shared_ptr<Promise> {
        // The lesson itself empties the hand here without waiting for a gesture, so that the bowl
        // isn't carried through the time skip and the baby can be picked up afterwards.
        PlayerController* p = m_playerController.get();
        if (p)
            m_changeProducer->DropObject(p, p->heldObject(),
                                         Utilities::Vector::FromFloatToInt(Flat(PlayerPositionPlus({0, -1}))));
        return nullptr;
    });
    // 65-68: the time skip
    then([this] {
        // The next stages are paced by timers and not by the player: 2 s for the darkening, 5 s
        // for the ageing, 2 s for the new map to appear.
        BeginTimeSkip();
        return Utilities::Timer::In(2);
    });
    then([this] {
        ReplaceMotherAndAge();
        // Equal to the duration given to AgeLerp, so the ageing has about finished when the second
        // map is built.
        return Utilities::Timer::In(5);
    });
    then([this] {
        SecondMap();
        return Utilities::Timer::In(2);
    });
    then([this]() -> std::shared_ptr<Promise> {
        EndTimeSkip();
        return nullptr;
    });
    // 69-73: the baby
    then([this] {
        auto done = Promise::Make();
        const PlayerController* p = m_playerController.get();
        // The baby appears where the player stands.
        const Vec2 at = p ? Utilities::Vector::From3To2(p->gameObject().position()) : Vec2{};
        m_changeProducer->SpawnPlayerAsync(4, at, HumanGender::Female, SkinTone::Asian, 0, false)
            ->Then([this, done](const PlayerRef& baby) {
                m_babyController = baby;
                const PlayerController* mine = m_playerController.get();
                // The player comes first and the grandmother second. Only her stored id is used,
                // because her controller is gone by now. The promise resolves after this, so the
                // husband enters once the family is complete.
                m_changeProducer->SetAncestors(baby.get(), {mine ? mine->playerId() : 0, m_motherId});
                done->Resolve();
            });
        return done;
    });
    then(WalksToAndArrives(husband, {-3, -2}));
    says(husband, "What is that noise!");
    pause(4);
    says(husband, "Oh you had a baby!");
    pause(3);
    says(husband, "Pick up your baby to feed it!");
    then([this, none] { return PickupBaby(m_playerController.get(), m_babyController.get(), none); });
    says(husband, "You need to name your baby!");
    then([this, none] { return NameBaby(m_babyController.get(), none); });
    says(husband, "Cute name!");
    pause(3);
    says(husband, "When you start as an adult");
    pause(3);
    says(husband, "You can name yourself!");
    pause(3);
    // 74-76: the end
    then([this] {
        // The HUD is hidden before the fade begins, and the two seconds let the screen darken
        // before the scene is left.
        SetHudVisible(false);
        m_ui->FadeToBlack();
        return Utilities::Timer::In(2);
    });
    then([this]() -> std::shared_ptr<Promise> {
        StoreAndLeave();
        return nullptr;
    });
}

// ---------------------------------------------------------------- the time skip and the end

void S::SetHudVisible(bool visible) {
    // Without a HUD there is nothing to hide, and the lesson goes on.
    GameUIController* hud = m_replayController ? m_replayController->gameUI() : nullptr;
    if (!hud) return;
    const float alpha = visible ? 1.f : 0.f;
    // Only what is on active objects at this moment.
    for (auto* particles : hud->gameObject().GetComponentsInChildren<engine::ParticleSystem>(false)) {
        // Both the colour for new particles and the current colour get the alpha, and the system
        // is switched off as well.
        particles->startColor.a = alpha;
        particles->SetColor(particles->color().WithAlpha(alpha));
        particles->SetEnabled(visible);
    }
    // Text is hidden by alpha alone. Showing it again sets the alpha to 1, so a text that was
    // translucent before comes back opaque.
    for (auto* text : hud->gameObject().GetComponentsInChildren<engine::ui::Text>(false)) text->color.a = alpha;
}

// Moves the overlay from the UI into the world's object layer and lifts the figure above it, since
// sorting orders only compare within one layer. The fade starts last, so the figure is already in
// front when the black appears.
void S::BeginTimeSkip() {
    SetHudVisible(false);
    if (auto* canvas = m_ui->canvas.get()) canvas->sortingOrder = kCanvasOrderInWorld;
    m_ui->sortingLayerName = kObjectsLayer;
    if (PlayerController* self = SelfPlayer())
        if (ObjectController* figure = self->ownObject())
            if (SortingOrderController* order = figure->sortController()) order->SetOrderOverride(true, kPlayerOrderInFront);
    m_ui->FadeToBlack();
}

void S::ReplaceMotherAndAge() {
    // Done while the screen is dark, so the mother isn't seen vanishing. Her field isn't filled
    // again, and from here on the husband speaks.
    if (PlayerController* mother = m_motherController.get()) engine::GameObject::Destroy(&mother->gameObject());
    m_changeProducer->SpawnPlayerAsync(3, {3, 0}, HumanGender::Male, SkinTone::Tovan, 14, false)
        ->Then(Guard([this](const PlayerRef& husband) {
            m_maleController = husband;
            m_changeProducer->SetName(husband.get(), Tr("Brannoc Quillet{:NPC's name}"));
        }));
    // The routine runs on the player while the chain waits on its own timer.
    if (PlayerController* p = m_playerController.get()) p->StartRoutine(AgeLerp(5, 22));
}

// The world is swapped behind a black screen: black is set first and the fade back starts only
// after the map and the row have been requested. The grown carrots take cell (-5, 0), where the
// tilled row had been.
void S::SecondMap() {
    SetHudVisible(true);
    m_ui->SetBlack();
    m_changeProducer->SpawnTutorialMap("tutorialMap");
    m_changeProducer->SpawnObjectAsync(G::CarrotRow, {-5, 0})->Then(Guard([this](const ObjectRef& row) {
        m_carrotPlant = row;
    }));
    m_ui->FadeFromBlack();
}

// Runs two seconds after the fade from black began, so the figure falls back among the other
// objects only when the overlay no longer covers them.
void S::EndTimeSkip() {
    m_ui->sortingLayerName = kUiLayer;
    if (PlayerController* self = SelfPlayer())
        if (ObjectController* figure = self->ownObject())
            if (SortingOrderController* order = figure->sortController()) order->SetOrderOverride(false, 0);
}

engine::Routine S::AgeLerp(float duration, float goalAge) {
    const std::weak_ptr<int> alive = aliveToken();
    const PlayerController* p = m_playerController.get();
    // A missing player makes start and goal equal; the loop then ends at its first check.
    const float initialAge = p ? p->age() : goalAge;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Engine::Current().time().deltaTime();
        // The clamp makes the last step land exactly on the goal, however long the frame was. From
        // 12 to 22 in 5 s, the age after 2.5 s is 12 + 10 * 0.5 = 17.
        const float t = std::clamp(elapsed / duration, 0.f, 1.f);
        const float age = initialAge + (goalAge - initialAge) * t;
        // Checked again on each pass because the lesson may end during the wait for a frame. The
        // token must be tested first: m_playerController belongs to the state and can't be read
        // once that is gone.
        if (alive.expired() || !m_playerController) co_return;
        m_changeProducer->SetAge(m_playerController.get(), age);
        co_await engine::NextFrame();
    }
}

void S::StoreAndLeave() {
    auto& settings = GlobalSettingsManager::instance();
    // The stored mode is set to its own value, since SetUp turned the screen directly without
    // changing the setting.
    settings.SetOrientationMode(settings.orientationMode());
    // Tutorial mode is switched off before the load is requested, so the lobby doesn't start with
    // it on.
    settings.SetTutorialMode(false);
    engine::Engine::Current().scenes().LoadScene(kLobbyScene);
}

}  // namespace game::IntroTutorialLesson
