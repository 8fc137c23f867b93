#pragma once
// The developer catalogue (launch option --catalogue): every object kind of the data set laid out on a board,
// persons at several ages and dressed, multi-use kinds in each use state, variants, filled containers and a
// run of joined expansion pieces, drawn with their parts in order.
#include <vector>

#include "engine/Scene.h"

namespace game {

class ObjectBoard;

// Builds the scene into the active scene.
void BuildCatalogueScene(engine::Scene& scene);
// Lays the catalogue out on a board; answers the number of objects placed.
int LayOutCatalogue(ObjectBoard& board, int columns);
// Every original object id that has a template ("ObjectPrefabs/" and "ObjectPrefabs/Extra/"), ascending.
std::vector<int> ListTemplateIds();

}  // namespace game
