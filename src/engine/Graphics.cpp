#include "engine/Graphics.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    LayerNames() = std::move(names);
}
int SortingLayers::IndexOf(const std::string& name) {
    auto& n = LayerNames();
    auto it = std::find(n.begin(), n.end(), name);
    if (it != n.end()) return static_cast<int>(it - n.begin());
    n.push_back(name);
    return static_cast<int>(n.size() - 1);
}
const std::vector<std::string>& SortingLayers::Names() { return LayerNames(); }

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    Vec3 p = gameObject().position();
    Vec3 s = gameObject().lossyScale();
    Vec2 size = sprite->sizeInUnits();
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    float px = flipX != (s.x < 0) ? 1 - sprite->pivot.x : sprite->pivot.x;
    float py = flipY != (s.y < 0) ? 1 - sprite->pivot.y : sprite->pivot.y;
    return Rect(p.x - px * w, p.y - py * h, w, h);
}

void SpriteRenderer::Render(IRenderer& r, const std::function<Vec2(Vec2)>& worldToScreen, float ppu) {
    if (!sprite || !sprite->texture) return;
    const GameObject& o = gameObject();
    Vec3 s = o.lossyScale();
    Vec2 size = sprite->sizeInUnits();
    DrawQuad q;
    q.texture = sprite->texture.get();
    q.src = sprite->rect;
    q.center = worldToScreen(o.position().xy());
    q.size = {size.x * std::fabs(s.x) * ppu, size.y * std::fabs(s.y) * ppu};
    q.flipX = flipX != (s.x < 0);
    q.flipY = flipY != (s.y < 0);
    q.pivot = {q.flipX ? 1 - sprite->pivot.x : sprite->pivot.x, q.flipY ? sprite->pivot.y : 1 - sprite->pivot.y};
    q.rotation = -o.rotation();
    q.color = color;
    q.blend = blend;
    r.Draw(q);
}

float Camera::PixelsPerUnit(Vec2Int screen) const {
    const float vh = viewport.height * static_cast<float>(screen.y);
    return orthographicSize > 0 ? vh / (2 * orthographicSize) : 1;
}

Rect Camera::ViewRect(Vec2Int screen) const {
    const float ppu = PixelsPerUnit(screen);
    const float w = viewport.width * screen.x / ppu, h = viewport.height * screen.y / ppu;
    Vec3 c = gameObject().position();
    return Rect(c.x - w / 2, c.y - h / 2, w, h);
}

Vec2 Camera::WorldToScreen(Vec2 world, Vec2Int screen) const {
    const float ppu = PixelsPerUnit(screen);
    Vec3 c = gameObject().position();
    const float vx = viewport.x * screen.x, vy = (1 - viewport.y - viewport.height) * screen.y;
    const float vw = viewport.width * screen.x, vh = viewport.height * screen.y;
    return {vx + vw / 2 + (world.x - c.x) * ppu, vy + vh / 2 - (world.y - c.y) * ppu};
}

Vec2 Camera::ScreenToWorld(Vec2 sp, Vec2Int screen) const {
    const float ppu = PixelsPerUnit(screen);
    Vec3 c = gameObject().position();
    const float vx = viewport.x * screen.x, vy = (1 - viewport.y - viewport.height) * screen.y;
    const float vw = viewport.width * screen.x, vh = viewport.height * screen.y;
    return {c.x + (sp.x - vx - vw / 2) / ppu, c.y - (sp.y - vy - vh / 2) / ppu};
}

void RenderCameras(IRenderer& renderer) {
    auto& eng = Engine::Current();
    std::vector<Camera*> cams;
    eng.ForEachActive<Camera>([&](Camera* c) { cams.push_back(c); });
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Renderable*> all;
    eng.ForEachActive<Renderable>([&](Renderable* r) { all.push_back(r); });
    const Vec2Int screen = renderer.outputSize();
    for (Camera* cam : cams) {
        if (cam->clearBackground) {
            const float vx = cam->viewport.x * screen.x, vy = (1 - cam->viewport.y - cam->viewport.height) * screen.y;
            renderer.FillRect(Rect(vx, vy, cam->viewport.width * screen.x, cam->viewport.height * screen.y),
                              cam->backgroundColor);
        }
        std::vector<std::pair<Renderable*, size_t>> seen;
        const Rect view = cam->ViewRect(screen);
        for (size_t i = 0; i < all.size(); ++i) {
            Renderable* r = all[i];
            if (!cam->Sees(r->gameObject())) continue;
            Rect b = r->WorldBounds();
            if (b.width > 0 && !b.Overlaps(view)) continue;
            seen.emplace_back(r, i);
        }
        std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
            int la = SortingLayers::IndexOf(a.first->sortingLayer), lb = SortingLayers::IndexOf(b.first->sortingLayer);
            if (la != lb) return la < lb;
            if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
            float za = a.first->gameObject().position().z, zb = b.first->gameObject().position().z;
            if (za != zb) return za > zb;
            return a.second < b.second;
        });
        const float ppu = cam->PixelsPerUnit(screen);
        auto w2s = [&](Vec2 w) { return cam->WorldToScreen(w, screen); };
        for (auto& [r, _] : seen) r->Render(renderer, w2s, ppu);
    }
}

}  // namespace engine
