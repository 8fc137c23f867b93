#pragma once
// The intro lesson: a mother guides a girl of 12 through dressing, eating, sharpening a stone, cutting reeds,
// crafting a basket, foraging in a jungle and a desert, digging roots, planting and watering carrots; after a
// time skip the girl, now 22, picks up and names her new-born baby. At the end the lesson stores that the
// tutorial was played and returns to the lobby. One state, one then-chain of spoken lines, pauses and guided
// steps, started when the state is entered.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "tutorial/lessons/LessonChain.h"
#include "tutorial/lessons/LessonStateMachine.h"

namespace game::IntroTutorialLesson {

// The food capacity in every food setting of the lesson.
inline constexpr int kFoodCapacity = 18;
// The scene the lesson returns to.
inline constexpr const char* kLobbyScene = "lobby";

class FSM : public LessonStateMachine {
public:
    void StartLesson() override;
};

class PutOnClothesState : public LessonState {
public:
    PutOnClothesState() = default;

    void OnStateEnter() override;
    void OnStateUpdate() override {}

    // The ageing of the time skip: the player's age rises linearly to `goalAge` over `duration` seconds of
    // frame time, one age record a frame, the last exactly `goalAge`.
    engine::Routine AgeLerp(float duration, float goalAge);

    // ---- what the chain has reached (read by the lesson's checks)
    size_t elementsStarted() const { return m_elementsStarted; }
    size_t elementCount() const { return m_elementCount; }
    bool finished() const { return m_finished; }

    using PlayerRef = engine::Ref<PlayerController>;
    using ObjectRef = engine::Ref<ObjectController>;

    PlayerRef m_playerController;
    PlayerRef m_motherController;
    ObjectRef m_gooseBerryBush;
    ObjectRef m_wildOnionPlant;
    ObjectRef m_stone;
    ObjectRef m_rock;
    ObjectRef m_tulereed1;
    ObjectRef m_tulereed2;
    ObjectRef m_reedBundle1;
    ObjectRef m_reedBundle2;
    ObjectRef m_basket;
    ObjectRef m_bananaTree;
    ObjectRef m_sharpStone;
    ObjectRef m_barrelCactus;
    ObjectRef m_burdock;
    ObjectRef m_dugBurdock;
    ObjectRef m_wildCarrotPlant;
    ObjectRef m_dugWildCarrot;
    ObjectRef m_carrotPlant;
    ObjectRef m_bowlOfWater;
    PlayerRef m_maleController;
    PlayerRef m_babyController;

private:
    using Element = LessonChain::Element;
    using PlayerField = PlayerRef PutOnClothesState::*;
    using ObjectField = ObjectRef PutOnClothesState::*;

    void SetUp();
    void BuildScript(LessonChain& chain);

    // ---- element kinds
    Element Says(PlayerField speaker, const char* line);
    static Element Pause(float seconds);
    Element WalksTo(PlayerField who, std::function<engine::Vec2()> cell);
    Element WalksToAndArrives(PlayerField who, engine::Vec2 cell);
    Element Hunger(int count);
    Element HungerDown();
    // Keeps what a guided step (or an operation) reports in the field, then goes on.
    static std::shared_ptr<Promise> Store(ObjectPromise reported, ObjectRef* field);

    // Cells relative to a character or an object, taken when the element runs (rounded half to even).
    engine::Vec2 Beside(PlayerField who, engine::Vec2 offset) const;
    engine::Vec2 Beside(ObjectField what, engine::Vec2 offset) const;
    engine::Vec3 PlayerPositionPlus(engine::Vec2 offset) const;

    // ---- the time skip and the end
    void SetHudVisible(bool visible);
    void BeginTimeSkip();
    void ReplaceMotherAndAge();
    void SecondMap();
    void EndTimeSkip();
    void StoreAndLeave();

    ObjectRef m_coat;    // the coat the mother drops for the player
    int m_motherId = 0;  // read after her figure is gone
    size_t m_elementsStarted = 0, m_elementCount = 0;
    bool m_finished = false;
};

}  // namespace game::IntroTutorialLesson
