/*
 * Turns JSON records that describe trees of UI nodes into live game objects in two steps. Compile
 * parses a record into a flat node list and a component list, resolves paths to node indices and
 * refuses malformed values. Instantiate creates the objects under an inactive holder, runs the
 * registered binder of each component and moves the finished root under the parent. Binders read
 * their fields through UiRefs, which maps node indices to the objects just built. A registered
 * template is compiled at its first build and reused, while BuildUiTemplate compiles on each call.
 */
#include "core/ui/UiTemplate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "core/CultureManager.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace game {

namespace {

using nlohmann::json;

// A function-local static exists from its first use, so registrations may run during static
// initialization. Compiled components keep pointers to the slots: std::map leaves them in place
// when other names are added, but erasing an entry would leave those pointers dangling.
std::map<std::string, UiComponentBinder>& Binders() {
    static std::map<std::string, UiComponentBinder> binders;
    return binders;
}

// Thrown for a fault in a record or its resources. It does not derive from std::exception, so
// Compile and Instantiate catch it separately; both turn it into a log line and a null result.
struct BuildError {
    std::string what;
};

// A sprite of the resources looked up by its path once and then kept, as long as the resources would give the
// same (their root, renderer and cache unchanged and the texture still theirs). Only a found sprite is kept.
class KeptSprite {
public:
    std::optional<engine::Sprite> Get(const std::string& path) const;

private:
    // What the kept sprite is valid for: the resources it came from and their generation at that
    // time. The fields are mutable because compiled templates are shared as const and fill them
    // while building.
    mutable const engine::Resources* m_from = nullptr;
    mutable uint64_t m_generation = 0;
    // Weak, so that a template does not keep a texture in memory after its owners have let it go.
    mutable std::weak_ptr<engine::Texture> m_texture;
    mutable engine::Sprite m_sprite;  // without its texture: the resources own it
};

// Only a missing key gives the fallback. A present key must hold a list of exactly two numbers, so
// [10] throws instead of being quietly replaced.
engine::Vec2 Vec(const json& j, const char* key, engine::Vec2 fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw BuildError{std::string("bad ") + key};
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Falls back only when the key is missing; a value of the wrong type throws. find() yields end()
// on a value that is no object, so "button": true compiles to a button with its defaults. Reading
// a fraction as int cuts it: 18.7 becomes 18.
template <typename T>
T Value(const json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw BuildError{std::string("bad ") + key};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw BuildError{std::string("bad ") + key};
    } else {
        if (!it->is_number()) throw BuildError{std::string("bad ") + key};
    }
    return it->get<T>();
}

// Colours are accepted as strings in the forms of ParseHexColor; a number, a list or an unreadable
// string throws.
engine::Color ColorOf(const json& j, const char* key, engine::Color fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    auto c = it->is_string() ? ParseHexColor(it->get<std::string>()) : std::nullopt;
    if (!c) throw BuildError{std::string("bad ") + key};
    return *c;
}

engine::ui::TextAnchor AnchorOf(const std::string& name) {
    using A = engine::ui::TextAnchor;
    static const std::map<std::string, A> names = {
        {"UpperLeft", A::UpperLeft},   {"UpperCenter", A::UpperCenter},   {"UpperRight", A::UpperRight},
        {"MiddleLeft", A::MiddleLeft}, {"MiddleCenter", A::MiddleCenter}, {"MiddleRight", A::MiddleRight},
        {"LowerLeft", A::LowerLeft},   {"LowerCenter", A::LowerCenter},   {"LowerRight", A::LowerRight}};
    auto it = names.find(name);
    if (it == names.end()) throw BuildError{"unknown alignment " + name};
    return it->second;
}

}  // namespace

// ---- the compiled form

// One value of a component's field, or one entry of a list field.
struct UiCompiledValue {
    // Other stands for a boolean, null, list or record. The getters for a single string, number or
    // sprite treat such a value as absent.
    enum class Kind : uint8_t { Other, String, Number };
    Kind kind = Kind::Other;
    std::string text;
    float number = 0;
    // A text names a node when it is a path found below the component's node in the template's tree.
    int node = -1;
    KeptSprite sprite;  // a text asked for as a sprite
};

struct UiCompiledField {
    std::string key;
    UiCompiledValue value;
    bool isList = false;
    std::vector<UiCompiledValue> items;
    mutable bool reported = false;  // "names no node" is logged once per template
};

struct UiCompiledComponent {
    std::string type;
    const UiComponentBinder* binder = nullptr;  // the registry's slot: a later registration replaces its binder
    int node = 0;
    std::vector<UiCompiledField> fields;  // by key
};

namespace {

// A sprite path of a node with its own cache. Nothing is loaded while compiling, so a missing
// sprite shows up only when the node is built.
struct SpriteRef {
    engine::InternedName name;
    KeptSprite kept;
    std::optional<engine::Sprite> Get() const { return kept.Get(name.str()); }
};

// An unset optional means the record did not give the key, and BuildRect then leaves that property
// of the RectTransform as it is. Rotation has no such state and is set whenever there is a rect.
struct RectSpec {
    std::optional<std::array<float, 4>> stretch;
    std::optional<engine::Vec2> anchorMin, anchorMax, pivot, pos, size;
    float rot = 0;
};

struct CanvasSpec {
    std::optional<engine::Vec2> reference;
    std::optional<float> match;
    std::optional<int> sortingOrder;
};

struct CanvasGroupSpec {
    float alpha = 1;
    bool interactable = true, blocksRaycasts = true;
};

struct GridSpec {
    std::optional<engine::Vec2> cell, spacing;
    std::optional<engine::ui::GridLayoutGroup::Constraint> constraint;
    int count = 1;
    bool fit = false;
};

struct FitSpec {
    bool width = false, height = false;
};

struct LayoutSpec {
    bool vertical = false;
    float spacing = 0;
};

struct ImageSpec {
    engine::Color color = engine::Color::White();
    std::optional<SpriteRef> sprite;
    bool preserveAspect = false;
    std::optional<engine::ui::Image::FillMethod> fill;
    float fillAmount = 1;
    bool raycast = true;
};

struct TextSpec {
    bool translated = false;  // text is a user-interface term, translated when built
    std::string text;
    int size = 18;
    engine::Color color = engine::Color::White();
    engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    std::optional<engine::Vec2> bestFit;
    bool raycast = false;
};

struct ButtonSpec {
    bool interactable = true;
    std::optional<SpriteRef> pressedSprite;
};

struct ScrollSpec {
    bool horizontal = false, vertical = true;
    // Indices into the node list, -1 when the record names no node.
    int content = -1, viewport = -1;
};

struct ToggleSpec {
    int checkmark = -1;
    bool isOn = false;
};

struct SlideSpec {
    engine::Vec2 hidden, shown;
    float seconds = 0.25f;
};

struct BumpSpec {
    float scale = 0.08f, seconds = 0.6f;
};

// A node of the tree; the nodes are kept in preorder, so a node's children follow it and its subtree is the
// next `span` nodes.
struct CompiledNode {
    std::string name;
    // Counts the node itself, so the next sibling of node i is at i + span. For a root with
    // children A and B, where A has one child, the spans in order are 4, 2, 1, 1, and A at 1 leads
    // to B at 1 + 2 = 3.
    int span = 1;
    bool active = true;
    std::optional<RectSpec> rect;
    std::optional<CanvasSpec> canvas;
    std::optional<CanvasGroupSpec> canvasGroup;
    std::optional<GridSpec> grid;
    std::optional<FitSpec> fit;
    bool mask = false;
    std::optional<LayoutSpec> layout;
    std::optional<ImageSpec> image;
    std::optional<TextSpec> text;
    std::optional<ButtonSpec> button;
    std::optional<ScrollSpec> scroll;
    std::optional<ToggleSpec> toggle;
    std::optional<SlideSpec> slide;
    std::optional<BumpSpec> bump;
};

}  // namespace

// Read-only after Compile except for the mutable log marks and sprite caches. Builds change those
// without a lock, so builds of one template must not run at the same time on several threads.
struct UiCompiledTemplate {
    std::string name;
    std::vector<CompiledNode> nodes;
    // Children before their parents: the order in which components are bound.
    std::vector<UiCompiledComponent> components;
    mutable std::set<std::string> reported;  // faults met while building, logged once each
};

namespace {

// The node a path names below `from` in the tree, as GameObject::FindChild finds it (the first child of each
// name); -1 when none.
int FindInTree(const std::vector<CompiledNode>& nodes, int from, std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view head = slash == std::string_view::npos ? path : path.substr(0, slash);
    // Needs the final spans of `from` and its descendants, so it cannot be used on a node whose
    // children are still being compiled.
    const int end = from + nodes[size_t(from)].span;
    // Stepping by span skips the subtrees, so only direct children are compared. For "Panel/Icon"
    // the search goes on below the first "Panel"; if that one has no "Icon" the result is -1, even
    // when a second "Panel" has one.
    for (int c = from + 1; c < end; c += nodes[size_t(c)].span)
        if (nodes[size_t(c)].name == head)
            return slash == std::string_view::npos ? c : FindInTree(nodes, c, path.substr(slash + 1));
    return -1;
}

// Keeps "not given" apart from a given value, which a fallback would hide. A key that is present
// but malformed still throws through Vec.
std::optional<engine::Vec2> OptVec(const json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return std::nullopt;
    return Vec(j, key, {});
}

RectSpec CompileRect(const json& r) {
    if (!r.is_object()) throw BuildError{"bad rect"};
    RectSpec spec;
    if (auto s = r.find("stretch"); s != r.end()) {
        if (!s->is_array() || s->size() != 4) throw BuildError{"bad stretch"};
        // The entries are not checked here: get<float>() throws the library's own type error on a
        // non-number, which Compile catches as a std::exception.
        spec.stretch = std::array<float, 4>{(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>(),
                                            (*s)[3].get<float>()};
    }
    // "anchor" is shorthand for both corners, and the specific keys win. With anchor [0, 1] and
    // anchorMax [1, 1] the minimum is (0, 1) and the maximum (1, 1).
    const auto anchor = OptVec(r, "anchor");
    spec.anchorMin = OptVec(r, "anchorMin");
    if (!spec.anchorMin) spec.anchorMin = anchor;
    spec.anchorMax = OptVec(r, "anchorMax");
    if (!spec.anchorMax) spec.anchorMax = anchor;
    spec.pivot = OptVec(r, "pivot");
    spec.pos = OptVec(r, "pos");
    spec.size = OptVec(r, "size");
    spec.rot = Value<float>(r, "rot", 0);
    return spec;
}

// Reads the parts that refer to no other node, so it can run before the children are compiled.
// Parts that may name nodes below are left to CompileControls.
void CompileGraphics(CompiledNode& n, const json& j) {
    if (auto it = j.find("canvas"); it != j.end()) {
        CanvasSpec c;
        c.reference = OptVec(*it, "reference");
        if (it->is_object() && it->contains("match")) c.match = Value<float>(*it, "match", 0);
        if (it->is_object() && it->contains("sortingOrder")) c.sortingOrder = Value<int>(*it, "sortingOrder", 0);
        n.canvas = c;
    }
    if (auto it = j.find("canvasGroup"); it != j.end()) {
        CanvasGroupSpec g;
        g.alpha = Value<float>(*it, "alpha", 1);
        g.interactable = Value<bool>(*it, "interactable", true);
        g.blocksRaycasts = Value<bool>(*it, "blocksRaycasts", true);
        n.canvasGroup = g;
    }
    if (auto it = j.find("grid"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad grid"};
        GridSpec g;
        g.cell = OptVec(*it, "cell");
        g.spacing = OptVec(*it, "spacing");
        using C = engine::ui::GridLayoutGroup::Constraint;
        // When a record gives both, "columns" wins and "rows" is ignored. With neither, the
        // constraint stays unset and count is not used.
        if (it->contains("columns")) {
            g.constraint = C::FixedColumnCount;
            g.count = Value<int>(*it, "columns", 1);
        } else if (it->contains("rows")) {
            g.constraint = C::FixedRowCount;
            g.count = Value<int>(*it, "rows", 1);
        }
        // This "fit" is a flag inside the grid record that asks for a fitter on both axes,
        // separate from the node's own "fit" string. A value that is not a boolean counts as
        // false.
        auto f = it->find("fit");
        g.fit = f != it->end() && f->is_boolean() && f->get<bool>();
        n.grid = g;
    }
    if (auto it = j.find("fit"); it != j.end()) {
        if (!it->is_string()) throw BuildError{"bad fit"};
        const auto how = it->get<std::string>();
        // Any word other than "width", "height" or "both" leaves both flags false; the node then
        // still gets a fitter, unconstrained on both axes.
        n.fit = FitSpec{how == "width" || how == "both", how == "height" || how == "both"};
    }
    n.mask = Value<bool>(j, "mask", false);
    if (auto it = j.find("layout"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad layout"};
        LayoutSpec l;
        // The key chooses the direction and its value is the spacing: {"vertical": 8} stacks the
        // children 8 apart, {"horizontal": 4} puts them in a row 4 apart. Vertical wins if both
        // are present, and an empty record is a row with spacing 0.
        l.vertical = it->contains("vertical");
        l.spacing = Value<float>(*it, l.vertical ? "vertical" : "horizontal", 0);
        n.layout = l;
    }
    if (auto it = j.find("image"); it != j.end()) {
        ImageSpec img;
        img.color = ColorOf(*it, "color", engine::Color::White());
        if (auto s = it->find("sprite"); s != it->end()) {
            if (!s->is_string()) throw BuildError{"bad sprite"};
            img.sprite = SpriteRef{engine::InternedName(s->get<std::string>()), {}};
        }
        img.preserveAspect = Value<bool>(*it, "preserveAspect", false);
        const std::string fill = Value<std::string>(*it, "fill", "");
        if (!fill.empty()) {
            // Any other non-empty word means horizontal. fillAmount is read only when a fill is
            // asked for.
            img.fill = fill == "vertical" ? engine::ui::Image::FillMethod::Vertical
                                          : engine::ui::Image::FillMethod::Horizontal;
            img.fillAmount = Value<float>(*it, "fillAmount", 1);
        }
        img.raycast = Value<bool>(*it, "raycast", true);
        n.image = img;
    }
    if (auto it = j.find("text"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad text"};
        TextSpec t;
        // "tr" takes precedence over "text". The term itself is stored and translated in
        // BuildGraphics, so a template compiled once does not freeze the translation.
        if (auto tr = it->find("tr"); tr != it->end()) {
            if (!tr->is_string()) throw BuildError{"bad tr"};
            t.translated = true;
            t.text = tr->get<std::string>();
        } else {
            t.text = Value<std::string>(*it, "text", "");
        }
        t.size = Value<int>(*it, "size", 18);
        t.color = ColorOf(*it, "color", engine::Color::White());
        t.align = AnchorOf(Value<std::string>(*it, "align", "MiddleCenter"));
        t.lineSpacing = Value<float>(*it, "lineSpacing", 1);
        if (it->contains("bestFit")) t.bestFit = Vec(*it, "bestFit", {10, 40});
        t.raycast = Value<bool>(*it, "raycast", false);
        n.text = t;
    }
}

void CompileControls(std::vector<CompiledNode>& nodes, int at, const json& j) {
    // The reference stays valid because this function adds no nodes. The subtree must already be
    // complete, since the paths below are searched in it.
    CompiledNode& n = nodes[size_t(at)];
    if (auto it = j.find("button"); it != j.end()) {
        ButtonSpec b;
        b.interactable = Value<bool>(*it, "interactable", true);
        // A pressedSprite that is not a string is ignored, unlike the image's sprite, which is
        // refused.
        if (auto p = it->find("pressedSprite"); p != it->end() && p->is_string())
            b.pressedSprite = SpriteRef{engine::InternedName(p->get<std::string>()), {}};
        n.button = b;
    }
    if (auto it = j.find("scroll"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad scroll"};
        ScrollSpec sr;
        sr.horizontal = Value<bool>(*it, "horizontal", false);
        sr.vertical = Value<bool>(*it, "vertical", true);
        // A missing or empty path gives -1, but a path that matches nothing throws and so fails
        // the whole template.
        auto child = [&](const char* key) {
            const auto path = Value<std::string>(*it, key, "");
            if (path.empty()) return -1;
            const int found = FindInTree(nodes, at, path);
            if (found < 0) throw BuildError{std::string("scroll ") + key + " names no node"};
            return found;
        };
        sr.content = child("content");
        sr.viewport = child("viewport");
        n.scroll = sr;
    }
    if (auto it = j.find("toggle"); it != j.end()) {
        ToggleSpec t;
        // More lenient than the scroll paths: a checkmark path that matches nothing leaves -1, and
        // the toggle is built without a graphic.
        if (auto check = it->find("checkmark"); check != it->end() && check->is_string())
            t.checkmark = FindInTree(nodes, at, check->get<std::string>());
        t.isOn = Value<bool>(*it, "isOn", false);
        n.toggle = t;
    }
    if (auto it = j.find("slide"); it != j.end())
        n.slide = SlideSpec{Vec(*it, "hidden", {0, 0}), Vec(*it, "shown", {0, 0}), Value<float>(*it, "seconds", 0.25f)};
    if (auto it = j.find("bump"); it != j.end())
        n.bump = BumpSpec{Value<float>(*it, "scale", 0.08f), Value<float>(*it, "seconds", 0.6f)};
}

UiCompiledValue CompileValue(const json& v, const std::vector<CompiledNode>& nodes, int at) {
    UiCompiledValue out;
    if (v.is_string()) {
        out.kind = UiCompiledValue::Kind::String;
        out.text = v.get<std::string>();
        // An empty text or "." means the component's own node. A failed search is no error here,
        // because the text may be a plain string, a sprite path or a node that exists only later;
        // the getter called by the binder decides its meaning.
        out.node = out.text.empty() || out.text == "." ? at : FindInTree(nodes, at, out.text);
    } else if (v.is_number()) {
        out.kind = UiCompiledValue::Kind::Number;
        out.number = v.get<float>();
    }
    return out;
}

UiCompiledComponent CompileComponent(const json& j, const std::vector<CompiledNode>& nodes, int at) {
    UiCompiledComponent c;
    c.node = at;
    c.type = Value<std::string>(j, "component", "");
    // The slot stays in the registry; a binder registered under the name later fills or replaces it.
    c.binder = &Binders()[c.type];
    if (auto refs = j.find("refs"); refs != j.end() && refs->is_object()) {
        for (auto it = refs->begin(); it != refs->end(); ++it) {
            UiCompiledField f;
            f.key = it.key();
            f.value = CompileValue(it.value(), nodes, at);
            // For a list, value keeps the kind Other and the entries are compiled one by one, so
            // the single-value getters do not see them.
            if (it.value().is_array()) {
                f.isList = true;
                for (const auto& item : it.value()) f.items.push_back(CompileValue(item, nodes, at));
            }
            c.fields.push_back(std::move(f));
        }
    }
    // The record's keys come in order already; keep the list sorted whatever the reader gave.
    std::sort(c.fields.begin(), c.fields.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return c;
}

// Appends the node before its children and its component after them. One recursion thus gives
// nodes in preorder and components with children first, the two orders that the searches and the
// binding rely on.
void CompileNode(const json& j, UiCompiledTemplate& t) {
    if (!j.is_object()) throw BuildError{"a node is not a record"};
    // An index, not a reference, because compiling the children grows t.nodes and may move its
    // elements. back() is this node only until the first child is added.
    const int at = int(t.nodes.size());
    t.nodes.emplace_back();
    t.nodes.back().name = Value<std::string>(j, "name", "Node");
    if (auto it = j.find("rect"); it != j.end()) t.nodes.back().rect = CompileRect(*it);
    CompileGraphics(t.nodes.back(), j);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) throw BuildError{"children is not a list"};
        for (const auto& c : *it) CompileNode(c, t);
    }
    // The span is known once all descendants are in the list. It must be set before the next two
    // calls, which search this subtree through FindInTree.
    t.nodes[size_t(at)].span = int(t.nodes.size()) - at;
    CompileControls(t.nodes, at, j);
    if (j.contains("component")) t.components.push_back(CompileComponent(j, t.nodes, at));
    t.nodes[size_t(at)].active = Value<bool>(j, "active", true);
}

// ---- building from the compiled form

void BuildRect(engine::GameObject& go, const CompiledNode& n) {
    auto* rt = engine::ui::RectOf(&go);
    if (!n.rect) return;
    const RectSpec& r = *n.rect;
    // Stretch goes first, so that anchors, pivot, position or size given beside it override what
    // it set.
    if (r.stretch) rt->Stretch((*r.stretch)[0], (*r.stretch)[1], (*r.stretch)[2], (*r.stretch)[3]);
    if (r.anchorMin) rt->anchorMin = *r.anchorMin;
    if (r.anchorMax) rt->anchorMax = *r.anchorMax;
    if (r.pivot) rt->pivot = *r.pivot;
    if (r.pos) rt->anchoredPosition = *r.pos;
    if (r.size) rt->sizeDelta = *r.size;
    go.SetLocalRotation(r.rot);
}

void BuildGraphics(engine::GameObject& go, const CompiledNode& n) {
    if (n.canvas) {
        auto* c = go.AddComponent<engine::ui::Canvas>();
        if (n.canvas->reference) c->referenceResolution = *n.canvas->reference;
        if (n.canvas->match) c->matchWidthOrHeight = *n.canvas->match;
        if (n.canvas->sortingOrder) c->sortingOrder = *n.canvas->sortingOrder;
    }
    if (n.canvasGroup) {
        auto* g = go.AddComponent<engine::ui::CanvasGroup>();
        g->alpha = n.canvasGroup->alpha;
        g->interactable = n.canvasGroup->interactable;
        g->blocksRaycasts = n.canvasGroup->blocksRaycasts;
    }
    if (n.grid) {
        auto* g = go.AddComponent<engine::ui::GridLayoutGroup>();
        if (n.grid->cell) g->cellSize = *n.grid->cell;
        if (n.grid->spacing) g->spacing = *n.grid->spacing;
        // Without "columns" or "rows" the component's own constraint and count stay untouched.
        if (n.grid->constraint) {
            g->constraint = *n.grid->constraint;
            g->constraintCount = n.grid->count;
        }
        if (n.grid->fit) {
            auto* fit = go.AddComponent<engine::ui::ContentSizeFitter>();
            fit->horizontalFit = fit->verticalFit = engine::ui::ContentSizeFitter::Fit::PreferredSize;
        }
    }
    if (n.fit) {
        auto* fit = go.AddComponent<engine::ui::ContentSizeFitter>();
        using F = engine::ui::ContentSizeFitter::Fit;
        fit->horizontalFit = n.fit->width ? F::PreferredSize : F::Unconstrained;
        fit->verticalFit = n.fit->height ? F::PreferredSize : F::Unconstrained;
    }
    if (n.mask) go.AddComponent<engine::ui::RectMask2D>();
    if (n.layout) {
        const bool vertical = n.layout->vertical;
        engine::ui::LinearLayoutGroup* g = vertical ? static_cast<engine::ui::LinearLayoutGroup*>(
                                                          go.AddComponent<engine::ui::VerticalLayoutGroup>())
                                                    : go.AddComponent<engine::ui::HorizontalLayoutGroup>();
        g->spacing = n.layout->spacing;
        // Children keep their own sizes.
        g->childControlWidth = g->childControlHeight = false;
        g->childForceExpandWidth = g->childForceExpandHeight = false;
        g->childAlignment = vertical ? 1 : 3;
    }
    if (n.image) {
        const ImageSpec& spec = *n.image;
        auto* img = go.AddComponent<engine::ui::Image>();
        img->color = spec.color;
        if (spec.sprite) {
            // A missing image sprite throws, which abandons the whole build instead of leaving a
            // blank image.
            img->sprite = spec.sprite->Get();
            if (!img->sprite) throw BuildError{"missing sprite " + spec.sprite->name.str()};
        }
        img->preserveAspect = spec.preserveAspect;
        if (spec.fill) {
            img->type = engine::ui::Image::Type::Filled;
            img->fillMethod = *spec.fill;
            img->fillAmount = spec.fillAmount;
        }
        img->raycastTarget = spec.raycast;
    }
    if (n.text) {
        const TextSpec& spec = *n.text;
        auto* t = go.AddComponent<engine::ui::Text>();
        // The text of a node: a user-interface term through the localization front, else the literal text.
        t->text = spec.translated ? Tr::ui(spec.text) : spec.text;
        t->fontSize = spec.size;
        t->color = spec.color;
        t->alignment = spec.align;
        t->lineSpacing = spec.lineSpacing;
        if (spec.bestFit) {
            t->resizeTextForBestFit = true;
            // bestFit holds the smallest and the largest font size, in that order, with fractions
            // cut off.
            t->resizeTextMinSize = int(spec.bestFit->x);
            t->resizeTextMaxSize = int(spec.bestFit->y);
        }
        t->raycastTarget = spec.raycast;
    }
}

// A panel that slides between a hidden and a shown place: the bool "play" slides it in, its clearing slides it
// out; the state "SlideOut" ends when the panel is out.
void BuildSlide(engine::GameObject& go, const SlideSpec& spec) {
    // Makes the motion of a state for t from 0 to 1, eased at both ends. At t = 0.25, e = 0.0625 *
    // 2.5 = 0.15625, so a slide from x = 0 to 200 stands at 31.25. With equal ends, as for Hidden
    // and Shown, the place is constant.
    auto place = [](engine::Vec2 from, engine::Vec2 to) {
        return [from, to](engine::GameObject& o, float t) {
            const float e = t * t * (3 - 2 * t);
            engine::ui::RectOf(&o)->anchoredPosition = from + (to - from) * e;
        };
    };
    const engine::Vec2 hidden = spec.hidden, shown = spec.shown;
    auto* a = go.AddComponent<engine::Animator>();
    a->AddState({"Hidden", 0, false, place(hidden, hidden)});
    a->AddState({"SlideIn", spec.seconds, false, place(hidden, shown)});
    a->AddState({"Shown", 0, false, place(shown, shown)});
    a->AddState({"SlideOut", spec.seconds, false, place(shown, hidden)});
    using C = engine::Animator::Condition;
    a->AddTransition({"Hidden", "SlideIn", {{"play", C::Kind::IfTrue}}});
    a->AddTransition({"SlideIn", "SlideOut", {{"play", C::Kind::IfFalse}}});
    a->AddTransition({"SlideIn", "Shown", {}, true});
    a->AddTransition({"Shown", "SlideOut", {{"play", C::Kind::IfFalse}}});
    // There is no transition from SlideOut back to SlideIn, so when "play" is set again during the
    // way out, the panel first reaches Hidden and slides in from there.
    a->AddTransition({"SlideOut", "Hidden", {}, true});
}

}  // namespace

// Uses the object's Animator if it has one, so the pulse can share it with a slide. Once the idle
// state exists nothing is added, so a second call with another amount or duration keeps the first
// ones.
engine::Animator* AddBumpAnimator(engine::GameObject& go, float amount, float seconds) {
    auto* a = go.GetComponent<engine::Animator>();
    if (!a) a = go.AddComponent<engine::Animator>();
    if (!a->HasState(kBumpIdleState)) {
        // Idle writes the scale back to 1, since the pulse may be left at any point of its swing.
        a->AddState({kBumpIdleState, 0, false, [](engine::GameObject& o, float) { o.SetLocalScale({1, 1, 1}); }});
        a->AddState({kBumpState, seconds, true, [amount](engine::GameObject& o, float t) {
                         // With amount 0.08 the scale is 1.08 at t = 0.25 and 0.92 at t = 0.75. It
                         // is 1 at both t = 0 and t = 1, so repeated swings join without a jump.
                         const float k = 1 + amount * std::sin(t * 2 * engine::kPi);
                         o.SetLocalScale({k, k, 1});
                     }});
        using C = engine::Animator::Condition;
        a->AddTransition({"", kBumpState, {{kBumpParameter, C::Kind::IfTrue}}});
        a->AddTransition({kBumpState, kBumpIdleState, {{kBumpParameter, C::Kind::IfFalse}}});
    }
    return a;
}

namespace {

void BuildControls(engine::GameObject& go, const CompiledNode& n, const std::vector<engine::GameObject*>& built) {
    // The node's own graphic, which BuildGraphics has to add first; null when the node has none.
    auto* graphic = go.GetComponent<engine::ui::Graphic>();
    if (n.button) {
        auto* b = go.AddComponent<engine::ui::Button>();
        b->targetGraphic = engine::Ref<engine::ui::Graphic>(graphic);
        b->interactable = n.button->interactable;
        if (n.button->pressedSprite) {
            b->transition = engine::ui::Selectable::Transition::SpriteSwap;
            // A pressed sprite that cannot be loaded does not stop the build, unlike a missing
            // image sprite; the state sprites then stay empty.
            b->spriteState.pressed = n.button->pressedSprite->Get();
            // The disabled look is the pressed look.
            b->spriteState.disabled = b->spriteState.pressed;
        }
    }
    if (n.scroll) {
        auto* sr = go.AddComponent<engine::ui::ScrollRect>();
        sr->horizontal = n.scroll->horizontal;
        sr->vertical = n.scroll->vertical;
        // Turns a node index into a reference to its rectangle, empty for -1. The index points
        // below this node, and BuildNode has filled those entries of built by now.
        auto rect = [&built](int at) {
            return engine::Ref<engine::ui::RectTransform>(at < 0 ? nullptr : engine::ui::RectOf(built[size_t(at)]));
        };
        sr->content = rect(n.scroll->content);
        sr->viewport = rect(n.scroll->viewport);
    }
    if (n.toggle) {
        auto* t = go.AddComponent<engine::ui::Toggle>();
        t->targetGraphic = engine::Ref<engine::ui::Graphic>(graphic);
        if (n.toggle->checkmark >= 0)
            t->graphic = engine::Ref<engine::ui::Graphic>(
                built[size_t(n.toggle->checkmark)]->GetComponent<engine::ui::Graphic>());
        t->SetIsOn(n.toggle->isOn, false);
    }
    // The slide must come before the bump: BuildSlide adds an Animator unconditionally and
    // AddBumpAnimator then reuses it. In the other order a node with both would get two.
    if (n.slide) BuildSlide(go, *n.slide);
    // A control that pulses while the bool "bump" holds (a step waiting for it to be pressed).
    if (n.bump) AddBumpAnimator(go, n.bump->scale, n.bump->seconds);
}

// Builds the node at `at` and its subtree; components are bound once the whole tree exists.
void BuildNode(const UiCompiledTemplate& t, int at, engine::GameObject* parent,
               std::vector<engine::GameObject*>& built) {
    const CompiledNode& n = t.nodes[size_t(at)];
    auto* go = engine::GameObject::Create(n.name, parent);
    // Entered under the node's index, which is how scroll parts, checkmarks, component nodes and
    // UiRefs find the object later.
    built[size_t(at)] = go;
    BuildRect(*go, n);
    BuildGraphics(*go, n);
    for (int c = at + 1; c < at + n.span; c += t.nodes[size_t(c)].span) BuildNode(t, c, go, built);
    // Runs after the children exist, because a scroll or toggle may refer to them.
    BuildControls(*go, n, built);
    if (!n.active) go->SetActive(false);
}

// insert() reports whether the line is new, so a template that fails in the same way on each build
// writes one line to the log. The marks live as long as the compiled template.
void LogOnce(const UiCompiledTemplate& t, const std::string& line) {
    if (t.reported.insert(line).second) engine::LogError(line);
}

// Gives "?" for a record of any other shape instead of throwing, because it is also called inside
// Compile's catch handler.
std::string NameOf(const json& record) {
    return record.is_object() && record.contains("name") && record["name"].is_string()
               ? record["name"].get<std::string>()
               : "?";
}

// The compiled form of a record; none (and a log line) when it is malformed.
std::shared_ptr<const UiCompiledTemplate> Compile(const json& record) {
    try {
        auto t = std::make_shared<UiCompiledTemplate>();
        t->name = NameOf(record);
        CompileNode(record, *t);
        return t;
    } catch (const BuildError& e) {
        engine::LogError("UI template " + NameOf(record) + ": " + e.what);
    } catch (const std::exception& e) {
        engine::LogError(std::string("UI template: ") + e.what());
    }
    return nullptr;
}

engine::GameObject* Instantiate(const UiCompiledTemplate& t, engine::GameObject* parent) {
    // Checked before any object is created, so there is nothing to undo. A slot is empty when no
    // binder was registered under its name; because this is tested at each build, a binder
    // registered after compiling is still found.
    for (const auto& c : t.components)
        if (!*c.binder) {
            LogOnce(t, "UI template " + t.name + ": unknown component " + c.type);
            return nullptr;
        }
    std::vector<engine::GameObject*> built(t.nodes.size(), nullptr);
    // Built under an inactive holder, so that components wake once their fields are set.
    auto* holder = engine::GameObject::Create("Template", parent);
    holder->SetActive(false);
    try {
        BuildNode(t, 0, holder, built);
        // Children come before their parents in the list.
        for (const auto& c : t.components) {
            engine::GameObject& node = *built[size_t(c.node)];
            (*c.binder)(node, UiRefs(node, c, built));
        }
        engine::GameObject* root = built[0];
        // The active flag set by BuildNode is remembered and the root switched off for the move.
        // Otherwise an active root would wake on leaving the inactive holder, before the holder is
        // gone.
        const bool active = root->activeSelf();
        root->SetActive(false);
        root->SetParent(parent, false);
        // Comes after the root has moved out, since destroying the holder takes whatever is still
        // below it along.
        engine::GameObject::DestroyImmediate(holder);
        root->SetActive(active);
        return root;
    } catch (const BuildError& e) {
        LogOnce(t, "UI template " + t.name + ": " + e.what);
    } catch (const std::exception& e) {
        engine::LogError(std::string("UI template: ") + e.what());
    }
    // On failure the unfinished tree still hangs below the holder and goes with it, so the parent
    // gets no half-built children.
    engine::GameObject::DestroyImmediate(holder);
    return nullptr;
}

// A registered template: its record until its first instantiation, then its compiled form.
struct RegisteredTemplate {
    std::shared_ptr<const json> record;
    std::shared_ptr<const UiCompiledTemplate> compiled;
    // Remembers a failed compile, so the fault is logged once and later builds return null. It
    // also keeps Build from reading the record again after it has been released.
    bool failed = false;

    engine::GameObject* Build(engine::GameObject* parent) {
        if (!compiled && !failed) {
            compiled = Compile(*record);
            failed = !compiled;
            // The JSON is needed for one compile at most, so its memory is given back whether that
            // worked or not.
            record.reset();
        }
        return compiled ? Instantiate(*compiled, parent) : nullptr;
    }
};

}  // namespace

// Reads RGB, RRGGBB or RRGGBBAA with an optional leading '#'. "#f80" grows to "ff8800", then to
// "ff8800ff", giving the bytes 255, 136, 0, 255. Other lengths, including four digits, give no
// colour.
std::optional<engine::Color> ParseHexColor(const std::string& text) {
    std::string c = text;
    if (!c.empty() && c[0] == '#') c = c.substr(1);
    if (c.size() == 3) c = std::string{c[0], c[0], c[1], c[1], c[2], c[2]};
    if (c.size() == 6) c += "ff";
    if (c.size() != 8) return std::nullopt;
    uint8_t v[4];
    for (int i = 0; i < 4; ++i) {
        const std::string byte = c.substr(size_t(i) * 2, 2);
        // Checked first because std::stoi is too tolerant: it would read "1g" as 1 and accept a
        // sign or leading space.
        if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
        v[i] = static_cast<uint8_t>(std::stoi(byte, nullptr, 16));
    }
    return engine::Color::FromBytes(v[0], v[1], v[2], v[3]);
}

// Asks the resources on each call, without the cache that KeptSprite adds for template fields.
std::optional<engine::Sprite> LoadUiSprite(const std::string& path) {
    return engine::Engine::Current().resources().LoadSprite(path);
}

namespace {

// The path is not compared with the one used before, so one KeptSprite must be asked for the same
// path throughout. Its owners ensure this by storing it beside the text it belongs to.
std::optional<engine::Sprite> KeptSprite::Get(const std::string& path) const {
    auto& res = engine::Engine::Current().resources();
    // All three must hold for reuse: the same resources object, the same generation and a texture
    // that is still alive. The copy handed out gets the texture back, because m_sprite is kept
    // without it.
    if (m_from == &res && m_generation == res.generation())
        if (auto texture = m_texture.lock()) {
            engine::Sprite s = m_sprite;
            s.texture = std::move(texture);
            return s;
        }
    auto s = res.LoadSprite(path);
    if (s) {
        m_from = &res;
        m_generation = res.generation();
        m_texture = s->texture;
        m_sprite = *s;
        // Dropping this reference leaves m_texture as a mere observer; kept here, the texture
        // would live as long as the template.
        m_sprite.texture.reset();
    }
    return s;
}

}  // namespace

// ---- refs

const UiCompiledField* UiRefs::Field(std::string_view key) const {
    const auto& fields = m_component.fields;
    // A binary search that relies on the sorting done in CompileComponent. It gives the first key
    // not less than the one asked for, so equality is tested after it: "icon" among "back" and
    // "image" lands on "image" and counts as absent.
    auto it = std::lower_bound(fields.begin(), fields.end(), key,
                               [](const UiCompiledField& f, std::string_view k) { return f.key < k; });
    return it != fields.end() && it->key == key ? &*it : nullptr;
}

namespace {

// The node a value names: the node found in the template's tree, else (a node a component made below its
// own) the path looked up now.
engine::GameObject* NodeOf(const UiCompiledValue& v, engine::GameObject& from,
                           const std::vector<engine::GameObject*>& built) {
    if (v.kind != UiCompiledValue::Kind::String) return nullptr;
    if (v.node >= 0) return built[size_t(v.node)];
    // The path was not in the record's tree. Components are bound children first, so a node
    // created by a component further down may exist by now.
    return from.FindChild(v.text);
}

}  // namespace

// A missing key gives null silently, so optional references cost no log line. A key that is
// present but leads to no node also gives null and is logged once, through a mark on the compiled
// field.
engine::GameObject* UiRefs::Object(std::string_view key) const {
    const auto* f = Field(key);
    if (!f) return nullptr;
    auto* o = NodeOf(f->value, m_node, m_built);
    if (!o && !f->reported) {
        f->reported = true;
        engine::LogError("UI template: " + m_node.name() + "." + std::string(key) + " names no node");
    }
    return o;
}

std::vector<engine::GameObject*> UiRefs::Objects(std::string_view key) const {
    std::vector<engine::GameObject*> out;
    const auto* f = Field(key);
    if (!f || !f->isList) return out;
    out.reserve(f->items.size());
    // An entry that names no node stays in the result as null, so positions match the record's
    // list; callers must check each pointer.
    for (const auto& v : f->items) out.push_back(NodeOf(v, m_node, m_built));
    return out;
}

std::optional<engine::Sprite> UiRefs::Sprite(std::string_view key) const {
    const auto* f = Field(key);
    if (!f || f->value.kind != UiCompiledValue::Kind::String) return std::nullopt;
    // The cache sits in the compiled field, so later builds of the same template share the sprite
    // found here.
    return f->value.sprite.Get(f->value.text);
}

std::vector<engine::Sprite> UiRefs::Sprites(std::string_view key) const {
    std::vector<engine::Sprite> out;
    const auto* f = Field(key);
    if (!f || !f->isList) return out;
    // Entries that are not strings or whose sprite is not found are left out, so the result may be
    // shorter than the list and its indices may shift.
    for (const auto& v : f->items)
        if (v.kind == UiCompiledValue::Kind::String)
            if (auto s = v.sprite.Get(v.text)) out.push_back(*s);
    return out;
}

std::string UiRefs::String(std::string_view key, const std::string& fallback) const {
    const auto* f = Field(key);
    // Nothing is converted: a field holding the number 5 gives the fallback here, just as the text
    // "5" does in Number.
    return f && f->value.kind == UiCompiledValue::Kind::String ? f->value.text : fallback;
}

std::vector<std::string> UiRefs::Strings(std::string_view key) const {
    std::vector<std::string> out;
    const auto* f = Field(key);
    if (!f || !f->isList) return out;
    for (const auto& v : f->items)
        if (v.kind == UiCompiledValue::Kind::String) out.push_back(v.text);
    return out;
}

float UiRefs::Number(std::string_view key, float fallback) const {
    const auto* f = Field(key);
    return f && f->value.kind == UiCompiledValue::Kind::Number ? f->value.number : fallback;
}

std::vector<float> UiRefs::Numbers(std::string_view key) const {
    std::vector<float> out;
    const auto* f = Field(key);
    if (!f || !f->isList) return out;
    // Entries of another kind are skipped, so the result can be shorter than the list.
    for (const auto& v : f->items)
        if (v.kind == UiCompiledValue::Kind::Number) out.push_back(v.number);
    return out;
}

// ---- registration and building

void RegisterUiComponent(const std::string& type, UiComponentBinder binder) { Binders()[type] = std::move(binder); }

// The compiled form lasts for this one call, so sprites and log marks are not carried over. For
// repeated builds a registered template avoids the parsing.
engine::GameObject* BuildUiTemplate(const json& record, engine::GameObject* parent) {
    auto compiled = Compile(record);
    return compiled ? Instantiate(*compiled, parent) : nullptr;
}

bool RegisterUiTemplate(const std::string& resourcePath) {
    auto record = engine::Engine::Current().resources().LoadJson(resourcePath);
    // The object test must come first, since [] with a key throws on other kinds of value. On an
    // object without "name" it inserts a null, which then fails the string test.
    if (!record || !record->is_object() || !(*record)["name"].is_string()) {
        engine::LogError("UI template " + resourcePath + " is missing or has no name");
        return false;
    }
    auto entry = std::make_shared<RegisteredTemplate>();
    entry->record = std::make_shared<const json>(std::move(*record));
    const std::string name = (*entry->record)["name"].get<std::string>();
    // The function shares ownership of the entry, so its copies use the same compiled form.
    // Compiling waits for the first build: true from here means that the record was read and has a
    // name, not that its nodes are well formed.
    engine::Engine::Current().scenes().RegisterTemplate(
        name, [entry](engine::GameObject* parent) { return entry->Build(parent); });
    return true;
}

}  // namespace game
