#pragma once
// The look of a tree of interface objects at one moment, kept to be put back: which objects and components the
// tree had, in which order, their active and enabled flags, poses and rectangles, texts, images, selectables,
// toggles, canvas groups and animators. Restore() destroys whatever was made under the tree since Record()
// (objects at once, components at the end of the frame), puts the kept objects back in their order and gives
// every property its recorded value; animators start again from their default state with no parameter set.
//
// Fingerprint() describes a tree in the same terms, with the listener counts of its buttons and toggles, as
// one text: two trees that look and answer alike have the same fingerprint.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Object.h"

namespace game {

class UiTreeLook {
public:
    UiTreeLook();
    ~UiTreeLook();
    UiTreeLook(UiTreeLook&&) noexcept;
    UiTreeLook& operator=(UiTreeLook&&) noexcept;

    void Record(engine::GameObject& root);
    bool recorded() const { return !m_objects.empty(); }
    void Restore();

    static std::string Fingerprint(const engine::GameObject& root);

private:
    struct ComponentLook;
    struct ObjectLook;
    void RemoveAdded(engine::GameObject& o) const;
    bool Kept(const engine::GameObject& o) const;
    bool Kept(const engine::Component& c) const;

    std::vector<ObjectLook> m_objects;
    // The objects and components recorded, by address (looked up only while the recorded ones live).
    std::unordered_set<const void*> m_kept;
};

}  // namespace game
