/*
 * Plays the server's part for the tutorial: a scripted action is turned into update records
 * (status, tile, food, speech and the like) that go to the message processor of the
 * ReplayController. Actions read the present state of players and objects, fill a record with
 * Status, Tile or Food, adjust it and commit it; where both are sent, the status record goes out
 * before the tile record. Async variants then wait, frame by frame, until the expected object or
 * position shows up in the world. Initialize has to come first, since the processor is reached
 * through the stored controller.
 */
#include "tutorial/engine/ChangeProducer.h"

#include <cctype>

#include "core/GridMath.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Utf8.h"
#include "players/PlayerController.h"
#include "tutorial/engine/ReplayController.h"
#include "tutorial/engine/TutorialPlayers.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"

namespace game {

namespace tp = tutorial_players;
using engine::Vec2;
using engine::Vec2Int;

namespace {

// Length of every clothes list built here. Slot numbers index such a list without a check, so
// kBackpackSlot has to stay below it.
constexpr int kClothingSlots = ClothingController::maxNumPieces;
constexpr int kBackpackSlot = 5;

Vec2Int CellOf(Vec2 position) { return Utilities::Vector::FromFloatToInt(position); }
Vec2Int CellOf(const ObjectController& o) { return CellOf(o.gridWdPos()); }
// Takes the cell from the game object's position, whereas CellOf reads gridWdPos. Some methods
// commit a tile at one and wait at the other, and FindObjectEnumerator compares with gridWdPos, so
// both must name the same cell for such a wait to end.
Vec2Int PositionCell(const ObjectController& o) {
    const engine::Vec3 p = o.gameObject().position();
    return CellOf(Vec2{p.x, p.y});
}
// Equal within the engine's vector tolerance.
bool SamePosition(Vec2 a, Vec2 b) {
    // Compares the squared length, so the tolerance is a distance of 0.00001 (its square is
    // 1e-10).
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y < 1e-10f;
}
// The hand takes what it holds from that cell (and faces it).
void TakenFrom(PlayerStatusUpdate& s, Vec2Int cell, int transitionSource) {
    // To be called on a record from Status, which starts with an invalid origin at (0, 0) and a
    // source of -1.
    s.heldOriginValid = true;
    s.heldOriginX = cell.x;
    s.heldOriginY = cell.y;
    s.heldTransitionSourceID = transitionSource;
}
std::string IdText(int id) { return std::to_string(id); }
std::string ItemText(GameItem item) { return IdText(ToId(item)); }

// The filled slots of a container, in slot order (nothing for an object that is no container).
std::vector<ObjectController*> FilledSlots(const ObjectController& o) {
    // Empty slots are skipped, so a place in the result is not a slot number: slots holding 20,
    // nothing and 30 give a list of two, with 30 at place 1.
    std::vector<ObjectController*> out;
    if (const ContainerController* c = o.container())
        for (int i = 0; i < c->capacity(); ++i)
            if (ObjectController* in = c->GetContained(i)) out.push_back(in);
    return out;
}

// base64 of UTF-8 text, as a server sends speech; a text that is not base64 of valid UTF-8 stays as it is.
std::string DecodeText(const std::string& encoded) {
    // Both tests are needed, because a plain name can look like base64. "QW5uYQ==" becomes "Anna",
    // but "Anna" itself decodes to the bytes 02 79 DA, which end in an unfinished UTF-8 sequence,
    // so it is returned unchanged.
    auto bytes = engine::Base64Decode(encoded);
    return bytes && engine::IsValidUtf8(*bytes) ? *bytes : encoded;
}

// The routine of the object wait: a match found in one run is delivered in the next.
engine::Routine FindObjectEnumerator(int objectId, Vec2 position,
                                     std::function<void(const engine::Ref<ObjectController>&)> callback) {
    // There is no time limit: the search goes on until a match is delivered. If the object found
    // in one run is gone by the next, the reference tests empty and the search resumes. The
    // parameters are taken by value because the routine outlives the call that started it.
    engine::Ref<ObjectController> found;
    for (;;) {
        if (found) {
            callback(found);
            co_return;
        }
        // The visit cannot be cut short, so the test of found keeps the first match from being
        // replaced by a later one.
        engine::Engine::Current().ForEachActive<ObjectController>([&](ObjectController* o) {
            if (!found && o->id() == objectId && SamePosition(o->gridWdPos(), position))
                found = engine::Ref<ObjectController>(o);
        });
        co_await engine::NextFrame();
    }
}

}  // namespace

// ---------------------------------------------------------------- set-up and shared pieces

void ChangeProducer::Initialize(ReplayController* replayController) {
    m_replayController = engine::Ref<ReplayController>(replayController);
}

// Dereferences the controller without a test, so every commit needs Initialize to have been called
// with a live one. map() and GetObjectAsync do test for it.
IServerMessageProcessor& ChangeProducer::processor() const { return m_replayController->asInterface(); }
WorldMap* ChangeProducer::map() const { return m_replayController ? m_replayController->map() : nullptr; }

// The index in the result is the slot number, and the list has kClothingSlots entries even when
// nothing is worn, so callers may index it directly. An empty slot keeps a default entry,
// recognised by objectId 0. Contents are copied one level deep.
std::vector<ContainedInfo> ChangeProducer::RebuildClothesState(const PlayerController& playerController) {
    std::vector<ContainedInfo> out(kClothingSlots);
    const ClothingController* clothing = tp::Clothing(playerController);
    if (!clothing) return out;
    for (int i = 0; i < kClothingSlots; ++i) {
        const ObjectController* piece = clothing->GetWearable(i);
        if (!piece) continue;
        out[i].objectId = piece->id();
        for (ObjectController* in : FilledSlots(*piece)) out[i].contained.push_back({in->id(), {}});
    }
    return out;
}

// Writes the tile content format, an id followed by the ids inside it: object 10 holding 20 and 30
// becomes "10,20,30". Empty slots leave no trace in the text.
std::string ChangeProducer::RebuildContentState(const ObjectController& item) {
    std::string text = IdText(item.id());
    for (ObjectController* in : FilledSlots(item)) text += "," + IdText(in->id());
    return text;
}

// Rows are joined from last to first and each run of white space shrinks to one blank. The rows "a
// b " and "c d " give "c d a b". No separator is added between rows, so a blank at a row's end or
// at the start of the one after it is what keeps neighbouring cells apart.
std::string ChangeProducer::JoinMapRows(const std::vector<std::string>& rows) {
    std::string text;
    // Tests before it decrements, so the unsigned counter reaches 0 without wrapping and an empty
    // list gives an empty text.
    for (size_t k = rows.size(); k-- > 0;) {
        std::string row;
        bool inSpace = false;
        for (char ch : rows[k]) {
            // The cast matters: isspace is undefined for negative char values, which bytes outside
            // ASCII can have.
            if (std::isspace(static_cast<unsigned char>(ch))) {
                inSpace = true;
                continue;
            }
            if (inSpace) row += ' ';
            inSpace = false;
            row += ch;
        }
        if (inSpace && k != 0) row += ' ';  // only the top row loses its trailing blanks
        text += row;
    }
    return text;
}

// Base record for a player who exists: it describes the player as standing still in the present
// cell, wearing the present clothes and attempting an action on target. Callers change only the
// fields in which their action differs. Because the record states the whole hand, an action that
// leaves the hand alone must pass the present held id.
std::shared_ptr<PlayerStatusUpdate> ChangeProducer::Status(PlayerController& p, Vec2Int target, int holding,
                                                           float age) const {
    auto s = std::make_shared<PlayerStatusUpdate>();
    s->id = p.playerId();
    s->displayId = tp::ObjectId(p);
    s->facingOverride = 0;
    s->actionAttempt = true;
    s->actionTargetX = target.x;
    s->actionTargetY = target.y;
    s->holdingID = holding;
    // Only the held id is filled in. A caller that puts a filled container in the hand has to add
    // the contents, as PickUpObject does.
    s->cInfo = ContainedInfo{holding, {}};
    s->heldOriginValid = false;
    s->heldOriginX = s->heldOriginY = 0;
    s->heldTransitionSourceID = -1;
    s->companionID = 0;
    s->heat = tp::Heat(p);
    s->doneMoving = true;
    s->forced = false;
    // The destination is the player's own cell and doneMoving is set, so an action record does not
    // ask for a walk. Walking goes through MoveToTile.
    const Vec2Int cell = tp::GridPos(p);
    s->destX = cell.x;
    s->destY = cell.y;
    s->age = age;
    s->invAgeRate = kInvAgeRate;
    s->lastSpeed = kLastSpeed;
    s->clothings = RebuildClothesState(p);
    s->justAte = false;
    s->justAteId = 0;
    s->responsibleId = -1;
    s->heldYum = false;
    s->showPremiumLook = false;
    s->banishmentSeverity = 0;
    return s;
}

// content is an id, or a container id with its contents after commas; "0" stands for an empty
// cell. responsibleId is the negated player id for many player actions, and -1 or 0 elsewhere. The
// old position and speed stay 0 except in MoveAnimal.
std::shared_ptr<MapTileUpdate> ChangeProducer::Tile(Vec2Int cell, const std::string& content, int responsibleId) const {
    auto t = std::make_shared<MapTileUpdate>();
    t->wdPosX = cell.x;
    t->wdPosY = cell.y;
    t->floorId = 0;
    t->content = content;
    t->responsibleId = responsibleId;
    t->actionType = 0;
    t->target = t->newTarget = 0;
    t->oldPosX = t->oldPosY = 0;
    t->speed = 0;
    return t;
}

// The record names no player, and neither does the call that delivers it. A lastAteId of 0 is used
// when nothing was eaten.
std::shared_ptr<PlayerFoodUpdate> ChangeProducer::Food(int store, int capacity, int lastAteId) const {
    auto f = std::make_shared<PlayerFoodUpdate>();
    f->foodStore = store;
    f->foodCapacity = capacity;
    f->lastAteId = lastAteId;
    f->lastAteFillMax = 0;
    f->responsibleId = -1;
    f->lastSpeed = kLastSpeed;
    f->yumBonus = 0;
    f->yumMultiplier = 0;
    return f;
}

// Takes over the record, so a caller must finish its changes before the call and build a new one
// for a second update.
void ChangeProducer::CommitStatus(PlayerController& p, std::shared_ptr<PlayerStatusUpdate> status) {
    processor().RecvPlayerStatusUpdate(p.playerId(), std::move(status));
}

void ChangeProducer::CommitTile(std::shared_ptr<MapTileUpdate> tile) { processor().RecvMapTileUpdate(std::move(tile)); }

// Callers pass plain text; the encoding happens here. Text that is already base64 must go through
// DecodeText first, or it would be encoded twice.
void ChangeProducer::CommitSpeech(PlayerController& p, const std::string& text) {
    auto s = std::make_shared<PlayerSpeechUpdate>();
    s->text = engine::Base64Encode(text);
    s->isCurse = false;
    processor().RecvPlayerSpeechUpdate(p.playerId(), std::move(s));
}

// Waits by id and cell, not by identity, so an equal object that already stands there satisfies it
// too. Callers therefore commit the change first and wait afterwards. Without a controller the
// promise is returned but never resolves.
ObjectPromise ChangeProducer::GetObjectAsync(GameItem gameItem, Vec2Int gridPos) {
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    if (!m_replayController) {
        engine::LogError("tutorial: the local simulation has no message processor");
        return promise;
    }
    // The routine runs on the controller, and the callback holds its own copy of the promise,
    // which keeps it alive if the caller drops the result.
    m_replayController->StartRoutine(FindObjectEnumerator(
        ToId(gameItem), Vec2{float(gridPos.x), float(gridPos.y)},
        [promise](const engine::Ref<ObjectController>& o) { promise->Resolve(o); }));
    return promise;
}

// A target or plant that changes is waited for on its cell; one that turns into nothing resolves at once with
// none (no object of id 0 ever appears); one that stays resolves at once with itself.
ObjectPromise ChangeProducer::TargetChange(Vec2Int cell, GameItem newState, ObjectController* unchanged,
                                           bool changes) {
    // newState is not read when changes is false, which is why callers may pass Empty as a filler
    // in that case.
    if (!changes) return ValuePromise<engine::Ref<ObjectController>>::Resolved(engine::Ref<ObjectController>(unchanged));
    CommitTile(Tile(cell, ItemText(newState), -1));
    if (newState == GameItem::Empty) return ValuePromise<engine::Ref<ObjectController>>::Resolved({});
    return GetObjectAsync(newState, cell);
}

// ---------------------------------------------------------------- the world

void ChangeProducer::SpawnTutorialMap(const std::string& gameDataFileName) {
    // A file that cannot be loaded or parsed leaves the world as it is, since the chunk is sent
    // only after both steps succeed.
    auto text = engine::Engine::Current().resources().LoadText(gameDataFileName);
    if (!text) return;  // logged by the loader
    auto data = MapData::FromJson(*text);
    if (!data) return;
    auto chunk = std::make_shared<MapChunkUpdate>();
    // The chunk covers x from -16 to 15 and y from -15 to 14, that is 32 * 30 = 960 cells. The row
    // data has to match this size; nothing here checks it.
    chunk->wdPosX = -16;
    chunk->wdPosY = -15;
    chunk->chunkWidth = 32;
    chunk->chunkHeight = 30;
    chunk->chunkData = JoinMapRows(data->mapData);
    processor().RecvMapChunkUpdate(std::move(chunk));
}

// The wait uses the whole cell and not the given position, because the object search compares grid
// positions almost exactly and a fraction would not match.
ObjectPromise ChangeProducer::SpawnObjectAsync(GameItem item, Vec2 position) {
    const Vec2Int cell = CellOf(position);
    CommitTile(Tile(cell, ItemText(item), 0));
    return GetObjectAsync(item, cell);
}

void ChangeProducer::PickUpObject(PlayerController* playerController, ObjectController* objectCtl,
                                  bool facingOverride) {
    PlayerController& p = *playerController;
    const Vec2Int cell = CellOf(*objectCtl);
    const GameItem picked = ToItem(objectCtl->id());
    // Read before the status record replaces what is in the hand; the choice of tile content below
    // depends on it.
    const int heldBefore = tp::HeldId(p);
    const int held = GameItemHelpers::PickedUpObjectShouldTransform(picked)
                         ? ToId(GameItemHelpers::PickedUpObjectTransform(picked))
                         : objectCtl->id();
    auto s = Status(p, cell, held, kFixedAge);
    s->facingOverride = facingOverride ? 1 : 0;
    // The contents travel with a picked container, so they are listed in the hand's record.
    for (ObjectController* in : FilledSlots(*objectCtl)) s->cInfo.contained.push_back({in->id(), {}});
    TakenFrom(*s, cell, -1);
    CommitStatus(p, std::move(s));

    // With an empty hand the cell becomes "0", or the ground form if picking leaves something
    // behind. With object 33 in the hand and nothing left behind, the cell becomes "33".
    const bool leaves = GameItemHelpers::PickedUpObjectShouldLeaveObject(picked);
    std::string content = "0";
    if (heldBefore > 0 && !leaves)
        content = IdText(heldBefore);  // the two change places
    else if (heldBefore == 0 && leaves)
        content = ItemText(GameItemHelpers::PickedUpObjectGroundTransform(picked));
    CommitTile(Tile(cell, content, -p.playerId()));
}

// The content text is built before the status record empties the hand, as it may be read from the
// player. With objectCtl given, its contents go to the ground with it; without it only the held id
// is written.
void ChangeProducer::DropObject(PlayerController* playerController, ObjectController* objectCtl, Vec2Int dropPlace) {
    PlayerController& p = *playerController;
    const std::string content = objectCtl ? RebuildContentState(*objectCtl) : IdText(tp::HeldId(p));
    CommitStatus(p, Status(p, dropPlace, 0, kFixedAge));
    CommitTile(Tile(dropPlace, content, -p.playerId()));
}

ObjectPromise ChangeProducer::DropObjectAsync(PlayerController* mPlayerController, ObjectController* mSharpStone,
                                              Vec2Int dropPos) {
    // The id has to be fetched before the drop, because afterwards the hand no longer tells what
    // to wait for.
    const int id = mSharpStone ? mSharpStone->id() : tp::HeldId(*mPlayerController);
    DropObject(mPlayerController, mSharpStone, dropPos);
    return GetObjectAsync(ToItem(id), dropPos);
}

// Drops z and takes the object from the player's hand, so that the contents of a held container
// are kept.
ObjectPromise ChangeProducer::DropObjectAsync(PlayerController* mPlayerController, engine::Vec3 dropPos) {
    const Vec2Int cell = CellOf(Vec2{dropPos.x, dropPos.y});
    return DropObjectAsync(mPlayerController, tp::HeldObject(*mPlayerController), cell);
}

// Refuses an object without slots or with all of them filled: an error is logged and no record is
// sent.
void ChangeProducer::PutObjectInContainer(PlayerController* playerController, ObjectController* heldObject,
                                          ObjectController* container) {
    const ContainerController* slots = container->container();
    if (!slots || !slots->hasEmptySlot()) {
        engine::LogError("Cannot put an object in a full container");
        return;
    }
    PlayerController& p = *playerController;
    const int heldId = heldObject ? heldObject->id() : tp::HeldId(p);
    std::string content = IdText(container->id());
    bool placed = false;
    // The held item takes the first empty slot and the others keep their order. Container 10 with
    // slots 20, empty, 30, empty and 40 in the hand gives "10,20,40,30". The placed flag keeps the
    // item from being written again for the second gap.
    for (int i = 0; i < slots->capacity(); ++i) {
        if (ObjectController* in = slots->GetContained(i)) {
            content += "," + IdText(in->id());
        } else if (!placed) {
            content += "," + IdText(heldId);
            placed = true;
        }
    }
    const Vec2Int cell = CellOf(*container);
    CommitStatus(p, Status(p, cell, 0, kFixedAge));
    CommitTile(Tile(cell, content, -p.playerId()));
}

// The container has the same id before and after, so a resolved promise tells that it stands on
// its cell, not that the item went in. That also holds when the call below refused a full
// container.
ObjectPromise ChangeProducer::PutObjectInContainerAsync(PlayerController* playerController, ObjectController* heldItem,
                                                        ObjectController* container) {
    const Vec2Int cell = PositionCell(*container);
    const GameItem id = ToItem(container->id());
    PutObjectInContainer(playerController, heldItem, container);
    return GetObjectAsync(id, cell);
}

// Looks at the first slot only, so a container whose slot 0 is empty is refused. With 30 in the
// hand and container 10 holding 20, the hand gets 20 and the tile becomes "10,30".
void ChangeProducer::SwapHeldItemWithItemInContainer(PlayerController* playerController, ObjectController* basket) {
    const ContainerController* slots = basket->container();
    ObjectController* first = slots ? slots->GetContained(0) : nullptr;
    if (!first) {
        engine::LogError("Cannot swap with the first slot of a container that holds nothing there");
        return;
    }
    PlayerController& p = *playerController;
    const Vec2Int cell = CellOf(*basket);
    const int heldBefore = tp::HeldId(p);
    CommitStatus(p, Status(p, cell, first->id(), kFixedAge));
    CommitTile(Tile(cell, IdText(basket->id()) + "," + IdText(heldBefore), -p.playerId()));
}

ObjectPromise ChangeProducer::SwapHeldItemWithItemInContainerAsync(PlayerController* player,
                                                                   ObjectController* container) {
    const Vec2Int cell = PositionCell(*container);
    const GameItem id = ToItem(container->id());
    SwapHeldItemWithItemInContainer(player, container);
    return GetObjectAsync(id, cell);
}

// Takes the item from the last filled slot. An empty container raises KeyNotFound after logging,
// unlike the other container methods here, which log and return; callers have to be ready for
// that.
ObjectPromise ChangeProducer::PickUpObjectFromContainer(PlayerController* playerController,
                                                        ObjectController* container) {
    const std::vector<ObjectController*> filled = FilledSlots(*container);
    if (filled.empty()) {
        engine::LogError("Container is empty!");
        throw KeyNotFound("Container is empty!");
    }
    PlayerController& p = *playerController;
    const Vec2Int cell = PositionCell(*container);
    const int taken = filled.back()->id();
    auto s = Status(p, cell, taken, tp::Age(p));
    TakenFrom(*s, cell, 0);
    CommitStatus(p, std::move(s));

    std::string content = IdText(container->id());
    // Stops one short of the end to leave out the taken item: container 10 with 20 and 30 puts 30
    // in the hand and "10,20" on the tile.
    for (size_t i = 0; i + 1 < filled.size(); ++i) content += "," + IdText(filled[i]->id());
    CommitTile(Tile(CellOf(*container), content, -1));
    return GetObjectAsync(ToItem(container->id()), cell);
}

// Sends no tile record, because the container is worn and its contents are part of the player's
// clothes. The item is always added to the backpack slot, whichever container is passed, so
// container should be the one worn there.
void ChangeProducer::PutObjectInWornContainer(PlayerController* playerController, ObjectController* heldItem,
                                              ObjectController* container) {
    const ContainerController* slots = container ? container->container() : nullptr;
    if (!slots || !slots->hasEmptySlot()) {
        engine::LogError("Cannot put an object in a full container");
        return;
    }
    PlayerController& p = *playerController;
    const int heldId = heldItem ? heldItem->id() : tp::HeldId(p);
    auto s = Status(p, CellOf(*container), 0, kFixedAge);
    s->clothings[kBackpackSlot].contained.push_back({heldId, {}});
    CommitStatus(p, std::move(s));
}

void ChangeProducer::GetObjectFromWornContainer(PlayerController* playerController) {
    PlayerController& p = *playerController;
    const ClothingController* clothing = tp::Clothing(p);
    // A separate copy to edit; it later replaces the clothes that Status fills in by itself.
    std::vector<ContainedInfo> clothes = RebuildClothesState(p);
    // The worn container is looked for in the backpack slot only.
    if (!clothing || !clothing->HasContainable() || clothes[kBackpackSlot].objectId == 0) {
        engine::LogError("Player " + std::to_string(p.playerId()) + " does not have a worn container");
        return;
    }
    auto& contents = clothes[kBackpackSlot].contained;
    if (contents.empty()) {
        engine::LogError("Container is empty");
        return;
    }
    // The last item in the backpack is the one that comes out.
    const int taken = contents.back().objectId;
    contents.back() = ContainedInfo{};
    auto s = Status(p, tp::GridPos(p), taken, kFixedAge);
    s->cInfo = ContainedInfo{};
    s->clothings = std::move(clothes);
    CommitStatus(p, std::move(s));
}

// ---------------------------------------------------------------- players

PlayerController* ChangeProducer::SpawnPlayer(int playerId, Vec2 vector2, HumanGender gender, SkinTone skinTone,
                                              int age, bool playerDoesAge) {
    // The record is filled by hand because Status reads from a player, and here none exists yet.
    // The player is made before anything is sent, so a failure, including a missing map, gives
    // null and no records. The status record goes out first, then the food record with a full
    // store.
    const Vec2Int cell = CellOf(vector2);
    const int displayId = GameItemHelpers::GetDisplayIdFromGenderAndSkinTone(gender, skinTone);
    auto s = std::make_shared<PlayerStatusUpdate>();
    s->id = playerId;
    s->displayId = displayId;
    s->facingOverride = 0;
    s->actionAttempt = false;
    s->actionTargetX = s->actionTargetY = 0;
    s->holdingID = 0;
    s->cInfo = ContainedInfo{};
    s->heldOriginValid = false;
    s->heldTransitionSourceID = -1;
    s->heat = kSpawnHeat;
    s->doneMoving = true;
    s->forced = false;
    s->destX = cell.x;
    s->destY = cell.y;
    s->age = float(age);
    // The one field that playerDoesAge decides; start age and everything else are the same for
    // both cases.
    s->invAgeRate = playerDoesAge ? kInvAgeRateAging : kInvAgeRate;
    s->lastSpeed = kLastSpeed;
    // Full length even though nothing is worn, as in RebuildClothesState.
    s->clothings.assign(kClothingSlots, ContainedInfo{});
    s->justAte = false;
    s->justAteId = 0;
    s->responsibleId = -1;
    s->heldYum = false;

    WorldMap* m = map();
    PlayerController* player = m ? tp::CreatePlayer(playerId, displayId, *m, float(age)) : nullptr;
    if (!player) {
        engine::LogError("tutorial: player " + std::to_string(playerId) + " could not be made");
        return nullptr;
    }
    CommitStatus(*player, std::move(s));
    processor().RecvPlayerFoodUpdate(Food(kSpawnFood, kSpawnFood, 0));
    return player;
}

PlayerPromise ChangeProducer::SpawnPlayerAsync(int playerId, Vec2 vector2, HumanGender gender, SkinTone skinTone,
                                               int age, bool playerDoesAge) {
    // If the player could not be made, the promise is returned unresolved. Otherwise it resolves
    // once the player's position equals vector2. The spawn record carries only the cell, so
    // vector2 should name a whole cell for the two to meet.
    auto promise = ValuePromise<engine::Ref<PlayerController>>::Make();
    engine::Ref<PlayerController> player(SpawnPlayer(playerId, vector2, gender, skinTone, age, playerDoesAge));
    if (!player) return promise;
    // A player that is gone ends the wait without resolving it.
    auto there = [player, vector2] {
        const PlayerController* p = player.get();
        if (!p) return true;
        const engine::Vec3 pos = tp::Position(*p);
        return SamePosition({pos.x, pos.y}, vector2);
    };
    Utilities::Wait::Until(there, [promise, player] {
        if (player) promise->Resolve(player);
    });
    return promise;
}

// Unlike the other actions this sends no record: the path is worked out on the map and given
// straight to the player. A missing map or player is passed over in silence.
void ChangeProducer::MoveToTile(PlayerController* player, Vec2 tile) {
    WorldMap* m = map();
    if (!m || !player) return;
    auto path = m->CalculatePath(*player, CellOf(tile), ENeighbourGrid::None);
    if (!path) {
        // Only a target more than a search window away has no path; the player stays.
        engine::LogError("tutorial: no walking path for player " + std::to_string(player->playerId()));
        return;
    }
    tp::SetPathToDest(*player, *path);
}

// Arrival is judged by cell, not by exact position. When MoveToTile finds no path the promise
// stays open until the player reaches the cell in some other way. A player that goes away ends the
// wait without resolving. The last parameter is not used.
VoidPromise ChangeProducer::MoveToTileAsync(PlayerController* playerController, Vec2 target, bool) {
    MoveToTile(playerController, target);
    const Vec2Int cell = CellOf(target);
    engine::Ref<PlayerController> player(playerController);
    auto promise = Promise::Make();
    auto there = [player, cell] {
        const PlayerController* p = player.get();
        return !p || Utilities::Vector::PlayerIsAtTarget(*p, cell);
    };
    Utilities::Wait::Until(there, [promise, player] {
        if (player) promise->Resolve();
    });
    return promise;
}

VoidPromise ChangeProducer::FlipPlayerAsync(PlayerController* playerController) {
    PlayerController& p = *playerController;
    // Held object and age are passed on unchanged, so that the record differs from the present
    // state in the facing, not in what is held.
    auto s = Status(p, tp::GridPos(p), tp::HeldId(p), tp::Age(p));
    s->facingOverride = 1;
    s->actionAttempt = false;
    s->heldTransitionSourceID = 0;
    CommitStatus(p, std::move(s));
    return Utilities::Frames::SkipOne();
}

// Carries the present flip over into facingOverride, so giving an object does not mean turning the
// player.
void ChangeProducer::SpawnObjectInHand(PlayerController* playerController, GameItem gameItem) {
    PlayerController& p = *playerController;
    auto s = Status(p, tp::GridPos(p), ToId(gameItem), tp::Age(p));
    s->facingOverride = tp::VisualFlipped(p) ? 1 : 0;
    s->actionAttempt = false;
    s->heldTransitionSourceID = 0;
    CommitStatus(p, std::move(s));
}

// The promise stands for one skipped frame and does not check that the object has reached the
// hand.
VoidPromise ChangeProducer::SpawnObjectInHandAsync(PlayerController* playerController, GameItem gameItem) {
    SpawnObjectInHand(playerController, gameItem);
    return Utilities::Frames::SkipOne();
}

// gameItem has to be a garment, as its slot number indexes the clothes list unchecked. The target
// (0, 0) is a filler, since actionAttempt is switched off.
void ChangeProducer::SpawnClothesOnPlayer(PlayerController* playerController, GameItem gameItem) {
    PlayerController& p = *playerController;
    const int slot = GameItemHelpers::GetClothingSlotIndexForItem(gameItem);
    auto s = Status(p, {0, 0}, tp::HeldId(p), tp::Age(p));
    s->actionAttempt = false;
    s->heldTransitionSourceID = 0;
    s->clothings[slot] = ContainedInfo{ToId(gameItem), {}};
    CommitStatus(p, std::move(s));
}

VoidPromise ChangeProducer::SpawnClothesOnPlayerAsync(PlayerController* playerController, GameItem gameItem) {
    SpawnClothesOnPlayer(playerController, gameItem);
    return Utilities::Frames::SkipOne();
}

void ChangeProducer::PutOnHeldClothing(PlayerController* playerController) {
    PlayerController& p = *playerController;
    // Read before the commit, because the same record empties the hand and fills the slot.
    const int garment = tp::HeldId(p);
    const int slot = GameItemHelpers::GetClothingSlotIndexForItem(ToItem(garment));
    auto s = Status(p, tp::GridPos(p), 0, kFixedAge);
    s->clothings[slot] = ContainedInfo{garment, {}};
    CommitStatus(p, std::move(s));
}

void ChangeProducer::TakeOffClothing(PlayerController* playerController, ObjectController* objCtl) {
    if (!playerController || !objCtl) {
        engine::LogError("tutorial: nothing worn to take off");
        return;
    }
    PlayerController& p = *playerController;
    std::vector<ContainedInfo> clothes = RebuildClothesState(p);
    // Searches from the highest slot down and clears one match only. If slots 2 and 3 both hold id
    // 50, slot 3 is cleared, slot 2 stays on and the hand gets 50.
    for (int i = kClothingSlots; i-- > 0;)
        if (clothes[i].objectId == objCtl->id()) {
            clothes[i] = ContainedInfo{};
            break;
        }
    auto s = Status(p, tp::GridPos(p), objCtl->id(), kFixedAge);
    s->clothings = std::move(clothes);
    CommitStatus(p, std::move(s));
}

// The food id is read first, and the hand is emptied by the status record before the food record
// follows.
void ChangeProducer::EatFood(PlayerController* playerController, ObjectController* objectCtl) {
    PlayerController& p = *playerController;
    const int food = objectCtl->id();
    auto s = Status(p, tp::GridPos(p), 0, kFixedAge);
    s->justAte = true;
    s->justAteId = food;
    CommitStatus(p, std::move(s));
    // A food the table does not know raises here, after the status record went out.
    const int add = GameItemHelpers::GetFoodStoreAddition(ToItem(food));
    // A store of 5 and an addition of 3 go out as 5 + 3 + 2 = 10.
    processor().RecvPlayerFoodUpdate(Food(tp::FoodStore(p) + add + 2, tp::FoodCapacity(p), food));
}

// The player argument is ignored, as food records name no player. The promise is already resolved
// on return.
VoidPromise ChangeProducer::SetHunger(PlayerController*, int count, int capacity) {
    processor().RecvPlayerFoodUpdate(Food(count, capacity, 0));
    auto done = Promise::Make();
    done->Resolve();
    return done;
}

// Everything but the age is taken from the present state. The target (0, 0) has no meaning here
// because no action is attempted.
void ChangeProducer::SetAge(PlayerController* playerController, float newAge) {
    PlayerController& p = *playerController;
    auto s = Status(p, {0, 0}, tp::HeldId(p), newAge);
    s->actionAttempt = false;
    s->heldTransitionSourceID = 0;
    CommitStatus(p, std::move(s));
}

// The name is sent exactly as given, without encoding or decoding; only the spoken sentences built
// from a name decode it.
void ChangeProducer::SetName(PlayerController* playerController, const std::string& name) {
    auto n = std::make_shared<PlayerNameUpdate>();
    n->name = name;
    processor().RecvPlayerNameUpdate(playerController->playerId(), std::move(n));
}

void ChangeProducer::NameChild(PlayerController* playerController, const std::string& givenName,
                               const std::string&) {
    // The component on the object itself comes first, then one on a child; with neither, nothing
    // is sent. The player found gets the name and also speaks the sentence.
    PlayerController* named = playerController->GetComponent<PlayerController>();
    if (!named) named = playerController->GetComponentInChildren<PlayerController>();
    if (!named) return;
    SetName(named, givenName);
    const std::string pattern =
        CultureManager::Tr::ui("You are {0:player's name}", GlobalSettingsManager::instance().firstLanguage());
    // The name is decoded before it goes into the sentence, because CommitSpeech encodes the
    // sentence as a whole.
    CommitSpeech(*named, CultureManager::Format(pattern, {DecodeText(givenName)}));
}

// The name goes to the player being held, while playerController speaks the sentence. Without a
// held player an error is logged and neither record is sent. The last two parameters are not used.
void ChangeProducer::NameSelf(PlayerController* playerController, const std::string& givenName, const std::string&,
                              const std::string&) {
    PlayerController* held = tp::HeldPlayer(*playerController);
    if (!held) {
        engine::LogError("tutorial: naming needs a held player");
        return;
    }
    SetName(held, givenName);
    CommitSpeech(*playerController, "I am " + DecodeText(givenName));
}

// Resolves at once: the promise tells that the speech was sent, not that it has finished showing.
VoidPromise ChangeProducer::PlayerSay(PlayerController* playerController, const std::string& speech) {
    CommitSpeech(*playerController, speech);
    auto done = Promise::Make();
    done->Resolve();
    return done;
}

void ChangeProducer::SetAncestors(PlayerController* player, const std::vector<int>& ancestorIds) {
    auto l = std::make_shared<PlayerLineageUpdate>();
    l->ancestorIds = ancestorIds;
    processor().RecvPlayerLineageUpdate(player->playerId(), std::move(l));
}

// A held player is written as a negated player id, which keeps it apart from object ids: picking
// up player 7 gives a holdingID of -7. The baby's cell is read first, as it serves as target, as
// origin and as the tile to clear.
void ChangeProducer::PickUpBaby(PlayerController* playerController, PlayerController* babyController) {
    PlayerController& p = *playerController;
    const Vec2Int cell = tp::GridPos(*babyController);
    auto s = Status(p, cell, -babyController->playerId(), kFixedAge);
    TakenFrom(*s, cell, -1);
    CommitStatus(p, std::move(s));
    CommitTile(Tile(cell, "0", -p.playerId()));
}

// ---------------------------------------------------------------- tools, plants, crafting and animals

ObjectPromise ChangeProducer::UseToolOnAsync(PlayerController* playerController, ObjectController* toolTarget) {
    // Tool and target ids are read before the first commit, since both may change through it. Each
    // transformation is looked up only if its test says there is one; otherwise the tool stays as
    // it is, and the target is handed back as the result.
    PlayerController& p = *playerController;
    const Vec2Int cell = PositionCell(*toolTarget);
    const GameItem tool = ToItem(tp::HeldId(p));
    const GameItem target = ToItem(toolTarget->id());
    const GameItem newTool =
        GameItemHelpers::ShouldTransformTool(tool, target) ? GameItemHelpers::GetToolTransformation(tool, target) : tool;
    const bool targetChanges = GameItemHelpers::ShouldTransformTarget(tool, target);
    auto s = Status(p, cell, ToId(newTool), tp::Age(p));
    TakenFrom(*s, cell, 0);
    CommitStatus(p, std::move(s));
    const GameItem newTarget =
        targetChanges ? GameItemHelpers::GetToolTargetTransformation(tool, target) : GameItem::Empty;
    return TargetChange(cell, newTarget, toolTarget, targetChanges);
}

// The hand gets the picked item, and the plant then follows the three ways of TargetChange: a new
// state is waited for, a plant that vanishes gives an empty reference, and one that stays is
// returned itself.
ObjectPromise ChangeProducer::PickPlantAsync(PlayerController* playerController, ObjectController* objectController) {
    PlayerController& p = *playerController;
    const Vec2Int cell = PositionCell(*objectController);
    const GameItem plant = ToItem(objectController->id());
    const GameItem item = GameItemHelpers::GetItemFromPlant(plant);
    auto s = Status(p, cell, ToId(item), tp::Age(p));
    TakenFrom(*s, cell, 0);
    CommitStatus(p, std::move(s));
    const bool changes = GameItemHelpers::PickedPlantShouldTransform(plant);
    return TargetChange(cell, changes ? GameItemHelpers::PickedPlantTransform(plant) : GameItem::Empty,
                        objectController, changes);
}

// Lets go of the object promise and resolves at once, so a caller that needs the changed plant
// should use PickPlantAsync.
VoidPromise ChangeProducer::PickPlant(PlayerController* playerController, ObjectController* objectController) {
    PickPlantAsync(playerController, objectController);
    auto done = Promise::Make();
    done->Resolve();
    return done;
}

// Sends two status records in order: first the player in the own cell with the object in the hand
// and no action, then the action on the ground cell with an empty hand. With 20 in the hand and 40
// as the result, the records hold 20, then 0, and the tile becomes "40".
void ChangeProducer::CraftObject(PlayerController* playerController, ObjectController* objectInHand,
                                 ObjectController* objectOnGround, GameItem itemToCraft) {
    PlayerController& p = *playerController;
    const Vec2Int own = tp::GridPos(p);
    const Vec2Int cell = CellOf(*objectOnGround);
    auto first = Status(p, own, objectInHand->id(), kFixedAge);
    first->actionAttempt = false;
    first->heldOriginX = own.x;
    first->heldOriginY = own.y;
    CommitStatus(p, std::move(first));
    auto second = Status(p, cell, 0, kFixedAge);
    second->heldOriginX = own.x;
    second->heldOriginY = own.y;
    // Names the used object as the source of the change, in a record whose hand is already empty.
    second->heldTransitionSourceID = objectInHand->id();
    CommitStatus(p, std::move(second));
    CommitTile(Tile(cell, ItemText(itemToCraft), -p.playerId()));
}

ObjectPromise ChangeProducer::CraftObjectAsync(PlayerController* playerController, ObjectController* objectInHand,
                                               ObjectController* objectOnGround, GameItem itemToCraft) {
    // Fetched before crafting, because the ground object is about to be replaced.
    const Vec2Int cell = CellOf(*objectOnGround);
    CraftObject(playerController, objectInHand, objectOnGround, itemToCraft);
    return GetObjectAsync(itemToCraft, cell);
}

// Works in the two steps of CraftObject, but the hand ends up with gainedItem and the source of
// the change is the target, from which the gain comes. Only the second record applies flipPlayer.
void ChangeProducer::UseOnResource(PlayerController* playerController, ObjectController* objectInHand,
                                   ObjectController* targetItem, GameItem gainedItem, GameItem newTargetItem,
                                   bool flipPlayer) {
    PlayerController& p = *playerController;
    const Vec2Int own = tp::GridPos(p);
    const Vec2Int cell = PositionCell(*targetItem);
    auto first = Status(p, own, objectInHand->id(), kFixedAge);
    first->actionAttempt = false;
    first->heldOriginX = own.x;
    first->heldOriginY = own.y;
    CommitStatus(p, std::move(first));
    auto second = Status(p, cell, ToId(gainedItem), kFixedAge);
    second->facingOverride = flipPlayer ? 1 : 0;
    second->heldOriginX = own.x;
    second->heldOriginY = own.y;
    second->heldTransitionSourceID = targetItem->id();
    CommitStatus(p, std::move(second));
    CommitTile(Tile(cell, ItemText(newTargetItem), -p.playerId()));
}

ObjectPromise ChangeProducer::EmptyCarriedContainerAsync(PlayerController* playerController, ObjectController*,
                                                         GameItem emptyContainerItem, GameItem content,
                                                         Vec2Int position, bool flipPlayer) {
    // One status record is enough here: the hand changes to the empty container while the action
    // points at position, where the content appears as an object of its own. The promise delivers
    // that content, not the container.
    PlayerController& p = *playerController;
    const Vec2Int own = tp::GridPos(p);
    auto s = Status(p, position, ToId(emptyContainerItem), kFixedAge);
    s->facingOverride = flipPlayer ? 1 : 0;
    s->heldOriginX = own.x;
    s->heldOriginY = own.y;
    s->heldTransitionSourceID = ToId(content);
    CommitStatus(p, std::move(s));
    CommitTile(Tile(position, ItemText(content), -p.playerId()));
    return GetObjectAsync(content, position);
}

// Waits for the formerly held object to appear on the ground. The hand must not be empty, because
// the wait would then be for id 0, which never appears.
ObjectPromise ChangeProducer::SwapItemAsync(PlayerController* playerController, ObjectController* itemOnGround) {
    PlayerController& p = *playerController;
    const Vec2Int cell = PositionCell(*itemOnGround);
    const int heldBefore = tp::HeldId(p);
    auto s = Status(p, cell, itemOnGround->id(), tp::Age(p));
    TakenFrom(*s, cell, 0);
    CommitStatus(p, std::move(s));
    CommitTile(Tile(cell, IdText(heldBefore), -1));
    return GetObjectAsync(ToItem(heldBefore), cell);
}

// Any item id works, whatever the parameter name suggests; an animal is placed through an ordinary
// tile record.
void ChangeProducer::SpawnAnimal(GameItem domesticSheep, Vec2 vector2) {
    CommitTile(Tile(CellOf(vector2), ItemText(domesticSheep), -1));
}

ObjectPromise ChangeProducer::SpawnAnimalAsync(GameItem domesticSheep, Vec2 vector2) {
    SpawnAnimal(domesticSheep, vector2);
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    engine::Ref<ReplayController> processor = m_replayController;
    // The animal is added to the controller before the promise resolves, so whoever waits on it
    // finds that step done. The controller is held as a reference and tested, since it may be gone
    // by then.
    GetObjectAsync(domesticSheep, CellOf(vector2))->Then([promise, processor](const engine::Ref<ObjectController>& a) {
        if (auto* r = processor.get()) r->AddAnimal(a.get());
        promise->Resolve(a);
    });
    return promise;
}

// One record describes the whole move: for a step from (2, 3) to (4, 3) the tile is (4, 3), the
// old position (2, 3) and the speed is set. The starting cell gets no record of its own.
void ChangeProducer::MoveAnimal(ObjectController* animal, Vec2 newPos) {
    const Vec2Int from = CellOf(*animal);
    auto t = Tile(CellOf(newPos), IdText(animal->id()), -1);
    t->oldPosX = from.x;
    t->oldPosY = from.y;
    t->speed = kAnimalSpeed;
    CommitTile(std::move(t));
}

}  // namespace game
