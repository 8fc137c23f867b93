/*
 * Draws an element's sprite or flat colour, then tiles the material's detail texture over it. The
 * rectangle is first narrowed to the sprite's aspect and then cut to the fill share, and the same
 * share is cut from the sprite's texture rectangle, so a partial fill reveals the picture instead
 * of squeezing it.
 */
#include "engine/ui/Image.h"

namespace engine::ui {

namespace {
// The share of r that a fill of amount keeps (rowsDown: y grows downwards, as in textures).
Rect FillPart(const Rect& r, Image::FillMethod method, int origin, float amount, bool rowsDown) {
    const float f = Clamp01(amount);
    if (method == Image::FillMethod::Horizontal) {
        const float w = r.width * f;
        return Rect(origin == 0 ? r.x : r.xMax() - w, r.y, w, r.height);
    }
    const float h = r.height * f;
    // With rows running down, the bottom is at yMax. For a height of 40 and an amount of 0.25,
    // origin 0 keeps y 0 to 10 in local units but rows 30 to 40 of the texture.
    return Rect(r.x, (origin == 0) != rowsDown ? r.y : r.yMax() - h, r.width, h);
}
}  // namespace

Vec2 Image::preferredSize() const {
    if (!sprite) return {-1, -1};
    return {sprite->rect.width, sprite->rect.height};
}

Rect Image::DrawnRect() const {
    auto* rt = rectTransform();
    if (!rt) return {};
    return DrawnRect(rt->rect());
}

// Both callers have checked the rect transform for null before this reads its pivot.
Rect Image::DrawnRect(Rect r) const {
    auto* rt = rectTransform();
    if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0) {
        const float aspect = sprite->rect.width / sprite->rect.height;
        // The pivot shares out the spare room: a 100 by 50 sprite in a 300 by 100 rectangle is
        // drawn 200 wide, and a pivot of 0.5 moves it 50 to the right.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = Rect(r.x + (r.width - w) * rt->pivot.x, r.y, w, r.height);
        } else {
            const float h = r.width / aspect;
            r = Rect(r.x, r.y + (r.height - h) * rt->pivot.y, r.width, h);
        }
    }
    if (type == Type::Filled) r = FillPart(r, fillMethod, fillOrigin, fillAmount, false);
    return r;
}

void Image::Draw(const UiDrawContext& ctx) {
    auto* rt = rectTransform();
    if (!rt) return;
    const Rect full = ctx.RectOf(*rt);
    const Rect drawn = DrawnRect(full);
    if (drawn.width <= 0 || drawn.height <= 0) return;
    if (!sprite || !sprite->texture) {
        ctx.Quad(*rt, drawn, nullptr, {}, color);
    } else {
        // The texture rectangle of the drawn part (texture rows run top down).
        Rect src = sprite->rect;
        if (type == Type::Filled) src = FillPart(src, fillMethod, fillOrigin, fillAmount, true);
        ctx.Quad(*rt, drawn, sprite->texture.get(), src, color);
    }
    // The detail texture, tiled over the whole rectangle.
    if (material) {
        auto* detail = material->Find("_DetailTex");
        if (!detail || !detail->texture || detail->texture->width <= 0 || detail->texture->height <= 0) return;
        const float tw = detail->texture->width / std::max(1e-3f, detail->scale.x);
        const float th = detail->texture->height / std::max(1e-3f, detail->scale.y);
        // fmod keeps the sign of its first operand, so a positive start is moved back one tile
        // below to leave no gap at the edge. With tw 32, offset 0.25 starts at -8 and offset -0.25
        // at 8 - 32 = -24.
        const float sx = std::fmod(-detail->offset.x * tw, tw), sy = std::fmod(-detail->offset.y * th, th);
        for (float x = full.x + sx - (sx > 0 ? tw : 0); x < full.xMax(); x += tw)
            for (float y = full.y + sy - (sy > 0 ? th : 0); y < full.yMax(); y += th) {
                const float x0 = std::max(x, full.x), x1 = std::min(x + tw, full.xMax());
                const float y0 = std::max(y, full.y), y1 = std::min(y + th, full.yMax());
                if (x1 <= x0 || y1 <= y0) continue;
                const float u0 = (x0 - x) / tw * detail->texture->width, u1 = (x1 - x) / tw * detail->texture->width;
                // Local y grows upwards and texture rows downwards, so the top edge y1 gives the
                // first row v0.
                const float v0 = (1 - (y1 - y) / th) * detail->texture->height;
                const float v1 = (1 - (y0 - y) / th) * detail->texture->height;
                ctx.Quad(*rt, Rect(x0, y0, x1 - x0, y1 - y0), detail->texture.get(), Rect(u0, v0, u1 - u0, v1 - v0),
                         color);
            }
    }
}

}  // namespace engine::ui
