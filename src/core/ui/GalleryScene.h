#pragma once
// The toolkit gallery: one screen with every widget of the UI toolkit and the small interface widgets, in
// English and Chinese, over a world view with sprites, an outlined sprite and particles. A developer tool
// (launch option --gallery).
#include "engine/Scene.h"

namespace game {

void BuildGalleryScene(engine::Scene& scene);

}  // namespace game
