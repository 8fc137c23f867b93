#pragma once
// Interface templates read from the resources: a JSON tree of nodes (rect, image, text, button, toggle, canvas
// group, canvas), each optionally carrying a named game component whose fields the node's "refs" give (paths of
// nodes below it, sprite paths, numbers, texts). The format is in data/README.md. A template is registered with
// the scene manager under its name. It is read into a typed tree of nodes the first time it is built, and every
// instantiation builds from that tree: the tree is made inactive, every component is added with its fields set,
// and then the root takes its authored activity, so components wake with their references in place.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Animator.h"
#include "engine/Graphics.h"
#include "engine/Object.h"

namespace game {

struct UiCompiledComponent;
struct UiCompiledField;

// The "refs" of one component node, resolved against that node. A template's refs are read once, when it is
// first built; the paths they name are found then in the template's own tree.
class UiRefs {
public:
    UiRefs(engine::GameObject& node, const UiCompiledComponent& component,
           const std::vector<engine::GameObject*>& built)
        : m_node(node), m_component(component), m_built(built) {}
    engine::GameObject& node() const { return m_node; }

    // The node at a path below the component's node ("" or "." is the node itself); none when missing.
    engine::GameObject* Object(std::string_view key) const;
    std::vector<engine::GameObject*> Objects(std::string_view key) const;
    template <typename T>
    T* Get(std::string_view key) const {
        auto* o = Object(key);
        return o ? o->GetComponent<T>() : nullptr;
    }
    template <typename T>
    std::vector<T*> GetAll(std::string_view key) const {
        std::vector<T*> out;
        for (auto* o : Objects(key)) out.push_back(o ? o->GetComponent<T>() : nullptr);
        return out;
    }
    template <typename T>
    engine::Ref<T> RefOf(std::string_view key) const {
        return engine::Ref<T>(Get<T>(key));
    }
    std::optional<engine::Sprite> Sprite(std::string_view key) const;
    std::vector<engine::Sprite> Sprites(std::string_view key) const;
    std::string String(std::string_view key, const std::string& fallback = "") const;
    std::vector<std::string> Strings(std::string_view key) const;
    float Number(std::string_view key, float fallback = 0) const;
    std::vector<float> Numbers(std::string_view key) const;

private:
    const UiCompiledField* Field(std::string_view key) const;
    engine::GameObject& m_node;
    const UiCompiledComponent& m_component;
    const std::vector<engine::GameObject*>& m_built;
};

using UiComponentBinder = std::function<void(engine::GameObject& node, const UiRefs& refs)>;

// Names a game component that templates may carry (a later registration of the name replaces the earlier).
void RegisterUiComponent(const std::string& type, UiComponentBinder binder);

// Registers the template read from this resource (a JSON record) under its "name"; it is read into its tree
// on its first instantiation, and a fault found then is logged once. False (and a log line) when the resource
// is missing or has no name.
bool RegisterUiTemplate(const std::string& resourcePath);

// Reads a template record and builds it under a parent now; none (and a log line) when it is malformed.
engine::GameObject* BuildUiTemplate(const nlohmann::json& record, engine::GameObject* parent);

// "#rgb", "#rrggbb" or "#rrggbbaa"; nothing for anything else.
std::optional<engine::Color> ParseHexColor(const std::string& text);

// The pulse of a control whose step waits for it: the bool parameter "bump" moves the animator from its idle
// state (plain size) to a looping scale pulse of the given share and period, and its clearing back. Gives the
// node's animator, made with these states when it has none yet.
inline constexpr const char* kBumpParameter = "bump";
inline constexpr const char* kBumpState = "bump";
inline constexpr const char* kBumpIdleState = "stay";
engine::Animator* AddBumpAnimator(engine::GameObject& go, float amount = 0.08f, float seconds = 0.6f);

// A sprite of the resources for interface use (cached by the resources).
std::optional<engine::Sprite> LoadUiSprite(const std::string& path);

}  // namespace game
