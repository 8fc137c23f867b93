#include "engine/Graphics.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefetch.h"
#include "engine/SideRecords.h"

namespace engine {

namespace {
// Adds the time of its scope to one part of the running frame's split.
class SplitTimer {
public:
    explicit SplitTimer(double FrameTimes::*part) : m_part(part), m_start(FrameTimes::Now()) {}
    ~SplitTimer() {
        if (Engine::HasCurrent()) Engine::Current().frameTimes().*m_part += FrameTimes::Now() - m_start;
    }

private:
    double FrameTimes::*m_part;
    double m_start;
};

}  // namespace

// Where the index keeps a renderer (Renderable::m_place).
enum : uint8_t { kNotPlaced, kPlacedInGrid, kPlacedLoose };

// One drawing pass (the cameras, the outline passes and the visibility test of one frame): a renderer's world
// bounds are worked out once in it.
// The memory of a scene object that the walks over renderers read (its activity, layer, world pose and draw-order
// node), asked for ahead (defined with DrawOrderBuilder, a friend of the object).
namespace {
void AskForObject(const GameObject* o);
}  // namespace

struct RenderPass {
    // The memory of a renderer that the walks over renderers read: its component flags and object, its place in
    // the index, bounds and visibility, and a sprite renderer's sprite.
    static void Ask(const Renderable* r) {
        if (!r) return;
        const char* c = reinterpret_cast<const char*>(r);
        Prefetch(c);
        Prefetch(c + sizeof(Component) - 8);
        Prefetch(&r->m_visible);
        Prefetch(&r->m_pendingSlot);
    }
    // A walk over list at i: the renderer kPrefetchAhead ahead, and the object of the one half as far ahead
    // (whose renderer, holding the object's address, was asked for earlier).
    static void AskAhead(const std::vector<Renderable*>& list, size_t i) {
        if (i + kPrefetchAhead < list.size()) Ask(list[i + kPrefetchAhead]);
        if (i + kPrefetchAhead / 2 < list.size()) AskForObject(list[i + kPrefetchAhead / 2]->gameObjectPtr());
    }
    static uint64_t& Current() {
        static uint64_t pass = 1;
        return pass;
    }
    static void Begin() { ++Current(); }
    static const Rect& Bounds(Renderable& r) {
        // Renderers placed in the index by their bounds keep them up to date between passes.
        if (r.m_place == kPlacedInGrid && r.m_pendingSlot == Renderable::kNotPending) return r.m_bounds;
        const auto pass = static_cast<uint32_t>(Current());
        if (r.m_boundsPass != pass) {
            r.m_bounds = r.WorldBounds();
            r.m_boundsPass = pass;
        }
        return r.m_bounds;
    }
};

namespace {

std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
std::array<std::string, 32>& ObjectLayerNames() {
    static std::array<std::string, 32> names{"Default"};
    return names;
}

// The layer IndexOf found last (most renderers in a row share one), while the names stay.
size_t& LastLayerFound() {
    static size_t last = 0;
    return last;
}
}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    LayerNames() = std::move(names);
    LastLayerFound() = 0;
}
int SortingLayers::IndexOf(const std::string& name) {
    auto& n = LayerNames();
    size_t& last = LastLayerFound();
    if (last < n.size() && n[last] == name) return static_cast<int>(last);
    auto it = std::find(n.begin(), n.end(), name);
    if (it == n.end()) it = n.insert(n.end(), name);
    last = static_cast<size_t>(it - n.begin());
    return static_cast<int>(last);
}
const std::vector<std::string>& SortingLayers::Names() { return LayerNames(); }

int Layers::NameToLayer(const std::string& name) {
    auto& n = ObjectLayerNames();
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    if (name.empty()) return -1;
    for (int i = 1; i < 32; ++i)
        if (n[i].empty()) {
            n[i] = name;
            return i;
        }
    LogError("layers: no free layer for " + name);
    return -1;
}
std::string Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? ObjectLayerNames()[layer] : ""; }
uint32_t Layers::Mask(std::initializer_list<std::string> names) {
    uint32_t m = 0;
    for (auto& n : names) {
        int l = NameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

// ---------------------------------------------------------------- renderers

Rect SpriteRenderer::WorldBounds() const {
    const Sprite* sp = sprite.get();
    if (!sp) return {};
    Vec3 p = gameObject().position();
    Vec3 s = gameObject().lossyScale();
    Vec2 size = sp->sizeInUnits();
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    float px = flipX != (s.x < 0) ? 1 - sp->pivot.x : sp->pivot.x;
    float py = flipY != (s.y < 0) ? 1 - sp->pivot.y : sp->pivot.y;
    return Rect(p.x - px * w, p.y - py * h, w, h);
}

void SpriteRenderer::Render(const RenderContext& ctx) {
    const Sprite* sp = sprite.get();
    if (!sp || !sp->texture) return;
    const GameObject& o = gameObject();
    Vec3 s = o.lossyScale();
    Vec2 size = sp->sizeInUnits();
    DrawQuad q;
    q.texture = sp->texture.get();
    q.src = sp->rect;
    q.center = ctx.worldToScreen(o.position().xy());
    q.size = {size.x * std::fabs(s.x) * ctx.pixelsPerUnit, size.y * std::fabs(s.y) * ctx.pixelsPerUnit};
    q.flipX = flipX != (s.x < 0);
    q.flipY = flipY != (s.y < 0);
    q.pivot = {q.flipX ? 1 - sp->pivot.x : sp->pivot.x, q.flipY ? sp->pivot.y : 1 - sp->pivot.y};
    q.rotation = -o.rotation();
    q.color = ctx.silhouette ? *ctx.silhouette : color();
    q.silhouette = ctx.silhouette.has_value();
    q.blend = ctx.silhouette ? BlendMode::Normal : blend;
    ctx.renderer.Draw(q);
}

Rect LineRenderer::WorldBounds() const {
    if (positions.empty()) return {};
    float x0 = positions[0].x, y0 = positions[0].y, x1 = x0, y1 = y0;
    for (const Vec3& p : positions) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const float pad = std::max(startWidth, endWidth) / 2;
    return Rect(x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad);
}

void LineRenderer::Render(const RenderContext& ctx) {
    if (positions.size() < 2) return;
    std::vector<Vec2> screen;
    screen.reserve(positions.size());
    for (const Vec3& p : positions) screen.push_back(ctx.worldToScreen(p.xy()));
    ctx.renderer.DrawPolyline(screen, startWidth * ctx.pixelsPerUnit, endWidth * ctx.pixelsPerUnit,
                              ctx.silhouette ? *ctx.silhouette : color());
}

Rect SpriteMask::WorldBounds() const {
    Vec3 p = gameObject().position();
    Vec3 s = gameObject().lossyScale();
    if (sprite) {
        Vec2 sz = sprite->sizeInUnits();
        float w = sz.x * std::fabs(s.x), h = sz.y * std::fabs(s.y);
        return Rect(p.x - sprite->pivot.x * w, p.y - sprite->pivot.y * h, w, h);
    }
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    return Rect(p.x - w / 2, p.y - h / 2, w, h);
}


// ---------------------------------------------------------------- the index of renderers

// Every renderer, for the cameras' culling and the visibility test: those whose bounds follow only their pose
// and their BoundsInput fields (IndexByBounds) in a uniform grid of world cells by their bounds, the others
// (and those without bounds, or with bounds over many cells) in a short loose list that every look-up takes
// whole. A change of a renderer's bounds inputs puts it on a list of renderers to place again, which every
// look-up works through first, so that the grid's bounds are exact when it is read. Look-ups hand out the
// renderers in the engine's order of its components (execution order, then order of adding), the order a walk
// over every renderer would meet them.
class RenderIndex {
public:
    RenderIndex() = default;
    RenderIndex(const RenderIndex&) = delete;
    RenderIndex& operator=(const RenderIndex&) = delete;
    ~RenderIndex() {
        for (Renderable* r : m_pending)
            if (r) {
                r->m_index = nullptr;
                r->m_poseNoticesHeld = false;
            }
        for (const Entry& e : m_loose) e.r->m_index = nullptr;
        for (auto& [key, cell] : m_cells)
            for (const Entry& e : cell) e.r->m_index = nullptr;
    }

    void Add(Renderable& r) {
        r.m_index = this;
        Touch(r);
    }
    // The renderer's bounds inputs changed: it is placed again at the next look-up. Until then its pose is
    // not read, so the pose walks need not tell it of more changes (it holds their notices).
    void Touch(Renderable& r) {
        if (r.m_pendingSlot != Renderable::kNotPending) return;
        r.m_pendingSlot = static_cast<uint32_t>(m_pending.size());
        r.m_poseNoticesHeld = !r.m_forwardsPose;  // one that forwards its pose hears every change
        m_pending.push_back(&r);
    }
    // A renderer waiting to be placed again that forwards its pose from now on hears every change again.
    static void HearPose(Renderable& r) { r.m_poseNoticesHeld = false; }
    void Forget(Renderable& r) {
        if (r.m_pendingSlot != Renderable::kNotPending) {
            m_pending[r.m_pendingSlot] = nullptr;
            r.m_pendingSlot = Renderable::kNotPending;
            r.m_poseNoticesHeld = false;
        }
        Unplace(r);
        // The last answer holds it: the next look-up passes over its entry there without reading it (its
        // memory goes), and keeps the others of that answer in their order.
        if (m_lastKnown && r.m_foundMark == m_mark) m_forgotten.push_back(&r);
        r.m_index = nullptr;
    }

    // The renderers whose bounds may overlap one of views, and every loose one, in the engine's order. The
    // list stays valid until the next look-up.
    const std::vector<Renderable*>& Find(const Rect* views, size_t viewCount) {
        PlacePending();
        // The same views over the same placing: the same answer.
        if (m_answerStands && m_lastViews.size() == viewCount && std::equal(views, views + viewCount, m_lastViews.begin()))
            return m_found;
        m_lastViews.assign(views, views + viewCount);
        // Each renderer found is marked with this look-up (a renderer over several cells is in each of them);
        // those not marked by the last one are new to the answer.
        if (++m_mark == 0) Remark();
        const uint32_t mark = m_mark;
        m_fresh.clear();
        size_t count = 0;
        auto take = [&](const std::vector<Entry>& cell) {
            const size_t n = cell.size();
            for (size_t i = 0; i < n; ++i) {
                if (i + kPrefetchAhead < n) Prefetch(&cell[i + kPrefetchAhead].r->m_foundMark);
                const Entry& e = cell[i];
                Renderable* r = e.r;
                if (r->m_foundMark == mark) continue;
                if (!m_lastKnown || r->m_foundMark != mark - 1) m_fresh.push_back(e);
                r->m_foundMark = mark;
                ++count;
            }
        };
        bool everyCell = false;
        for (size_t v = 0; v < viewCount && !everyCell; ++v) {
            int32_t c[4];
            everyCell = !CellsOf(views[v], c) || CellCount(c) > m_cells.size();  // then every cell in use
            if (!everyCell)
                for (int32_t y = c[1]; y <= c[3]; ++y)
                    for (int32_t x = c[0]; x <= c[2]; ++x)
                        if (auto it = m_cells.find(Key(x, y)); it != m_cells.end()) take(it->second);
        }
        if (everyCell)
            for (auto& [key, cell] : m_cells) take(cell);
        // In the engine's order: most frames find the renderers the last look-up found (those that moved stay
        // in view), so the last answer is kept, or thinned out with the new ones merged in; only those are sorted.
        const bool sameSet = m_lastKnown && m_forgotten.empty() && m_fresh.empty() && count == m_grid.size();
        if (!sameSet) {
            m_kept.clear();
            // The renderers forgotten since the last answer, by address: a renderer made since at the address
            // of one of them is new to this answer, so it came in among the fresh.
            std::sort(m_forgotten.begin(), m_forgotten.end());
            if (m_lastKnown)
                for (const Entry& e : m_grid)
                    if ((m_forgotten.empty() || !std::binary_search(m_forgotten.begin(), m_forgotten.end(), e.r)) &&
                        e.r->m_foundMark == mark)
                        m_kept.push_back(e);
            std::sort(m_fresh.begin(), m_fresh.end());
            m_grid.clear();
            std::merge(m_kept.begin(), m_kept.end(), m_fresh.begin(), m_fresh.end(), std::back_inserter(m_grid));
        }
        m_forgotten.clear();
        m_lastKnown = true;
        m_answerStands = true;
        if (sameSet && !m_looseChanged) return m_found;
        m_looseChanged = false;
        m_found.clear();
        m_found.reserve(m_grid.size() + m_loose.size());
        auto e = m_grid.begin();
        for (const Entry& l : m_loose) {
            for (; e != m_grid.end() && *e < l; ++e) m_found.push_back(e->r);
            m_found.push_back(l.r);
        }
        for (; e != m_grid.end(); ++e) m_found.push_back(e->r);
        return m_found;
    }

private:
    // A renderer, ordered by its place in the engine's order of components (fixed once it is registered,
    // before it is placed): one pointer an entry, as a renderer stands in each cell it covers.
    struct Entry {
        Renderable* r;
        explicit Entry(Renderable* of) : r(of) {}
        bool operator<(const Entry& o) const {
            return r->m_order != o.r->m_order ? r->m_order < o.r->m_order : r->m_serial < o.r->m_serial;
        }
        bool operator==(const Entry& o) const { return r == o.r; }
    };
    // Cells of this many world units: a few objects of the world's grid each.
    static constexpr float kCellSize = 4;
    // A renderer over more cells than this goes on the loose list (a renderer keeps its cells past the first
    // in four bits a side).
    static constexpr size_t kMostCells = 16;
    // Coordinates beyond this many cells are not indexed (the loose list takes such renderers).
    static constexpr float kFarthestCell = 1 << 28;

    static uint64_t Key(int32_t x, int32_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    static size_t CellCount(const int32_t c[4]) {
        return static_cast<size_t>(c[2] - c[0] + 1) * static_cast<size_t>(c[3] - c[1] + 1);
    }
    // The cells a rectangle covers (its edges included); false when it is not finite or reaches too far.
    static bool CellsOf(const Rect& b, int32_t out[4]) {
        const float xs[2] = {std::min(b.x, b.x + b.width), std::max(b.x, b.x + b.width)};
        const float ys[2] = {std::min(b.y, b.y + b.height), std::max(b.y, b.y + b.height)};
        const float at[4] = {xs[0] / kCellSize, ys[0] / kCellSize, xs[1] / kCellSize, ys[1] / kCellSize};
        for (int i = 0; i < 4; ++i) {
            // std::floor's cell, cut toward zero and stepped down below it: |floor(t)| < 2^28 exactly when
            // |t| < 2^28 (the floats next to 2^28 are whole), and there the cut and its float are exact.
            const float t = at[i];
            if (!(std::fabs(t) < kFarthestCell)) return false;
            const auto cut = static_cast<int32_t>(t);
            out[i] = static_cast<float>(cut) > t ? cut - 1 : cut;
        }
        return true;
    }

    // The look-up count went round: every mark is cleared, and the last answer is not read.
    void Remark() {
        for (auto& [key, cell] : m_cells)
            for (const Entry& e : cell) e.r->m_foundMark = 0;
        for (const Entry& e : m_loose) e.r->m_foundMark = 0;
        for (Renderable* r : m_pending)
            if (r) r->m_foundMark = 0;
        m_mark = 1;
        m_lastKnown = false;
    }

    void PlacePending() {
        if (m_pending.empty()) return;
        std::vector<Renderable*> waiting;  // not yet on an object known to the engine
        for (size_t i = 0; i < m_pending.size(); ++i) {
            if (i + kPrefetchAhead < m_pending.size()) RenderPass::Ask(m_pending[i + kPrefetchAhead]);
            if (i + kPrefetchAhead / 2 < m_pending.size())
                if (Renderable* next = m_pending[i + kPrefetchAhead / 2]) AskForObject(next->gameObjectPtr());
            Renderable* r = m_pending[i];
            if (!r) continue;
            r->m_pendingSlot = Renderable::kNotPending;
            r->m_poseNoticesHeld = false;
            if (!r->gameObjectPtr() || r->m_serial == 0) {
                waiting.push_back(r);
                continue;
            }
            Place(*r);
        }
        m_pending.clear();
        for (Renderable* r : waiting) Touch(*r);
    }

    // Most renderers placed again moved within the cells they stand in: that case is worked out here, in the
    // walk over the waiting renderers; the others are placed afresh out of line.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    void Place(Renderable& r) {
        if (!r.m_byBounds) return PlaceLoose(r);
        const Rect b = r.WorldBounds();
        if (b.width > 0 && r.m_place == kPlacedInGrid && StaysInItsCells(b, r)) {
            r.m_bounds = b;
            return;
        }
        int32_t c[4];
        const bool inCells = b.width > 0 && CellsOf(b, c);
        // The same cells were at most kMostCells when the renderer was put in them.
        if (inCells && r.m_place == kPlacedInGrid && c[0] == r.m_firstCell[0] && c[1] == r.m_firstCell[1] &&
            c[2] - c[0] == (r.m_cellSpan & 15) && c[3] - c[1] == (r.m_cellSpan >> 4)) {
            r.m_bounds = b;
            return;
        }
        PlaceAfresh(r, b, inCells && CellCount(c) <= kMostCells ? c : nullptr);
    }

    // Whether bounds b lie in the cells the renderer stands in, each edge's quotient by the cell size in the
    // cell CellsOf would give it (floor(t) is c exactly when c <= t < c + 1), without working the cells out:
    // made where the cells' numbers are exact as floats (below 2^24 each way); false leaves the answer to
    // CellsOf.
    static bool StaysInItsCells(const Rect& b, const Renderable& r) {
        constexpr int32_t kExact = 1 << 24;
        const int32_t x0 = r.m_firstCell[0], y0 = r.m_firstCell[1];
        const int32_t x1 = x0 + (r.m_cellSpan & 15), y1 = y0 + (r.m_cellSpan >> 4);
        if (x0 <= -kExact || y0 <= -kExact || x1 >= kExact || y1 >= kExact) return false;
        const float xs[2] = {std::min(b.x, b.x + b.width), std::max(b.x, b.x + b.width)};
        const float ys[2] = {std::min(b.y, b.y + b.height), std::max(b.y, b.y + b.height)};
        auto in = [](float t, int32_t cell) { return static_cast<float>(cell) <= t && t < static_cast<float>(cell + 1); };
        return in(xs[0] / kCellSize, x0) && in(ys[0] / kCellSize, y0) && in(xs[1] / kCellSize, x1) &&
               in(ys[1] / kCellSize, y1);
    }

    // cells: those of bounds b, or none when the renderer goes on the loose list.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void PlaceAfresh(Renderable& r, const Rect& b, const int32_t* cells) {
        if (!cells) return PlaceLoose(r);
        r.m_bounds = b;
        Unplace(r);
        r.m_firstCell[0] = cells[0];
        r.m_firstCell[1] = cells[1];
        r.m_cellSpan = static_cast<uint8_t>((cells[2] - cells[0]) | ((cells[3] - cells[1]) << 4));
        for (int32_t y = cells[1]; y <= cells[3]; ++y)
            for (int32_t x = cells[0]; x <= cells[2]; ++x) m_cells[Key(x, y)].emplace_back(&r);
        r.m_place = kPlacedInGrid;
    }

    void PlaceLoose(Renderable& r) {
        if (r.m_place == kPlacedLoose) return;
        Unplace(r);
        const Entry e(&r);
        m_loose.insert(std::upper_bound(m_loose.begin(), m_loose.end(), e), e);
        r.m_place = kPlacedLoose;
        m_looseChanged = true;
    }

    void Unplace(Renderable& r) {
        m_answerStands = false;
        if (r.m_place == kPlacedInGrid) {
            const int32_t c[4] = {r.m_firstCell[0], r.m_firstCell[1], r.m_firstCell[0] + (r.m_cellSpan & 15),
                                  r.m_firstCell[1] + (r.m_cellSpan >> 4)};
            for (int32_t y = c[1]; y <= c[3]; ++y)
                for (int32_t x = c[0]; x <= c[2]; ++x) {
                    auto it = m_cells.find(Key(x, y));
                    if (it == m_cells.end()) continue;
                    auto& cell = it->second;
                    auto at = std::find_if(cell.begin(), cell.end(), [&r](const Entry& e) { return e.r == &r; });
                    if (at != cell.end()) {
                        *at = cell.back();
                        cell.pop_back();
                    }
                }
        } else if (r.m_place == kPlacedLoose) {
            auto at = std::find_if(m_loose.begin(), m_loose.end(), [&r](const Entry& e) { return e.r == &r; });
            if (at != m_loose.end()) m_loose.erase(at);
            m_looseChanged = true;
        }
        r.m_place = kNotPlaced;
    }

    std::vector<Renderable*> m_pending;
    std::vector<Entry> m_loose;  // in the engine's order
    std::unordered_map<uint64_t, std::vector<Entry>> m_cells;  // emptied ones stay (soon filled again)
    std::vector<Entry> m_grid;          // the grid's renderers in the last answer, in the engine's order
    std::vector<Entry> m_fresh, m_kept;  // a look-up's new renderers, and those of the last answer still found
    uint32_t m_mark = 0;                 // the number of the last look-up (Renderable::m_foundMark)
    bool m_lastKnown = false;            // m_grid holds the last look-up's renderers
    std::vector<Renderable*> m_forgotten;  // those of them forgotten since (their entries not to be read)
    bool m_looseChanged = true;          // the loose list changed since the last answer
    std::vector<Renderable*> m_found;  // the last answer
    std::vector<Rect> m_lastViews;     // its question
    bool m_answerStands = false;       // nothing placed again since
};

// ---------------------------------------------------------------- visibility

// Remembers which renderers were visible, so that leaving every view can be told.
class RenderWorld {
public:
    static RenderWorld& Get() {
        auto& eng = Engine::Current();
        if (auto* w = eng.GetService<RenderWorld>()) return *w;
        auto w = std::make_shared<RenderWorld>();
        eng.SetService<RenderWorld>(w);
        return *w;
    }

    RenderIndex& index() { return m_index; }

    static void SetVisible(Renderable& r, bool visible) {
        if (r.m_visible == visible) return;
        r.m_visible = visible;
        if (auto* events = r.visibilityEventsIfAny())
            (visible ? events->becameVisible : events->becameInvisible).Raise();
        if (r.destroyed()) return;
        // The walk goes over a copy, which a callback may not change: in place for the few components most
        // objects have (a ground tile's or a map object's part goes in and out of view in every pass).
        constexpr size_t kInPlace = 4;
        const auto& list = r.gameObject().components();
        std::array<std::shared_ptr<Component>, kInPlace> few;
        std::vector<std::shared_ptr<Component>> many;
        std::shared_ptr<Component>* walk = few.data();
        const size_t n = list.size();
        if (n <= kInPlace) {
            std::copy(list.begin(), list.end(), few.begin());
        } else {
            many.assign(list.begin(), list.end());
            walk = many.data();
        }
        for (size_t i = 0; i < n; ++i) {
            const auto& c = walk[i];
            if (c->destroyed()) continue;
            try {
                if (visible)
                    c->OnBecameVisible();
                else
                    c->OnBecameInvisible();
            } catch (const std::exception& e) {
                LogError(std::string("visibility callback failed on '") + c->name() + "': " + e.what());
            }
        }
    }

    // A renderer switched off or destroyed leaves the list at once: its handle would keep its memory until the
    // next visibility pass.
    void Release(Renderable& r) {
        const uint32_t slot = r.m_visibleSlot;
        if (slot < m_visibleRaw.size() && m_visibleRaw[slot] == &r) {
            m_visible[slot].reset();
            m_visibleRaw[slot] = nullptr;
        }
    }

    size_t held() const {
        size_t n = 0;
        for (const Renderable* r : m_visibleRaw) n += r ? 1 : 0;
        return n;
    }

    void Update(Vec2Int screen) {
        auto& eng = Engine::Current();
        const auto pass = static_cast<uint32_t>(RenderPass::Current());
        // The lists of the pass are the kept ones of the last pass, emptied (a pass within a pass, from a
        // callback, finds none kept and makes its own).
        Scratch scratch(m_scratch);
        std::vector<Rect>& views = scratch.lists.views;
        std::vector<Camera*>& cams = scratch.lists.cams;
        std::vector<Ref<Renderable>>& now = scratch.lists.now;
        std::vector<Ref<Renderable>>& left = scratch.lists.left;
        std::vector<Ref<Renderable>>& arrived = scratch.lists.arrived;
        eng.ForEachActive<Camera>([&](Camera* c) {
            cams.push_back(c);
            views.push_back(c->ViewRect(screen));
        });
        // Renderers seen now are stamped with this pass and listed in the order of the walk (so that renderers
        // leaving together are told in that order): those that were visible bring their handle along, only
        // those that were not get a new one.
        now.reserve(m_visible.size() + 16);
        // The renderers of `now` by address: a renderer's slot is checked, and its slot set, without reading
        // its handle's shared count (a handle keeps its renderer's memory, so the address names it alone).
        m_nowRaw.clear();
        m_nowRaw.reserve(now.capacity());
        const std::vector<Renderable*>& found = m_index.Find(views.data(), views.size());
        for (size_t k = 0; k < found.size(); ++k) {
            RenderPass::AskAhead(found, k);
            Renderable* r = found[k];
            if (!r->isActiveAndEnabled()) continue;
            const Rect& b = RenderPass::Bounds(*r);
            if (b.width <= 0 && b.height <= 0) continue;
            for (size_t i = 0; i < cams.size(); ++i)
                if (cams[i]->Sees(r->gameObject()) && b.Overlaps(views[i])) {
                    r->m_seenInPass = pass;
                    if (!r->m_visible) {
                        arrived.emplace_back(r);
                        now.push_back(arrived.back());
                    } else if (r->m_visibleSlot < m_visibleRaw.size() && m_visibleRaw[r->m_visibleSlot] == r) {
                        now.push_back(std::move(m_visible[r->m_visibleSlot]));
                    } else {
                        break;
                    }
                    m_nowRaw.push_back(r);
                    break;
                }
        }
        // What is left of the old list (in its order) was visible and is not seen now.
        for (auto& old : m_visible) {
            Renderable* r = old.get();
            if (r && r->m_visible && r->m_seenInPass != pass) left.push_back(std::move(old));
        }
        for (size_t i = 0; i < m_nowRaw.size(); ++i) m_nowRaw[i]->m_visibleSlot = static_cast<uint32_t>(i);
        // The old list's handles go now (those still in it are of renderers no longer visible), its room kept.
        std::swap(m_visible, now);
        now.clear();
        std::swap(m_visibleRaw, m_nowRaw);
        for (auto& r : left)
            if (r) SetVisible(*r, false);
        for (auto& r : arrived)
            if (r) SetVisible(*r, true);
    }

private:
    struct Lists {
        std::vector<Rect> views;
        std::vector<Camera*> cams;
        std::vector<Ref<Renderable>> now, left, arrived;
    };
    // Takes the kept lists for a pass, and gives them back emptied (the handles let go) when it ends.
    struct Scratch {
        Lists& kept;
        Lists lists;
        explicit Scratch(Lists& k) : kept(k) { std::swap(lists, kept); }
        ~Scratch() {
            lists.views.clear();
            lists.cams.clear();
            lists.now.clear();
            lists.left.clear();
            lists.arrived.clear();
            std::swap(lists, kept);
        }
    };
    Lists m_scratch;
    std::vector<Ref<Renderable>> m_visible;
    std::vector<Renderable*> m_visibleRaw, m_nowRaw;  // the addresses of m_visible's renderers; the next list's
    RenderIndex m_index;
};

const InternedName& DefaultSortingLayer() {
    static const InternedName name("Default");
    return name;
}

Renderable::Renderable() {
    if (Engine::HasCurrent()) RenderWorld::Get().index().Add(*this);
}

namespace {

// Where the renderers that forward their pose tell it (Renderable::SetPoseHook).
void (*g_poseHook)(Renderable&) = nullptr;

// The material properties of the renderers that have any.
using PropertiesRecords = SideRecords<Renderable, MaterialProperties>;

}  // namespace

Renderable::~Renderable() {
    if (m_index) m_index->Forget(*this);
    if (m_hasVisibilityEvents) SideRecords<Renderable, VisibilityEvents>::Erase(this);
    if (m_hasProperties) PropertiesRecords::Erase(this);
    if (m_hasColor) SetColor(Color::White());  // lets go of the record (RendererColor.cpp)
}

void Renderable::SetPoseHook(void (*hook)(Renderable&)) { g_poseHook = hook; }

void Renderable::ForwardPose(bool on) {
    if (on == m_forwardsPose) return;
    m_forwardsPose = on;
    if (on) {
        RenderIndex::HearPose(*this);
        WatchPose(true);
    } else if (!m_byBounds) {
        WatchPose(false);  // one indexed by its bounds stops at the first change it hears off
    }
}

const MaterialProperties& Renderable::properties() const {
    static const MaterialProperties none;
    const MaterialProperties* own = m_hasProperties ? PropertiesRecords::Find(this) : nullptr;
    return own ? *own : none;
}

MaterialProperties& Renderable::editProperties() {
    m_hasProperties = true;
    return PropertiesRecords::Of(this);
}

void Renderable::SetProperties(const MaterialProperties& p) {
    if (p.empty()) {
        if (m_hasProperties) PropertiesRecords::Erase(this);
        m_hasProperties = false;
        return;
    }
    editProperties() = p;
}

Renderable::VisibilityEvents& Renderable::visibilityEvents() {
    m_hasVisibilityEvents = true;
    return SideRecords<Renderable, VisibilityEvents>::Of(this);
}

Renderable::VisibilityEvents* Renderable::visibilityEventsIfAny() const {
    return m_hasVisibilityEvents ? SideRecords<Renderable, VisibilityEvents>::Find(this) : nullptr;
}

void Renderable::IndexByBounds() {
    m_byBounds = true;
    WatchPose(true);
    BoundsInputChanged();
}

void Renderable::BoundsInputChanged() {
    if (m_index && m_byBounds) m_index->Touch(*this);
}

void Renderable::OnPoseChanged() {
    // Look-ups test activity on what they find, so a stale place of an inactive renderer is never read. One
    // that is off stops watching at the first change it hears (OnEnable watches again): the pose walks of a
    // figure then pass over the parts that are off (other poses, clothes not worn) without visiting them.
    // Stopping at once in OnDisable would cost every activation change a count up the parents.
    // One that forwards its pose goes on hearing it while off.
    if (isActiveAndEnabled())
        BoundsInputChanged();
    else if (!m_forwardsPose)
        WatchPose(false);
    if (m_forwardsPose && g_poseHook) g_poseHook(*this);
}

void Renderable::OnEnable() {
    if (!m_byBounds) return;
    // One that kept watching its pose while off heard no change of it (the first it hears off stops the
    // watch, and its other bounds inputs place it again as they change, on or off): its bounds and its place
    // in the index stand. One that forwards its pose hears every change without stopping, so it is placed again.
    if (watchingPose() && !m_forwardsPose) return;
    if (!watchingPose()) WatchPose(true);
    BoundsInputChanged();
}

void Renderable::OnDisable() {
    if (m_visible && Engine::HasCurrent())
        if (auto* world = Engine::Current().GetService<RenderWorld>()) world->Release(*this);
    RenderWorld::SetVisible(*this, false);
}

size_t VisibleListHandles() {
    if (!Engine::HasCurrent()) return 0;
    auto* world = Engine::Current().GetService<RenderWorld>();
    return world ? world->held() : 0;
}

void UpdateVisibility(Vec2Int screen) {
    SplitTimer timer(&FrameTimes::visibility);
    if (!Engine::Current().renderer()) RenderPass::Begin();
    RenderWorld::Get().Update(screen);
}

// ---------------------------------------------------------------- cameras

float Camera::PixelsPerUnit(Vec2Int screen) const {
    const float vh = viewport.height * static_cast<float>(screen.y);
    return orthographicSize > 0 ? vh / (2 * orthographicSize) : 1;
}

float Camera::aspect(Vec2Int screen) const {
    const float vh = viewport.height * screen.y;
    return vh > 0 ? viewport.width * screen.x / vh : 1;
}

Rect Camera::ScreenRect(Vec2Int screen) const {
    return Rect(viewport.x * screen.x, (1 - viewport.y - viewport.height) * screen.y, viewport.width * screen.x,
                viewport.height * screen.y);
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
    const Rect v = ScreenRect(screen);
    return {v.x + v.width / 2 + (world.x - c.x) * ppu, v.y + v.height / 2 - (world.y - c.y) * ppu};
}

Vec2 Camera::ScreenToWorld(Vec2 sp, Vec2Int screen) const {
    const float ppu = PixelsPerUnit(screen);
    Vec3 c = gameObject().position();
    const Rect v = ScreenRect(screen);
    return {c.x + (sp.x - v.x - v.width / 2) / ppu, c.y - (sp.y - v.y - v.height / 2) / ppu};
}

Vec2 Camera::WorldToViewport(Vec2 world, Vec2Int screen) const {
    const Rect view = ViewRect(screen);
    return {view.width > 0 ? (world.x - view.x) / view.width : 0, view.height > 0 ? (world.y - view.y) / view.height : 0};
}

namespace {

// A step's sorting layer, order and depth, then its tie, as two words that compare (the high first) as the step
// does among the members of one group: the layer first, then the order, then the depth, the greater first (-0
// and +0 alike), then the tie (the lower first).
struct StepKey {
    uint64_t high, low;
    bool operator<(const StepKey& o) const { return (high < o.high) | ((high == o.high) & (low < o.low)); }
};
StepKey StepKeyOf(int layer, int order, float z, uint32_t tie) {
    uint32_t bits = std::bit_cast<uint32_t>(z == 0 ? 0.f : z);
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;  // ascending with z
    const uint64_t high = (static_cast<uint64_t>(static_cast<uint32_t>(layer) ^ 0x80000000u) << 32) |
                          (static_cast<uint32_t>(order) ^ 0x80000000u);
    const uint64_t low = (static_cast<uint64_t>(~bits) << 32) | tie;
    return {high, low};
}

}  // namespace

// The draw order of a set of renderers (see the head of Graphics.h). Each step (sorting layer, order, depth,
// then the walk's order) places a renderer or a sorting group among the other members of the innermost
// group holding it (or among those in none); a group's members follow it in its place. The members of each
// group are sorted once, and each object remembers the group it sorts in for the build
// (GameObject::m_drawOrderBuild), so that the groups above a renderer are looked up once a build, not once
// for every renderer below them. A group's tie is the walk's place of the first renderer found in it.
class DrawOrderBuilder {
public:
    DrawOrderBuilder() : m_build(NextBuild()) {}

    // The object's walked fields, from its flags to the remembered look-up (at most three cache lines): an
    // address in each of those lines wherever the object lies.
    static void AskForObject(const GameObject* o) {
        Prefetch(&o->m_worldKnown);
        Prefetch(&o->m_drawOrderNode);
        Prefetch(&o->m_memo.found);
    }

    // Room for this many renderers (and some groups) at once.
    void Reserve(size_t renderers) { m_entries.reserve(renderers + renderers / 4 + 16); }

    // index: the renderer's place in the walk (ties go to the lower; a walk holds fewer than 2^32).
    void Add(Renderable* r, size_t index) {
        const uint32_t node = NodeOf(r->gameObjectPtr(), index);
        m_entries.push_back({StepKeyOf(LayerIndex(r->sortingLayer), r->sortingOrder, r->gameObject().position().z,
                                       static_cast<uint32_t>(index)),
                             reinterpret_cast<uintptr_t>(r), node});
    }

    std::vector<Renderable*> Sorted() {
        // The members of each group together (group 0: none), each group's then sorted on their own (the tie
        // in the key's last bits: no two members of a group share one).
        std::vector<uint32_t> begin(m_nodes + 2, 0);
        for (const Entry& e : m_entries) ++begin[e.parent + 1];
        for (size_t i = 1; i < begin.size(); ++i) begin[i] += begin[i - 1];
        {
            std::vector<Entry> grouped(m_entries.size());
            std::vector<uint32_t> at(begin.begin(), begin.end() - 1);
            for (const Entry& e : m_entries) grouped[at[e.parent]++] = e;
            m_entries.swap(grouped);
        }
        for (size_t g = 0; g + 1 < begin.size(); ++g)
            if (begin[g + 1] - begin[g] > 1)
                std::sort(m_entries.begin() + begin[g], m_entries.begin() + begin[g + 1],
                          [](const Entry& a, const Entry& b) { return a.key < b.key; });
        std::vector<Renderable*> out;
        out.reserve(m_entries.size() - m_nodes);
        struct Range {
            uint32_t at, end;
        };
        std::vector<Range> stack{{begin[0], begin[1]}};
        while (!stack.empty()) {
            Range& top = stack.back();
            if (top.at == top.end) {
                stack.pop_back();
                continue;
            }
            const uintptr_t what = m_entries[top.at++].what;
            if (!(what & 1)) {
                out.push_back(reinterpret_cast<Renderable*>(what));
            } else {
                const size_t node = what >> 1;
                stack.push_back({begin[node], begin[node + 1]});
            }
        }
        return out;
    }

private:
    // A renderer or a group placed among the members of group `parent` by its step (StepKeyOf). what: the
    // renderer's address (even, as every object's is), or the group's number shifted up with the lowest bit
    // set.
    struct Entry {
        StepKey key;
        uintptr_t what;
        uint32_t parent;
    };
    static_assert(alignof(Renderable) > 1, "a renderer's address leaves the lowest bit for the groups");
    // Build numbers are 32 bits (every scene object keeps the last one it was placed in); 0 is never a
    // build's, as new objects start with it.
    static uint32_t NextBuild() {
        static uint32_t builds = 0;
        if (++builds == 0) ++builds;
        return builds;
    }

    // The group that object o sorts in (0: none); groups met for the first time get their step, with the
    // tie of the renderer that found them. The groups above are placed first (the outermost made first), up
    // to the first object already placed in this build; most renderers' objects have a parent placed by an
    // earlier renderer of the same figure or map object, and are placed here without a call.
    uint32_t NodeOf(GameObject* o, size_t index) {
        if (!o) return 0;
        if (o->m_drawOrderBuild == m_build) return o->m_drawOrderNode;
        GameObject* up = o->parent();
        return Place(o, !up ? 0 : up->m_drawOrderBuild == m_build ? up->m_drawOrderNode : NodeAbove(up, index), index);
    }

    // NodeOf for an object not yet placed in this build, called (the walk up is seldom longer than one).
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    uint32_t NodeAbove(GameObject* o, size_t index) {
        GameObject* up = o->parent();
        return Place(o, !up ? 0 : up->m_drawOrderBuild == m_build ? up->m_drawOrderNode : NodeAbove(up, index), index);
    }

    // Object o, not yet placed in this build and sorting in group `node`: placed, with the group it makes if
    // it has one on (its number returned), or in node.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    uint32_t Place(GameObject* o, uint32_t node, size_t index) {
        const SortingGroup* g = o->GetComponentMemo<SortingGroup>();
        if (g && g->isActiveAndEnabled()) {
            const uint32_t made = ++m_nodes;
            m_entries.push_back({StepKeyOf(LayerIndex(g->sortingLayer), g->sortingOrder, o->position().z,
                                           static_cast<uint32_t>(index)),
                                 (static_cast<uintptr_t>(made) << 1) | 1, node});
            node = made;
        }
        o->m_drawOrderBuild = m_build;
        o->m_drawOrderNode = node;
        return node;
    }

    // The index of a sorting layer, remembered for the last name asked (one text per name): most renderers
    // in a row share their layer, and the layers do not change during a build.
    int LayerIndex(const InternedName& layer) {
        const std::string* text = &layer.str();
        if (text != m_lastLayer) {
            m_lastLayerIndex = SortingLayers::IndexOf(*text);
            m_lastLayer = text;
        }
        return m_lastLayerIndex;
    }

    const std::string* m_lastLayer = nullptr;
    int m_lastLayerIndex = 0;
    uint32_t m_build;
    uint32_t m_nodes = 0;
    std::vector<Entry> m_entries;
};

namespace {

void AskForObject(const GameObject* o) {
    if (o) DrawOrderBuilder::AskForObject(o);
}

// The renderers a camera sees on the layers of mask, in draw order.
std::vector<Renderable*> CollectSorted(const Camera& cam, Vec2Int screen, uint32_t mask) {
    SplitTimer timer(&FrameTimes::sort);
    const Rect view = cam.ViewRect(screen);
    // Keys only for what is seen.
    DrawOrderBuilder order;
    const auto& found = RenderWorld::Get().index().Find(&view, 1);
    order.Reserve(found.size());
    for (size_t index = 0; index < found.size(); ++index) {
        RenderPass::AskAhead(found, index);
        Renderable* r = found[index];
        if (!r->isActiveAndEnabled()) continue;
        if (!((mask >> (r->gameObject().layer() & 31)) & 1u)) continue;
        const Rect& b = RenderPass::Bounds(*r);
        if (b.width > 0 && !b.Overlaps(view)) continue;
        order.Add(r, index);
    }
    return order.Sorted();
}

}  // namespace

std::vector<Renderable*> SortedRenderersUnder(const GameObject& root) {
    DrawOrderBuilder order;
    size_t i = 0;
    for (Renderable* r : root.GetComponentsInChildren<Renderable>())
        if (r->enabled()) order.Add(r, i++);
    return order.Sorted();
}

namespace {

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The parts of rects outside hole.
std::vector<Rect> Subtract(const std::vector<Rect>& rects, const Rect& hole) {
    std::vector<Rect> out;
    for (const Rect& r : rects) {
        auto cut = Intersect(r, hole);
        if (!cut) {
            out.push_back(r);
            continue;
        }
        if (cut->y > r.y) out.emplace_back(r.x, r.y, r.width, cut->y - r.y);
        if (cut->yMax() < r.yMax()) out.emplace_back(r.x, cut->yMax(), r.width, r.yMax() - cut->yMax());
        if (cut->x > r.x) out.emplace_back(r.x, cut->y, cut->x - r.x, cut->height);
        if (cut->xMax() < r.xMax()) out.emplace_back(cut->xMax(), cut->y, r.xMax() - cut->xMax(), cut->height);
    }
    return out;
}

void DrawList(const Camera& cam, IRenderer& renderer, const std::vector<Renderable*>& list,
              const std::function<std::optional<Color>(const Renderable&)>& replacement) {
    const Vec2Int screen = renderer.outputSize();
    const Rect vp = cam.ScreenRect(screen);
    const bool fullScreen = vp.x <= 0 && vp.y <= 0 && vp.width >= screen.x && vp.height >= screen.y;
    // Camera::WorldToScreen with the camera's scale, position and screen rectangle worked out once a list
    // (the same arithmetic, so the same pixels).
    const float ppu = cam.PixelsPerUnit(screen);
    const Vec3 eye = cam.gameObject().position();
    const float midX = vp.x + vp.width / 2, midY = vp.y + vp.height / 2;
    auto w2s = [ppu, eye, midX, midY](Vec2 w) { return Vec2{midX + (w.x - eye.x) * ppu, midY - (w.y - eye.y) * ppu}; };
    // The masks this camera sees, in screen pixels.
    std::vector<Rect> masks;
    Engine::Current().ForEachActive<SpriteMask>([&](SpriteMask* m) {
        if (!cam.Sees(m->gameObject())) return;
        Rect b = m->WorldBounds();
        Vec2 a = w2s({b.x, b.yMax()}), c = w2s({b.xMax(), b.y});
        if (auto in = Intersect(Rect(a.x, a.y, c.x - a.x, c.y - a.y), vp)) masks.push_back(*in);
    });
    RenderContext ctx{renderer, w2s, cam.PixelsPerUnit(screen), std::nullopt};
    bool clipped = false;
    std::vector<Rect> clips;  // one list for every renderer: no allocation per renderer
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + kPrefetchAhead / 2 < list.size()) {
            // What drawing reads: the sprite and the world pose.
            const Renderable* next = list[i + kPrefetchAhead / 2];
            Prefetch(reinterpret_cast<const char*>(next) + sizeof(Renderable));
            Prefetch(reinterpret_cast<const char*>(next) + sizeof(Renderable) + 64);
            AskForObject(next->gameObjectPtr());
        }
        Renderable* r = list[i];
        ctx.silhouette.reset();
        if (replacement) {
            ctx.silhouette = replacement(*r);
            if (!ctx.silhouette) continue;
        }
        auto drawIn = [&](const Rect& clip, bool whole) {
            if (!whole || clipped) renderer.SetClip(whole ? std::nullopt : std::optional<Rect>(clip));
            clipped = !whole;
            try {
                r->Render(ctx);
            } catch (const std::exception& e) {
                LogError(std::string("render failed on '") + r->name() + "': " + e.what());
            }
        };
        // Most renderers ignore the masks: the viewport is their one clip.
        if (r->maskInteraction == SpriteMaskInteraction::None) {
            drawIn(vp, fullScreen);
            continue;
        }
        clips.clear();
        if (r->maskInteraction == SpriteMaskInteraction::VisibleInsideMask) {
            clips = masks;
        } else if (r->maskInteraction == SpriteMaskInteraction::VisibleOutsideMask) {
            clips.push_back(vp);
            for (const Rect& m : masks) clips = Subtract(clips, m);
        }
        for (const Rect& clip : clips) drawIn(clip, fullScreen && clip == vp);
    }
    if (clipped) renderer.SetClip(std::nullopt);
}

}  // namespace

void Camera::Render(IRenderer& renderer) {
    const Vec2Int screen = renderer.outputSize();
    if (targetTexture) {
        renderer.SetTarget(targetTexture);
        renderer.ClearTarget(targetClear);
    } else if (clearBackground) {
        renderer.FillRect(ScreenRect(screen), backgroundColor);
    }
    DrawList(*this, renderer, CollectSorted(*this, screen, cullingMask), replacement);
    try {
        m_postRender.Raise(renderer);
    } catch (const std::exception& e) {
        LogError(std::string("post-render hook failed: ") + e.what());
    }
    if (targetTexture) renderer.SetTarget(nullptr);
}

bool OutlinePass::Run(IRenderer& renderer) {
    Camera* cam = GetComponent<Camera>();
    if (!cam || !cam->isActiveAndEnabled() || layer < 0 || layer > 31) return false;
    const Vec2Int screen = renderer.outputSize();
    auto list = CollectSorted(*cam, screen, 1u << layer);
    if (list.empty()) return false;
    if (!m_target || !m_target->texture() || m_target->texture()->width != screen.x ||
        m_target->texture()->height != screen.y)
        m_target = renderer.CreateTarget();
    renderer.SetTarget(m_target);
    renderer.ClearTarget(Color::Clear());
    DrawList(*cam, renderer, list, [](const Renderable&) { return std::optional<Color>(Color::White()); });
    renderer.SetTarget(nullptr);
    // The silhouettes at offsets around the shape make the outline (only the part of the target that holds
    // them is copied); the renderers go on top again.
    const auto tex = m_target->texture();
    const int t = std::max(1, thickness);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Renderable* r : list) {
        const Rect b = r->WorldBounds();
        const Vec2 a = cam->WorldToScreen({b.x, b.yMax()}, screen), c = cam->WorldToScreen({b.xMax(), b.y}, screen);
        x0 = std::min(x0, a.x);
        y0 = std::min(y0, a.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    x0 = std::clamp(std::floor(x0) - 1, 0.f, static_cast<float>(tex->width));
    y0 = std::clamp(std::floor(y0) - 1, 0.f, static_cast<float>(tex->height));
    x1 = std::clamp(std::ceil(x1) + 1, 0.f, static_cast<float>(tex->width));
    y1 = std::clamp(std::ceil(y1) + 1, 0.f, static_cast<float>(tex->height));
    if (x1 > x0 && y1 > y0) {
        static const int dirs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (auto& d : dirs) {
            DrawQuad q;
            q.texture = tex.get();
            q.src = Rect(x0, y0, x1 - x0, y1 - y0);
            q.center = {x0 + d[0] * t, y0 + d[1] * t};
            q.pivot = {0, 0};
            q.size = {x1 - x0, y1 - y0};
            q.color = color;
            renderer.Draw(q);
        }
    }
    DrawList(*cam, renderer, list, nullptr);
    return true;
}

void RenderCameras(IRenderer& renderer) {
    RenderPass::Begin();
    auto& eng = Engine::Current();
    std::vector<Camera*> cams;
    eng.ForEachActive<Camera>([&](Camera* c) { cams.push_back(c); });
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cams) cam->Render(renderer);
    std::vector<OutlinePass*> passes;
    eng.ForEachActive<OutlinePass>([&](OutlinePass* p) { passes.push_back(p); });
    for (OutlinePass* p : passes) p->Run(renderer);
    UpdateVisibility(renderer.outputSize());
}

}  // namespace engine
