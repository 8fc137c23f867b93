#pragma once
// The template lesson: a shorter lesson of eight states that teaches walking, carrying, eating, crafting a
// basket, using a basket, wearing and taking off clothes and using a backpack, with plain English hints. The
// tutorial scene runs the intro lesson instead; this one runs only when something starts its machine. Its
// first state lets the player walk about and never hands over; the chain of the others begins with
// MovePlayerState, and each of them hands over to the next when its guided steps are done.
#include <memory>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tutorial/lessons/LessonChain.h"
#include "tutorial/lessons/LessonStateMachine.h"

namespace game::TemplateLesson {

// The map resource every state of the template loads.
inline constexpr const char* kMapResource = "tutorialMap.json";

using PlayerRef = engine::Ref<PlayerController>;
using ObjectRef = engine::Ref<ObjectController>;

class FSM : public LessonStateMachine {
public:
    void StartLesson() override;
};

// A state of the chain: its guided steps run as one chain started on entry.
class ChainedState : public LessonState {
public:
    void OnStateEnter() override;
    bool finished() const { return m_finished; }

    PlayerRef m_playerController;

protected:
    using Element = LessonChain::Element;
    virtual void BuildChain(LessonChain& chain) = 0;
    // Elements: an object spawned and kept in `field`; a step whose object result is kept in `field`.
    Element Spawn(GameItem item, std::function<engine::Vec2()> where, ObjectRef* field);
    static Element Keep(std::function<ObjectPromise()> step, ObjectRef* field);
    engine::Vec2 PlayerPosition() const;
    // Hands over to the next state.
    void HandOver(std::shared_ptr<LessonState> next);

    bool m_finished = false;
};

// Loads the map, spawns the player and lets each tap on a cell walk the player there; sends the map again
// every frame; shows no hint and never hands over.
class BabyState : public LessonState {
public:
    void OnStateEnter() override;
    void OnStateUpdate() override;

    PlayerRef m_playerController;

private:
    engine::Subscription m_tapGrid;
};

class MovePlayerState : public ChainedState {
public:
    ObjectRef m_sharpStone;

protected:
    void BuildChain(LessonChain& chain) override;
};

class EatCarrotState : public ChainedState {
public:
    ObjectRef m_sharpStone, m_carrot;

protected:
    void BuildChain(LessonChain& chain) override;
};

class CreateBasketState : public ChainedState {
public:
    ObjectRef m_sharpStone, m_strawOne, m_strawTwo, m_basket;

protected:
    void BuildChain(LessonChain& chain) override;
};

class UseBasketState : public ChainedState {
public:
    ObjectRef m_basket, m_sharpStone, m_fertileSoilPile;

protected:
    void BuildChain(LessonChain& chain) override;
};

class BasketUsageState : public ChainedState {
public:
    ObjectRef m_sharpStone, m_carrot, m_basket;
    ObjectRef m_swapped;  // what the swap with the basket put into the hand
    engine::Vec2Int m_dropSoilTarget{}, m_dropBasketTarget{};

protected:
    void BuildChain(LessonChain& chain) override;
};

class UseClothesState : public ChainedState {
public:
    engine::Vec2Int m_dropTarget{};
    ObjectRef m_coat;

protected:
    void BuildChain(LessonChain& chain) override;
};

class UseBackpackState : public ChainedState {
public:
    ObjectRef m_carrot, m_backpack;

protected:
    void BuildChain(LessonChain& chain) override;
};

}  // namespace game::TemplateLesson
