/*
 * Builds a scene that shows the data set on one board. BuildCatalogueScene makes the camera, the
 * managers and the board, then hands the board to LayOutCatalogue, which asks a Cursor for the
 * next free cell for each object. Persons come first, then the ids found by ListTemplateIds, use
 * states and variants, and last a filled basket and a joined run. The managers must exist before
 * the layout starts, because it places nothing without an ObjectManager that has loaded.
 */
#include "world/CatalogueScene.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/NudityController.h"
#include "world/ObjectBoard.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"

namespace game {

// The set sorts the ids and drops one that is listed in both folders.
std::vector<int> ListTemplateIds() {
    std::set<int> ids;
    auto& res = engine::Engine::Current().resources();
    for (const char* folder : {"ObjectPrefabs", "ObjectPrefabs/Extra"})
        for (auto& name : res.List(folder)) {
            char* end = nullptr;
            const long v = std::strtol(name.c_str(), &end, 10);
            // The whole name must be a positive number: "30" is kept, while "30b" stops at the b
            // and is skipped.
            if (end && *end == '\0' && v > 0) ids.insert(static_cast<int>(v));
        }
    return {ids.begin(), ids.end()};
}

namespace {

// Walks the board row by row, leaving a free cell between neighbours. With 14 columns, index 0
// gives (-13, 6), index 13 gives (13, 6) and index 14 starts the next row at (-13, 4). The number
// of columns must not be zero, since it divides the index.
struct Cursor {
    int columns;
    int index = 0;
    engine::Vec2Int Next() {
        const int col = index % columns, row = index / columns;
        ++index;
        return {col * 2 - columns + 1, 6 - row * 2};
    }
};

// Pieces are given in clothing slot order, at most seven. The age goes to the clothing before any
// piece is put on, so that new pieces are created at that age.
void Dress(ObjectController* person, float age, const std::vector<int>& pieces) {
    if (!person) return;
    person->SetCurrentAge(age);
    if (auto* nudity = person->GetComponent<NudityController>()) nudity->SetNudity(false);
    auto* clothing = person->GetComponent<ClothingController>();
    if (!clothing) return;
    clothing->SetCurrentAge(age);
    for (size_t i = 0; i < pieces.size() && i < 7; ++i) {
        ContainedInfo tree{pieces[i], {}};
        // The piece in slot 5 with id 198 is given two items, so a filled worn container is shown
        // too.
        if (i == 5 && pieces[i] == 198) tree.contained = {ContainedInfo{31, {}}, ContainedInfo{33, {}}};
        clothing->ChangeClothing(static_cast<int>(i), &tree);
    }
}

}  // namespace

int LayOutCatalogue(ObjectBoard& board, int columns) {
    auto* mgr = ObjectManager::singleton();
    if (!mgr || !mgr->EnsureLoaded()) return 0;
    Cursor at{columns};
    int placed = 0;
    auto place = [&](int id) {
        ObjectController* o = board.Place(id, at.Next());
        if (o) ++placed;
        return o;
    };
    // Persons first: the two of the first lesson at every age, dressed, then the other skin tones as adults.
    for (int id : {347, 19}) {
        for (float age : {0.f, 10.f, 30.f, 60.f}) Dress(place(id), age, {});
        Dress(place(id), 30, {601, 712, 602, 602, 603, 198, 604});
    }
    const std::vector<int> ids = ListTemplateIds();
    for (int id : ids) {
        const ObjectRawData* d = mgr->GetPrototypeRawData(id);
        // The two persons laid out above are not placed a second time.
        if (!d || (d->person && (id == 347 || id == 19))) continue;
        ObjectController* o = place(id);
        if (d->person) Dress(o, 30, {});
    }
    // Every used state of the multi-use kinds, and every variant.
    if (auto* info = mgr->factoryInfo()) {
        for (auto& e : info->useableObjIds)
            for (int id = mgr->GetLastUseDummyId(e.x); id >= 0 && id <= mgr->GetFullUseDummyId(e.x); ++id) place(id);
        // A variant group of y members ends at the id in variantObjIds with the same index: with
        // id 100 and y 3, the ids placed are 98, 99 and 100.
        for (size_t k = 0; k < info->variableObjIds.size(); ++k)
            for (int v = info->variableObjIds[k].y - 1; v >= 0; --v) place(mgr->variantObjIds()[k] - v);
    }
    // A basket holding food and a stone; a run of three joined ditches.
    if (ObjectController* basket = place(292))
        if (auto* c = basket->container()) c->CreateFrom(*ContainedInfo::FromString("292,31,33,40"), &board);
    // The run takes one cell from the cursor and then steps by single cells, because cursor cells
    // lie two apart and would not touch. Its third piece stands on the cursor's next cell, so
    // anything laid out after it would need a further step.
    const engine::Vec2Int start = at.Next();
    for (int i = 0; i < 3; ++i)
        if (board.Place(630, {start.x + i, start.y})) ++placed;
    return placed;
}

void BuildCatalogueScene(engine::Scene&) {
    InstallWorldSortingLayers();
    auto* camObj = engine::GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 8.f;
    cam->backgroundColor = engine::Color(0.42f, 0.62f, 0.36f, 1);
    camObj->SetPosition({0, 0, -10});
    auto* managers = engine::GameObject::Create("Object Catalogue");
    managers->AddComponent<ObjectManager>();
    managers->AddComponent<TransitionManager>();
    auto* boardObj = engine::GameObject::Create("Catalogue Board");
    auto* board = boardObj->AddComponent<ObjectBoard>();
    const int placed = LayOutCatalogue(*board, 14);
    engine::LogInfo("catalogue: " + std::to_string(placed) + " objects laid out");
}

}  // namespace game
