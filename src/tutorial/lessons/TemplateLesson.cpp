/*
 * Teaches by guided steps: each chained state builds a list of elements, and an element starts an
 * action and returns a promise for its end. StartLesson enters BabyState, which only turns taps
 * into walking; the chained states start from MovePlayerState. On entry a chained state runs
 * BuildChain and then starts the chain. Objects that steps spawn or change are kept in the state's
 * fields, where later steps read them. The last element of every chained state but the final one
 * creates the next state, copies the references it needs and only then changes to it.
 */
#include "tutorial/lessons/TemplateLesson.h"

#include "core/GridMath.h"
#include "core/Timers.h"
#include "players/PlayerController.h"
#include "tutorial/engine/GestureEvents.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "world/ObjectController.h"
#include "world/WorldViewer.h"

namespace game::TemplateLesson {

using engine::Vec2;
using engine::Vec2Int;
using G = GameItem;

namespace {

Vec2 ToFloat(Vec2Int c) { return {float(c.x), float(c.y)}; }

}  // namespace

void FSM::StartLesson() { ChangeState(std::make_shared<BabyState>()); }

// ---------------------------------------------------------------- the walking state

void BabyState::OnStateEnter() {
    m_changeProducer->SpawnTutorialMap(kMapResource);
    // The handler reads m_playerController at the time of the tap, so it can be subscribed before
    // the player is spawned below.
    m_tapGrid = m_gestureEvents->OnTapGrid.Subscribe(Guard([this](Vec2Int cell, ICommandHandler*) {
        m_changeProducer->MoveToTile(m_playerController.get(), ToFloat(cell));
    }));
    m_playerController = PlayerRef(
        m_changeProducer->SpawnPlayer(1, {-4, 1}, HumanGender::Female, SkinTone::Medium, 14, false));
    // The camera gets a target only when both a viewer and a player exist; without either the
    // lesson still runs.
    if (WorldViewer* viewer = m_replayController->viewer(); viewer && m_playerController)
        viewer->SetTrackTarget(&m_playerController->gameObject(), false);
}

void BabyState::OnStateUpdate() { m_changeProducer->SpawnTutorialMap(kMapResource); }

// ---------------------------------------------------------------- the chain

void ChainedState::OnStateEnter() {
    LessonChain chain;
    BuildChain(chain);
    // The chain gets only a weak reference to the token, so it does not keep this state alive, and
    // its check turns false as soon as the token is gone.
    std::weak_ptr<int> alive = aliveToken();
    chain.Start([alive] { return !alive.expired(); })->Then(Guard([this] { m_finished = true; }));
}

ChainedState::Element ChainedState::Spawn(GameItem item, std::function<Vec2()> where, ObjectRef* field) {
    // The position function is called when the element runs, not when the chain is built, so a
    // position taken from the player can follow steps that ran before.
    return [this, item, where = std::move(where), field] {
        return Keep([this, item, where] { return m_changeProducer->SpawnObjectAsync(item, where()); }, field)();
    };
}

ChainedState::Element ChainedState::Keep(std::function<ObjectPromise()> step, ObjectRef* field) {
    // Turns a step that yields an object into the plain promise the chain works with. A null field
    // drops the object. Otherwise field points straight at a member, so its owner must still exist
    // when the step resolves.
    return [step = std::move(step), field]() -> std::shared_ptr<Promise> {
        auto done = Promise::Make();
        step()->Then([done, field](const ObjectRef& object) {
            // The field is set before done resolves, because the next element reads it as soon as
            // it starts.
            if (field) *field = object;
            done->Resolve();
        });
        return done;
    };
}

Vec2 ChainedState::PlayerPosition() const {
    const PlayerController* p = m_playerController.get();
    // Without a player this gives the zero vector, so positions offset from it are then counted
    // from the world origin.
    return p ? p->gameObject().position().xy() : Vec2{};
}

void ChainedState::HandOver(std::shared_ptr<LessonState> next) { m_lessonFSM->ChangeState(std::move(next)); }

namespace {

// The cell of a world position.
Vec2Int CellOf(Vec2 p) { return Utilities::Vector::FromFloatToInt(p); }

}  // namespace

void MovePlayerState::BuildChain(LessonChain& chain) {
    // This is the one chained state that loads the map and spawns the player; the later ones go on
    // with the player handed to them.
    m_changeProducer->SpawnTutorialMap(kMapResource);
    m_playerController =
        PlayerRef(m_changeProducer->SpawnPlayer(1, {0, 0}, HumanGender::Male, SkinTone::Medium, 14, false));
    // The stone lies three cells to the right of the player's start at (0, 0), and the drop below
    // aims at (3, -1), the cell under it.
    chain.Then(Spawn(G::SharpStone, [] { return Vec2{3, 0}; }, &m_sharpStone))
        .Then([this] {
            return PickupObject(m_playerController.get(), m_sharpStone.get(), "Press the stone to pick it up", false);
        })
        .Then(Keep(
            [this] {
                // The object the drop yields replaces the spawned one in m_sharpStone, so the
                // following states get the stone as it is after the drop.
                return DropObject(m_playerController.get(), Vec2Int{3, -1},
                                  "Drag down on an empty surface to drop the stone");
            },
            &m_sharpStone))
        .Then([this]() -> std::shared_ptr<Promise> {
            // The fields are filled before HandOver because the next state builds its chain on
            // entry, and a chain may need the player while it is being built.
            auto next = std::make_shared<EatCarrotState>();
            next->m_playerController = m_playerController;
            next->m_sharpStone = m_sharpStone;
            HandOver(next);
            return nullptr;
        });
}

void EatCarrotState::BuildChain(LessonChain& chain) {
    // The carrot appears at a fixed cell, wherever the player ended up. It is eaten here, so it is
    // not handed on.
    chain.Then(Spawn(G::Carrot, [] { return Vec2{-2, 0}; }, &m_carrot))
        .Then([this] {
            return PickupObject(m_playerController.get(), m_carrot.get(), "Press the carrot to pick it up", false);
        })
        .Then([this] { return EatFood(m_playerController.get(), "Swipe to yourself to eat any food you are holding."); })
        .Then([this]() -> std::shared_ptr<Promise> {
            auto next = std::make_shared<CreateBasketState>();
            next->m_playerController = m_playerController;
            // The stone is not used in this state; it is only passed along until BasketUsageState
            // needs it.
            next->m_sharpStone = m_sharpStone;
            HandOver(next);
            return nullptr;
        });
}

void CreateBasketState::BuildChain(LessonChain& chain) {
    chain.Then(Spawn(G::Straw, [] { return Vec2{0, 0}; }, &m_strawOne))
        .Then(Spawn(G::Straw, [] { return Vec2{0, 1}; }, &m_strawTwo))
        .Then([this] {
            return PickupObject(m_playerController.get(), m_strawOne.get(), "Press the straw to pick it up.", false);
        })
        .Then(Keep(
            [this] {
                // The player is looked up once for the step. If it is gone, the held object is
                // passed as null too, instead of being read through a null pointer.
                PlayerController* p = m_playerController.get();
                return CombineObjects(p, p ? p->heldObject() : nullptr, m_strawTwo.get(), G::Basket,
                                      "Swipe to the other straw to craft a basket");
            },
            &m_basket))
        .Then([this]() -> std::shared_ptr<Promise> {
            auto next = std::make_shared<UseBasketState>();
            next->m_playerController = m_playerController;
            // The crafted basket must go along, since the next state begins by having it picked
            // up.
            next->m_basket = m_basket;
            next->m_sharpStone = m_sharpStone;
            HandOver(next);
            return nullptr;
        });
}

void UseBasketState::BuildChain(LessonChain& chain) {
    chain.Then(Spawn(G::FertileSoilPile, [] { return Vec2{-1, 0}; }, &m_fertileSoilPile))
        .Then([this] {
            return PickupObject(m_playerController.get(), m_basket.get(), "Press the basket to pick it up", false);
        })
        .Then([this] {
            PlayerController* p = m_playerController.get();
            return PutInHeldContainer(p, p ? p->heldObject() : nullptr, m_fertileSoilPile.get(),
                                      "Swipe to the soil to put it in the basket");
        })
        .Then([this]() -> std::shared_ptr<Promise> {
            auto next = std::make_shared<BasketUsageState>();
            // The basket is not handed on: the player still holds it, and the next state acts on
            // the held container first.
            next->m_playerController = m_playerController;
            next->m_sharpStone = m_sharpStone;
            HandOver(next);
            return nullptr;
        });
}

void BasketUsageState::BuildChain(LessonChain& chain) {
    // The position is taken once, while the chain is built, so the later walking does not shift
    // the targets. With the player at (2, 3) the soil goes to cell (3, 3), the basket to (2, 2)
    // and the carrot appears at (1, 4).
    const Vec2 at = PlayerPosition();
    m_dropSoilTarget = CellOf(at + Vec2{1, 0});
    m_dropBasketTarget = CellOf(at + Vec2{0, -1});
    // Looks the player up anew in each step instead of holding a raw pointer over the whole chain.
    auto player = [this] { return m_playerController.get(); };
    chain.Then(Spawn(G::Carrot, [at] { return at + Vec2{-1, 1}; }, &m_carrot))
        .Then(Keep(
            [this, player] {
                // The resulting object is not needed, so the field is null; Keep is here just to
                // make a plain promise of the object promise.
                return EmptyHeldContainer(player(), m_dropSoilTarget,
                                          "Swipe down on an empty surface to empty the soil from the basket");
            },
            nullptr))
        .Then(Keep([this, player] { return DropObject(player(), m_dropBasketTarget, "Swipe down to drop the Basket"); },
                   &m_basket))
        .Then([this, player] {
            return PickupObject(player(), m_sharpStone.get(), "Press the Sharp Stone to pick it up.", false);
        })
        .Then(Keep(
            [this, player] {
                // m_basket is empty in this state until the drop before has filled it. The result
                // of this step replaces it again, so later steps work on the basket that the put
                // returned.
                return PutHeldItemInContainerOnGround(player(), m_basket.get(),
                                                      "Swipe to the basket to put the stone in it.");
            },
            &m_basket))
        .Then([this, player] {
            return PickupObject(player(), m_carrot.get(), "Press the carrot to pick it up.", false);
        })
        .Then(Keep(
            [this, player] {
                return SwapHeldItemWithItemInContainerOnGround(
                    player(), m_basket.get(), "Press the basket to swap the held item with the item in the basket.");
            },
            &m_swapped))
        .Then(Keep(
            [this, player] {
                return PutHeldItemInContainerOnGround(
                    player(), m_swapped.get(), "Swipe to the basket to put the stone in the basket along with the carrot.");
            },
            &m_basket))
        .Then([this, player] {
            return PickupGroundContainer(player(), m_basket.get(), "Swipe up from the basket to pick it up.");
        })
        .Then(Keep([this, player] { return DropObject(player(), m_dropBasketTarget, "Swipe down to drop the Basket"); },
                   nullptr))
        .Then([this]() -> std::shared_ptr<Promise> {
            auto next = std::make_shared<UseClothesState>();
            // Only the player goes on, as the remaining states spawn their own objects.
            next->m_playerController = m_playerController;
            HandOver(next);
            return nullptr;
        });
}

void UseClothesState::BuildChain(LessonChain& chain) {
    // Fixed before the player walks to the coat: from (5, 5) the coat lies at (7, 5) and is later
    // dropped on cell (6, 4).
    const Vec2 at = PlayerPosition();
    m_dropTarget = CellOf(at + Vec2{1, -1});
    auto player = [this] { return m_playerController.get(); };
    chain.Then(Spawn(G::SealskinCoat, [at] { return at + Vec2{2, 0}; }, &m_coat))
        .Then([this, player] {
            // The coat has to be in the hand first, since the next step puts on whatever clothes
            // are held.
            return PickupObject(player(), m_coat.get(), "Press the coat to pick it up.", false);
        })
        .Then([this, player] { return PutOnHeldClothes(player(), "Swipe on to yourself to wear your held clothes."); })
        .Then([this, player] {
            return RemoveClothes(player(), G::SealskinCoat,
                                 "Swipe from the clothing piece and up to take the clothing piece off.");
        })
        .Then(Keep([this, player] { return DropObject(player(), m_dropTarget, "Swipe down to drop held clothes."); },
                   nullptr))
        .Then([this]() -> std::shared_ptr<Promise> {
            auto next = std::make_shared<UseBackpackState>();
            next->m_playerController = m_playerController;
            HandOver(next);
            return nullptr;
        });
}

void UseBackpackState::BuildChain(LessonChain& chain) {
    auto player = [this] { return m_playerController.get(); };
    // Unlike the two states before, the player's position is read as each spawn runs, giving the
    // carrot four cells and the backpack one cell to the right.
    chain.Then(Spawn(G::Carrot, [this] { return PlayerPosition() + Vec2{4, 0}; }, &m_carrot))
        .Then(Spawn(G::Backpack, [this] { return PlayerPosition() + Vec2{1, 0}; }, &m_backpack))
        .Then([this, player] {
            return PickupObject(player(), m_backpack.get(), "Press the backpack to pick it up.", false);
        })
        .Then([this, player] { return PutOnHeldClothes(player(), "Swipe to yourself to pick put on the backpack."); })
        .Then([this, player] {
            // The carrot waits until the backpack is worn, because the two steps after this one
            // put an item into the worn container and take one out.
            return PickupObject(player(), m_carrot.get(), "Press the carrot to pick it up.", false);
        })
        .Then([this, player] {
            return PutHeldItemInWornContainer(player(), "Press yourself to put the carrot in the backpack.");
        })
        .Then([this, player] {
            return GetItemFromWornContainer(player(), "Press yourself to get an item out of your backpack.");
        })
        .Then([this]() -> std::shared_ptr<Promise> {
            // The lesson ends here: no next state is made, and the screen fades behind the closing
            // text.
            m_ui->SetText("Tutorial complete");
            m_ui->FadeToBlack();
            return nullptr;
        });
}

}  // namespace game::TemplateLesson
