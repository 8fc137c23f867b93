#include "world/SortingOrderController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/SideRecords.h"
#include "world/GridCells.h"
#include "world/IObjectMap.h"
#include "world/ObjectController.h"

namespace game {

// Every map object has one: with its shared count it fits the allocator's 96-byte class.
static_assert(sizeof(SortingOrderController) <= 72);

SortingOrderController::SortingOrderController() {
    static const engine::InternedName objects("Objects");
    sortingLayer = objects;
}

SortingOrderController::~SortingOrderController() {
    if (has(kHasSeldom)) engine::SideRecords<SortingOrderController, Seldom>::Erase(this);
}

SortingOrderController::Seldom& SortingOrderController::seldom() {
    set(kHasSeldom, true);
    return engine::SideRecords<SortingOrderController, Seldom>::Of(this);
}

SortingOrderController::Seldom* SortingOrderController::seldomIfAny() const {
    return has(kHasSeldom) ? engine::SideRecords<SortingOrderController, Seldom>::Find(this) : nullptr;
}

void SortingOrderController::Awake() {
    ObjectController* obj = GetComponentInParent<ObjectController>();
    set(kMainObjOnNode, obj && &obj->gameObject() == &gameObject());
    if (obj && !has(kMainObjOnNode))
        seldom().mainObjAbove = engine::Ref<ObjectController>(obj);
    else if (Seldom* s = seldomIfAny())
        s->mainObjAbove.reset();
    WatchPose(!overriden());
}

void SortingOrderController::Start() {
    auto* obj = mainObj();
    if (obj && obj->rawData().floor) sortingLayer = "Floor";
}

ObjectController* SortingOrderController::mainObj() const {
    if (has(kMainObjOnNode)) return GetComponent<ObjectController>();
    const Seldom* s = seldomIfAny();
    return s ? s->mainObjAbove.get() : nullptr;
}

int SortingOrderController::order() const { return sortingOrder; }

IObjectMap* SortingOrderController::worldMap() const {
    auto* obj = mainObj();
    return obj ? obj->worldMap() : nullptr;
}

void SortingOrderController::SetOrderOverride(bool enable, int order) {
    if (enable) sortingOrder = order;
    if (enable == overriden()) return;
    set(kOverriden, enable);
    InputChanged();
    // A fixed order reads no pose: the poses are watched again when it is taken off.
    WatchPose(!enable);
    if (auto* obj = mainObj()) obj->RefreshLowestPartWatch();
}

namespace {

// A whole position (already floored) as a cell, held within the grid's range: a position from a server's numbers
// may lie as far out as a float goes (or be no number at all), and its order then only has to be defined.
int CellOf(float whole) {
    const float limit = static_cast<float>(kGridCellLimit);
    if (!(std::fabs(whole) <= limit)) return whole > 0.f ? static_cast<int>(kGridCellLimit) : -static_cast<int>(kGridCellLimit);
    return static_cast<int>(whole);
}

}  // namespace

int SortingOrderController::ComputeOrder(const IObjectMap& map, float lowestY, float nodeX, int bonus) {
    const int d = map.dimension();
    const float r = std::floor(lowestY);
    const float f = lowestY - r;
    const int localRow = map.ToLocalY(CellOf(r));
    const float frac = f > std::numeric_limits<float>::denorm_min() ? f * 0.5f : 0.f;
    // Local coordinates lie within +-2^30, so the row's term fits 64 bits whatever the dimension.
    const float rowTerm = std::floor((static_cast<float>(int64_t{d} - localRow) - frac) * static_cast<float>(d));
    const int column = map.ToLocalX(CellOf(std::floor(nodeX)));
    const int64_t sum = int64_t{bonus} + column + static_cast<int64_t>(rowTerm);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(sum) & 0xffffu));
}

void SortingOrderController::Recompute() {
    auto* obj = mainObj();
    IObjectMap* map = obj ? obj->worldMap() : nullptr;
    if (!map) return;
    const ObjectRawData& data = obj->rawData();
    int bonus = 0;
    // A young child draws over what stands in its row, the younger the more; an age below zero (a record no
    // server means) counts as a newborn's.
    if (data.person && obj->currentAge() < 5) bonus = 5 - static_cast<int>(std::floor(std::max(obj->currentAge(), 0.f)));
    else if (data.behindPlayer || behindPlayer()) bonus = -(map->dimension() / 2);
    float y = obj->lowestWdPosY();
    if (mainPlayer()) {
        ObjectController* held = seldomIfAny()->heldObject();
        if (held && held->rawData().rideable) y = std::min(y, held->lowestWdPosY());
    }
    sortingOrder = ComputeOrder(*map, y, gameObject().position().x, bonus);
}

void SortingOrderController::LateUpdate() {
    // Off the walk until an input changes (a change later in this walk brings it back for the next frame).
    if (!mainPlayer()) SkipFrameHook(FrameHook::LateUpdate, true);
    if (!overriden()) Recompute();
}

}  // namespace game
