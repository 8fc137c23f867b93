#pragma once
// An image: a sprite (or a flat colour without one) drawn over its rectangle, optionally keeping the
// sprite's aspect, or filled to a share horizontally or vertically. A material may carry a detail texture
// tiled over the image at one texel per unit, with an offset in texture units.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

struct UiTextureSlot {
    std::shared_ptr<Texture> texture;
    Vec2 offset{};       // in texture units (1: one whole texture)
    Vec2 scale{1, 1};
};

// Material properties of a UI element; images share one until given a copy of their own.
struct UiMaterial {
    std::map<std::string, UiTextureSlot> textures;
    UiTextureSlot* Find(const std::string& name) {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : &it->second;
    }
};

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };
    std::optional<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0: left or bottom, 1: right or top
    float fillAmount = 1;
    bool preserveAspect = false;
    std::shared_ptr<UiMaterial> material;

    void Draw(const UiDrawContext& ctx) override;
    Vec2 preferredSize() const override;
    // The part of the rectangle drawn (after aspect and fill), in local units.
    Rect DrawnRect() const;

private:
    Rect DrawnRect(Rect full) const;  // of the rectangle given (the rect transform's)
};

}  // namespace engine::ui
