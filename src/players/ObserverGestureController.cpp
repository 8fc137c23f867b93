/*
 * Answers an observer's taps with the static filter of normal play, so the picking rules stay in
 * one place.
 */
#include "players/ObserverGestureController.h"

#include "players/GestureController.h"

namespace game {

ObjectController* ObserverGestureController::FilterTapOnCandidates(engine::Vec2 wdPos,
                                                                   const std::vector<ObjectController*>& objects) {
    return GestureController::FilterTap(wdPos, objects, false);
}

}  // namespace game
