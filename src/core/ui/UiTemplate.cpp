#include "core/ui/UiTemplate.h"

#include <cmath>
#include <map>
#include <memory>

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

std::map<std::string, UiComponentBinder>& Binders() {
    static std::map<std::string, UiComponentBinder> binders;
    return binders;
}

struct BuildError {
    std::string what;
};

engine::Vec2 Vec(const json& j, const char* key, engine::Vec2 fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw BuildError{std::string("bad ") + key};
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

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

void ApplyRect(engine::GameObject& go, const json& j) {
    auto* rt = engine::ui::RectOf(&go);
    auto it = j.find("rect");
    if (it == j.end()) return;
    if (!it->is_object()) throw BuildError{"bad rect"};
    const json& r = *it;
    if (auto s = r.find("stretch"); s != r.end()) {
        if (!s->is_array() || s->size() != 4) throw BuildError{"bad stretch"};
        rt->Stretch((*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>(), (*s)[3].get<float>());
    }
    rt->anchorMin = Vec(r, "anchorMin", Vec(r, "anchor", rt->anchorMin));
    rt->anchorMax = Vec(r, "anchorMax", Vec(r, "anchor", rt->anchorMax));
    rt->pivot = Vec(r, "pivot", rt->pivot);
    rt->anchoredPosition = Vec(r, "pos", rt->anchoredPosition);
    rt->sizeDelta = Vec(r, "size", rt->sizeDelta);
    go.SetLocalRotation(Value<float>(r, "rot", 0));
}

// The text of a node: a user-interface term ("tr") through the localization front, else the literal "text".
std::string TextOf(const json& j) {
    if (auto tr = j.find("tr"); tr != j.end()) {
        if (!tr->is_string()) throw BuildError{"bad tr"};
        return Tr::ui(tr->get<std::string>());
    }
    return Value<std::string>(j, "text", "");
}

void ApplyGraphics(engine::GameObject& go, const json& j) {
    if (auto it = j.find("canvas"); it != j.end()) {
        auto* c = go.AddComponent<engine::ui::Canvas>();
        c->referenceResolution = Vec(*it, "reference", c->referenceResolution);
        c->matchWidthOrHeight = Value<float>(*it, "match", c->matchWidthOrHeight);
        c->sortingOrder = Value<int>(*it, "sortingOrder", c->sortingOrder);
    }
    if (auto it = j.find("canvasGroup"); it != j.end()) {
        auto* g = go.AddComponent<engine::ui::CanvasGroup>();
        g->alpha = Value<float>(*it, "alpha", 1);
        g->interactable = Value<bool>(*it, "interactable", true);
        g->blocksRaycasts = Value<bool>(*it, "blocksRaycasts", true);
    }
    if (auto it = j.find("grid"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad grid"};
        auto* g = go.AddComponent<engine::ui::GridLayoutGroup>();
        g->cellSize = Vec(*it, "cell", g->cellSize);
        g->spacing = Vec(*it, "spacing", g->spacing);
        using C = engine::ui::GridLayoutGroup::Constraint;
        if (it->contains("columns")) {
            g->constraint = C::FixedColumnCount;
            g->constraintCount = Value<int>(*it, "columns", 1);
        } else if (it->contains("rows")) {
            g->constraint = C::FixedRowCount;
            g->constraintCount = Value<int>(*it, "rows", 1);
        }
        if (auto f = it->find("fit"); f != it->end() && f->is_boolean() && f->get<bool>()) {
            auto* fit = go.AddComponent<engine::ui::ContentSizeFitter>();
            fit->horizontalFit = fit->verticalFit = engine::ui::ContentSizeFitter::Fit::PreferredSize;
        }
    }
    if (auto it = j.find("fit"); it != j.end()) {
        if (!it->is_string()) throw BuildError{"bad fit"};
        const auto how = it->get<std::string>();
        auto* fit = go.AddComponent<engine::ui::ContentSizeFitter>();
        using F = engine::ui::ContentSizeFitter::Fit;
        fit->horizontalFit = how == "width" || how == "both" ? F::PreferredSize : F::Unconstrained;
        fit->verticalFit = how == "height" || how == "both" ? F::PreferredSize : F::Unconstrained;
    }
    if (Value<bool>(j, "mask", false)) go.AddComponent<engine::ui::RectMask2D>();
    if (auto it = j.find("layout"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad layout"};
        const bool vertical = it->contains("vertical");
        engine::ui::LinearLayoutGroup* g = vertical ? static_cast<engine::ui::LinearLayoutGroup*>(
                                                          go.AddComponent<engine::ui::VerticalLayoutGroup>())
                                                    : go.AddComponent<engine::ui::HorizontalLayoutGroup>();
        g->spacing = Value<float>(*it, vertical ? "vertical" : "horizontal", 0);
        // Children keep their own sizes.
        g->childControlWidth = g->childControlHeight = false;
        g->childForceExpandWidth = g->childForceExpandHeight = false;
        g->childAlignment = vertical ? 1 : 3;
    }
    if (auto it = j.find("image"); it != j.end()) {
        auto* img = go.AddComponent<engine::ui::Image>();
        img->color = ColorOf(*it, "color", engine::Color::White());
        if (auto s = it->find("sprite"); s != it->end()) {
            if (!s->is_string()) throw BuildError{"bad sprite"};
            img->sprite = LoadUiSprite(s->get<std::string>());
            if (!img->sprite) throw BuildError{"missing sprite " + s->get<std::string>()};
        }
        img->preserveAspect = Value<bool>(*it, "preserveAspect", false);
        const std::string fill = Value<std::string>(*it, "fill", "");
        if (!fill.empty()) {
            img->type = engine::ui::Image::Type::Filled;
            img->fillMethod = fill == "vertical" ? engine::ui::Image::FillMethod::Vertical
                                                 : engine::ui::Image::FillMethod::Horizontal;
            img->fillAmount = Value<float>(*it, "fillAmount", 1);
        }
        img->raycastTarget = Value<bool>(*it, "raycast", true);
    }
    if (auto it = j.find("text"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad text"};
        auto* t = go.AddComponent<engine::ui::Text>();
        t->text = TextOf(*it);
        t->fontSize = Value<int>(*it, "size", 18);
        t->color = ColorOf(*it, "color", engine::Color::White());
        t->alignment = AnchorOf(Value<std::string>(*it, "align", "MiddleCenter"));
        t->lineSpacing = Value<float>(*it, "lineSpacing", 1);
        if (auto b = it->find("bestFit"); b != it->end()) {
            const auto range = Vec(*it, "bestFit", {10, 40});
            t->resizeTextForBestFit = true;
            t->resizeTextMinSize = int(range.x);
            t->resizeTextMaxSize = int(range.y);
        }
        t->raycastTarget = Value<bool>(*it, "raycast", false);
    }
}

// A panel that slides between a hidden and a shown place: the bool "play" slides it in, its clearing slides it
// out; the state "SlideOut" ends when the panel is out.
void ApplySlide(engine::GameObject& go, const json& j) {
    auto it = j.find("slide");
    if (it == j.end()) return;
    const engine::Vec2 hidden = Vec(*it, "hidden", {0, 0});
    const engine::Vec2 shown = Vec(*it, "shown", {0, 0});
    const float seconds = Value<float>(*it, "seconds", 0.25f);
    auto place = [](engine::Vec2 from, engine::Vec2 to) {
        return [from, to](engine::GameObject& o, float t) {
            const float e = t * t * (3 - 2 * t);
            engine::ui::RectOf(&o)->anchoredPosition = from + (to - from) * e;
        };
    };
    auto* a = go.AddComponent<engine::Animator>();
    a->AddState({"Hidden", 0, false, place(hidden, hidden)});
    a->AddState({"SlideIn", seconds, false, place(hidden, shown)});
    a->AddState({"Shown", 0, false, place(shown, shown)});
    a->AddState({"SlideOut", seconds, false, place(shown, hidden)});
    using C = engine::Animator::Condition;
    a->AddTransition({"Hidden", "SlideIn", {{"play", C::Kind::IfTrue}}});
    a->AddTransition({"SlideIn", "SlideOut", {{"play", C::Kind::IfFalse}}});
    a->AddTransition({"SlideIn", "Shown", {}, true});
    a->AddTransition({"Shown", "SlideOut", {{"play", C::Kind::IfFalse}}});
    a->AddTransition({"SlideOut", "Hidden", {}, true});
}

// A control that pulses while the bool "bump" holds (a step waiting for it to be pressed).
void ApplyBump(engine::GameObject& go, const json& j) {
    auto it = j.find("bump");
    if (it == j.end()) return;
    AddBumpAnimator(go, Value<float>(*it, "scale", 0.08f), Value<float>(*it, "seconds", 0.6f));
}

}  // namespace

engine::Animator* AddBumpAnimator(engine::GameObject& go, float amount, float seconds) {
    auto* a = go.GetComponent<engine::Animator>();
    if (!a) a = go.AddComponent<engine::Animator>();
    if (!a->HasState(kBumpIdleState)) {
        a->AddState({kBumpIdleState, 0, false, [](engine::GameObject& o, float) { o.SetLocalScale({1, 1, 1}); }});
        a->AddState({kBumpState, seconds, true, [amount](engine::GameObject& o, float t) {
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

void ApplyControls(engine::GameObject& go, const json& j) {
    auto* graphic = go.GetComponent<engine::ui::Graphic>();
    if (auto it = j.find("button"); it != j.end()) {
        auto* b = go.AddComponent<engine::ui::Button>();
        b->targetGraphic = engine::Ref<engine::ui::Graphic>(graphic);
        b->interactable = Value<bool>(*it, "interactable", true);
        if (auto p = it->find("pressedSprite"); p != it->end() && p->is_string()) {
            b->transition = engine::ui::Selectable::Transition::SpriteSwap;
            b->spriteState.pressed = LoadUiSprite(p->get<std::string>());
            // The disabled look is the pressed look.
            b->spriteState.disabled = b->spriteState.pressed;
        }
    }
    if (auto it = j.find("scroll"); it != j.end()) {
        if (!it->is_object()) throw BuildError{"bad scroll"};
        auto* sr = go.AddComponent<engine::ui::ScrollRect>();
        sr->horizontal = Value<bool>(*it, "horizontal", false);
        sr->vertical = Value<bool>(*it, "vertical", true);
        auto child = [&go, &it](const char* key) -> engine::ui::RectTransform* {
            const auto path = Value<std::string>(*it, key, "");
            if (path.empty()) return nullptr;
            auto* o = go.FindChild(path);
            if (!o) throw BuildError{std::string("scroll ") + key + " names no node"};
            return engine::ui::RectOf(o);
        };
        sr->content = engine::Ref<engine::ui::RectTransform>(child("content"));
        sr->viewport = engine::Ref<engine::ui::RectTransform>(child("viewport"));
    }
    if (auto it = j.find("toggle"); it != j.end()) {
        auto* t = go.AddComponent<engine::ui::Toggle>();
        t->targetGraphic = engine::Ref<engine::ui::Graphic>(graphic);
        if (auto check = it->find("checkmark"); check != it->end() && check->is_string())
            if (auto* c = go.FindChild(check->get<std::string>()))
                t->graphic = engine::Ref<engine::ui::Graphic>(c->GetComponent<engine::ui::Graphic>());
        t->SetIsOn(Value<bool>(*it, "isOn", false), false);
    }
}

// Builds the node and its subtree; components are bound once the whole tree exists (deepest first, so a
// component finds its children's components in place).
engine::GameObject* BuildNode(const json& j, engine::GameObject* parent,
                              std::vector<std::pair<engine::GameObject*, const json*>>& bindings) {
    if (!j.is_object()) throw BuildError{"a node is not a record"};
    auto* go = engine::GameObject::Create(Value<std::string>(j, "name", "Node"), parent);
    ApplyRect(*go, j);
    ApplyGraphics(*go, j);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) throw BuildError{"children is not a list"};
        for (const auto& c : *it) BuildNode(c, go, bindings);
    }
    ApplyControls(*go, j);
    ApplySlide(*go, j);
    ApplyBump(*go, j);
    if (j.contains("component")) bindings.emplace_back(go, &j);
    if (!Value<bool>(j, "active", true)) go->SetActive(false);
    return go;
}

struct RegisteredTemplate {
    std::string path;
    std::shared_ptr<json> record;
};

}  // namespace

std::optional<engine::Color> ParseHexColor(const std::string& text) {
    std::string c = text;
    if (!c.empty() && c[0] == '#') c = c.substr(1);
    if (c.size() == 3) c = std::string{c[0], c[0], c[1], c[1], c[2], c[2]};
    if (c.size() == 6) c += "ff";
    if (c.size() != 8) return std::nullopt;
    uint8_t v[4];
    for (int i = 0; i < 4; ++i) {
        const std::string byte = c.substr(size_t(i) * 2, 2);
        if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
        v[i] = static_cast<uint8_t>(std::stoi(byte, nullptr, 16));
    }
    return engine::Color::FromBytes(v[0], v[1], v[2], v[3]);
}

std::optional<engine::Sprite> LoadUiSprite(const std::string& path) {
    return engine::Engine::Current().resources().LoadSprite(path);
}

// ---- refs

engine::GameObject* UiRefs::Resolve(const json& path) const {
    if (!path.is_string()) return nullptr;
    const auto p = path.get<std::string>();
    if (p.empty() || p == ".") return &m_node;
    return m_node.FindChild(p);
}

engine::GameObject* UiRefs::Object(const std::string& key) const {
    auto it = m_refs.find(key);
    if (it == m_refs.end()) return nullptr;
    auto* o = Resolve(*it);
    if (!o) engine::LogError("UI template: " + m_node.name() + "." + key + " names no node");
    return o;
}

std::vector<engine::GameObject*> UiRefs::Objects(const std::string& key) const {
    std::vector<engine::GameObject*> out;
    auto it = m_refs.find(key);
    if (it == m_refs.end() || !it->is_array()) return out;
    for (const auto& p : *it) out.push_back(Resolve(p));
    return out;
}

std::optional<engine::Sprite> UiRefs::Sprite(const std::string& key) const {
    auto it = m_refs.find(key);
    if (it == m_refs.end() || !it->is_string()) return std::nullopt;
    return LoadUiSprite(it->get<std::string>());
}

std::vector<engine::Sprite> UiRefs::Sprites(const std::string& key) const {
    std::vector<engine::Sprite> out;
    for (const auto& path : Strings(key))
        if (auto s = LoadUiSprite(path)) out.push_back(*s);
    return out;
}

std::string UiRefs::String(const std::string& key, const std::string& fallback) const {
    auto it = m_refs.find(key);
    return it != m_refs.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::vector<std::string> UiRefs::Strings(const std::string& key) const {
    std::vector<std::string> out;
    auto it = m_refs.find(key);
    if (it == m_refs.end() || !it->is_array()) return out;
    for (const auto& s : *it)
        if (s.is_string()) out.push_back(s.get<std::string>());
    return out;
}

float UiRefs::Number(const std::string& key, float fallback) const {
    auto it = m_refs.find(key);
    return it != m_refs.end() && it->is_number() ? it->get<float>() : fallback;
}

std::vector<float> UiRefs::Numbers(const std::string& key) const {
    std::vector<float> out;
    auto it = m_refs.find(key);
    if (it == m_refs.end() || !it->is_array()) return out;
    for (const auto& n : *it)
        if (n.is_number()) out.push_back(n.get<float>());
    return out;
}

// ---- registration and building

void RegisterUiComponent(const std::string& type, UiComponentBinder binder) { Binders()[type] = std::move(binder); }

engine::GameObject* BuildUiTemplate(const json& record, engine::GameObject* parent) {
    std::vector<std::pair<engine::GameObject*, const json*>> bindings;
    // Built under an inactive holder, so that components wake once their fields are set.
    auto* holder = engine::GameObject::Create("Template", parent);
    holder->SetActive(false);
    try {
        engine::GameObject* root = nullptr;
        root = BuildNode(record, holder, bindings);
        // Children come before their parents in the list.
        for (auto it = bindings.begin(); it != bindings.end(); ++it) {
            const json& node = *it->second;
            const auto type = Value<std::string>(node, "component", "");
            auto binder = Binders().find(type);
            if (binder == Binders().end()) throw BuildError{"unknown component " + type};
            static const json kNoRefs = json::object();
            const json& refs = node.contains("refs") ? node["refs"] : kNoRefs;
            binder->second(*it->first, UiRefs(*it->first, refs));
        }
        const bool active = root->activeSelf();
        root->SetActive(false);
        root->SetParent(parent, false);
        engine::GameObject::DestroyImmediate(holder);
        root->SetActive(active);
        return root;
    } catch (const BuildError& e) {
        engine::LogError("UI template " + (record.is_object() ? record.value("name", std::string("?")) : "?") +
                         ": " + e.what);
    } catch (const std::exception& e) {
        engine::LogError(std::string("UI template: ") + e.what());
    }
    engine::GameObject::DestroyImmediate(holder);
    return nullptr;
}

bool RegisterUiTemplate(const std::string& resourcePath) {
    auto record = engine::Engine::Current().resources().LoadJson(resourcePath);
    if (!record || !record->is_object() || !(*record)["name"].is_string()) {
        engine::LogError("UI template " + resourcePath + " is missing or has no name");
        return false;
    }
    auto shared = std::make_shared<json>(std::move(*record));
    const std::string name = (*shared)["name"].get<std::string>();
    engine::Engine::Current().scenes().RegisterTemplate(
        name, [shared](engine::GameObject* parent) { return BuildUiTemplate(*shared, parent); });
    return true;
}

}  // namespace game
