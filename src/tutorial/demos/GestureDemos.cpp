/*
 * Holds what each demo does when its recording stops at a pause mark. An OnPause routine looks up
 * the thing to point at, sets the start and target of the hand, creates an animation and hands it
 * to ShowGesture, whose flag says whether the demo ends after this step. Every path must end in
 * ShowGesture or PassPause, because these resume the recording; a path without either would leave
 * it paused. Demos with several gestures choose among them by a count of the marks met.
 */
#include "tutorial/demos/GestureDemos.h"

#include <cmath>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "tutorial/demos/DemoOverlayUI.h"
#include "world/ClothingController.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

namespace game {

namespace {

constexpr engine::Vec2Int kMapObjectCell{3, 0};

// The error is logged here, so callers only need to test for null and pass the mark, which keeps
// the recording running.
ObjectController* MapObject(const BaseDemoImpl& demo) {
    WorldMap* m = demo.map();
    ObjectController* obj = m ? m->GetObject(kMapObjectCell.x, kMapObjectCell.y) : nullptr;
    if (!obj) engine::LogError("gesture demo: no object on the cell (3, 0) at a pause mark");
    return obj;
}

// Gives the self player's own object, so that tap and swipe animations can take the player as
// their target like any other object.
ObjectController* SelfObject(const BaseDemoImpl& demo) {
    PlayerController* p = demo.self();
    ObjectController* own = p ? p->ownObject() : nullptr;
    if (!own) engine::LogError("gesture demo: no self player at a pause mark");
    return own;
}

}  // namespace

// ---- 1
std::string PickupObjectDemo::title() const { return CultureManager::Tr::tutorial("Picking up items"); }

engine::Routine PickupObjectDemo::OnPause() {
    ObjectController* obj = MapObject(*this);
    if (!obj) {
        PassPause();
        co_return;
    }
    ShowHandAt(BottomPoint(*obj));
    engine::Routine animation = PlayTapAnim(obj);
    co_await ShowGesture(std::move(animation), true);
}

// ---- 2
std::string DropObjectDemo::title() const { return CultureManager::Tr::tutorial("Dropping items"); }

// Needs no lookup and so has no early exit: the swipe aims at a fixed point on the ground, whether
// or not an object is there.
engine::Routine DropObjectDemo::OnPause() {
    ShowHandAt({4, 1.3f});
    m_targetPos = {4, 0};
    engine::Routine animation = PlayDropSwipe();
    co_await ShowGesture(std::move(animation), true);
}

// A separate animation because the shared swipes take an object to highlight, and here only a cell
// is known. Half a second in the air, about a second of movement and half a second on the cell
// fill the two seconds that ShowGesture allows. The overlay is fetched again after each wait, as
// it may be gone by then.
engine::Routine DropObjectDemo::PlayDropSwipe() {
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
    co_await engine::Seconds(0.5f);
    if (auto* ui = overlay()) ui->ShowHandPicture(true);
    co_await MoveHand();
    // Rounds to the nearest cell instead of cutting off the fraction: 3.98 gives 4, where a plain
    // cast would give 3.
    const engine::Vec2Int cell{int(std::lround(m_targetPos.x)), int(std::lround(m_targetPos.y))};
    if (auto* h = highlighter()) h->MarkSingleHighlight(cell, 0.5f);
    co_await engine::Seconds(0.5f);
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
}

// ---- 3
std::string EatFoodDemo::title() const { return CultureManager::Tr::tutorial("Eating"); }

engine::Routine EatFoodDemo::OnPause() {
    // The count is compared before it is raised: the first mark sees 0 and passes, the second sees
    // 1 and goes on to the gesture.
    if (m_pauseCount++ == 0) {
        PassPause();
        co_return;
    }
    ObjectController* own = SelfObject(*this);
    if (!own) {
        PassPause();
        co_return;
    }
    m_targetPos = SelfBodyPoint();
    // The hand starts one unit to the right of and above the target, which must therefore be set
    // first.
    ShowHandAt(m_targetPos + engine::Vec2{1, 1});
    engine::Routine animation = PlaySwipeToAnim(own);
    co_await ShowGesture(std::move(animation), true);
}

// ---- 4 and 5
std::string CraftObjectDemo::title() const { return CultureManager::Tr::tutorial("Crafting things"); }

// GeneralUseDemo inherits this routine, so a change here alters both demos. With a bottom point of
// (3, 0) the hand would move from (4, 1) to (3, 0).
engine::Routine CraftObjectDemo::OnPause() {
    ObjectController* obj = MapObject(*this);
    if (!obj) {
        PassPause();
        co_return;
    }
    m_targetPos = BottomPoint(*obj);
    ShowHandAt(m_targetPos + engine::Vec2{1, 1});
    engine::Routine animation = PlaySwipeToAnim(obj);
    co_await ShowGesture(std::move(animation), true);
}

std::string GeneralUseDemo::title() const { return CultureManager::Tr::tutorial("Using tools"); }

// ---- 6
std::string UseBasketDemo::title() const { return CultureManager::Tr::tutorial("Using a basket"); }

engine::Routine UseBasketDemo::OnPause() {
    const int mark = ++m_pauseCount;
    // Marks after the third skip the lookup, so they pass without logging an error. A mark whose
    // object is missing has still been counted, and the next mark moves on to the next gesture.
    ObjectController* obj = mark <= 3 ? MapObject(*this) : nullptr;
    if (!obj) {
        PassPause();
        co_return;
    }
    const engine::Vec2 bottom = BottomPoint(*obj);
    if (mark == 1) {
        ShowHandAt(bottom);
        engine::Routine animation = PlayTapAnim(obj);
        // Passing false only resumes the recording, so that it can run on to the next mark.
        co_await ShowGesture(std::move(animation), false);
    } else if (mark == 2) {
        m_targetPos = bottom;
        ShowHandAt(bottom + engine::Vec2{0, 1.3f});
        engine::Routine animation = PlaySwipeToAnim(obj);
        co_await ShowGesture(std::move(animation), false);
    } else {
        // The reverse of the second mark: the same distance of 1.3, with start and target
        // exchanged.
        m_targetPos = bottom + engine::Vec2{0, 1.3f};
        ShowHandAt(bottom);
        engine::Routine animation = PlaySwipeFromAnim(obj);
        co_await ShowGesture(std::move(animation), true);
    }
}

// ---- 7
std::string WearClothesDemo::title() const { return CultureManager::Tr::tutorial("Using clothes"); }

engine::Routine WearClothesDemo::OnPause() {
    const int mark = ++m_pauseCount;
    if (mark == 1) {
        ObjectController* own = SelfObject(*this);
        if (!own) {
            PassPause();
            co_return;
        }
        m_targetPos = SelfBodyPoint();
        ShowHandAt(m_targetPos + engine::Vec2{1, 1});
        engine::Routine animation = PlaySwipeToAnim(own);
        co_await ShowGesture(std::move(animation), false);
    } else if (mark == 2) {
        PlayerController* p = self();
        ClothingController* clothing = p ? p->clothing() : nullptr;
        ObjectController* tunic = clothing ? clothing->GetWearable(EClothing::Tunic, false) : nullptr;
        // The tunic is expected to be on the player by now; the player, the clothing and the tunic
        // are each checked, and a gap in that chain passes the mark.
        if (!tunic) {
            engine::LogError("gesture demo: no worn tunic at a pause mark");
            PassPause();
            co_return;
        }
        // The hand starts slightly right of and below the tunic's position and moves straight up:
        // a tunic at (0, 0) gives a start of (0.2, -0.4) and a target of (0.2, 0.9).
        const engine::Vec2 start = tunic->gameObject().position().xy() + engine::Vec2{0.2f, -0.4f};
        m_targetPos = start + engine::Vec2{0, 1.3f};
        ShowHandAt(start);
        engine::Routine animation = PlaySwipeFromAnim(tunic);
        co_await ShowGesture(std::move(animation), true);
    } else {
        PassPause();
    }
}

// ---- 8
std::string UseBackpackDemo::title() const { return CultureManager::Tr::tutorial("Using a backpack"); }

engine::Routine UseBackpackDemo::OnPause() {
    const int mark = ++m_pauseCount;
    // From the third mark on, the player isn't looked up, so own stays null and the mark passes
    // without an error.
    ObjectController* own = mark <= 2 ? SelfObject(*this) : nullptr;
    if (!own) {
        PassPause();
        co_return;
    }
    ShowHandAt(SelfBodyPoint() + engine::Vec2{0.1f, 0});
    engine::Routine animation = PlayTapAnim(own);
    // The flag is false at the first mark and true at the second, so one piece of code serves both
    // taps and only the second ends the demo.
    co_await ShowGesture(std::move(animation), mark == 2);
}

}  // namespace game
