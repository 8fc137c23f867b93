#pragma once
// The eight gesture demos, in the order the sequence shows them. Each gives its title and the gesture that a
// pause mark of its recording shows; the recordings put the things they point at in place (an object on the
// cell (3, 0), a drop onto the cell (4, 0), a self player, a worn tunic).
#include <string>

#include "tutorial/demos/BaseDemoImpl.h"

namespace game {

// A demo that counts the pause marks it has met.
class CountedPausesDemo : public BaseDemoImpl {
public:
    int pauseCount() const { return m_pauseCount; }

protected:
    int m_pauseCount = 0;
};

// A tap on the object of the cell (3, 0); every pause mark, then the end.
class PickupObjectDemo : public BaseDemoImpl {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

// A swipe down from (4, 1.3) onto the cell (4, 0), which is highlighted at the end.
class DropObjectDemo : public BaseDemoImpl {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
    engine::Routine PlayDropSwipe();
};

// The first pause mark passes; later ones show a swipe onto the self player.
class EatFoodDemo : public CountedPausesDemo {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

// A swipe onto the object of the cell (3, 0) from above right.
class CraftObjectDemo : public BaseDemoImpl {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

// The same gesture as the crafting demo, for tools.
class GeneralUseDemo : public CraftObjectDemo {
public:
    std::string title() const override;
};

// A tap on the object of the cell (3, 0), a swipe down onto it, a swipe up from it; later marks pass.
class UseBasketDemo : public CountedPausesDemo {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

// A swipe onto the self player, then a swipe up from the worn tunic; later marks pass.
class WearClothesDemo : public CountedPausesDemo {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

// The same tap on the self player twice; later marks pass.
class UseBackpackDemo : public CountedPausesDemo {
public:
    std::string title() const override;

protected:
    engine::Routine OnPause() override;
};

}  // namespace game
