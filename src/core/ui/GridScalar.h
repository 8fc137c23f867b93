#pragma once
// A grid of square cells that fits its width: the cells are as high as the rectangle, shrunk so that all
// children fit in one row.
#include "engine/ui/LayoutGroup.h"

namespace game {

class GridScalar : public engine::Component {
public:
    engine::ui::GridLayoutGroup* m_grid = nullptr;
    engine::ui::RectTransform* m_rect = nullptr;
    float m_width = 0;  // the width last laid out

    void Start() override;
    void Update() override;
    void Layout();
};

}  // namespace game
