#pragma once
// The template of one object kind, read from its JSON record (the format is in data/README.md): the definition,
// the root's animation settings, the container slots, the expansion type and the tree of sprite parts.
// Instantiate builds a live instance: a root with ObjectController, SortingOrderController and the kind's other
// components, and the child "Parts" under which the part tree hangs (its visual root, which carries the
// visual scale, the mirroring and the sorting group). Where no part is drawn behind players, the visual scale is
// one and the object is not a person, the part tree hangs on the root itself, which is then the visual root:
// the same drawing, one scene object fewer. A prototype (a used or variant state) is a copy of the template
// with an overriding id, its own name and adjusted part activity.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/InternedName.h"
#include "engine/Math.h"
#include "world/AnimSoundController.h"
#include "world/ContainerController.h"
#include "world/ObjectEnums.h"
#include "world/ObjectPartController.h"
#include "world/ObjectRawData.h"
#include "world/PoolTemplate.h"
#include "world/SpriteAnimData.h"

namespace game {

struct PartDesc : PartFields {
    // The part's number within its object (the use-state marks name parts by it) and its authored sprite
    // number: the template's alone, no instance reads them.
    int originalIndex = -1;
    int spriteId = 0;
    std::string name;
    // The name its scene objects carry ("Part" for a part with none), interned as the template is read.
    engine::InternedName node;
    // Drawing: a node without a sprite is a plain node (no part) unless isPart says otherwise.
    std::string sprite;
    engine::Vec2 pivot{0.5f, 0.5f};
    float ppu = 128;
    engine::Color color = engine::Color::White();
    int order = 0;
    // Placement.
    engine::Vec2 pos{};
    float rot = 0;  // degrees
    engine::Vec2 scale{1, 1};
    bool active = true;
    bool isPart = false;
    bool collider = true;
    // A part's collider is made when a query first needs it (ObjectPartController::collider), in the place
    // it would have had; false makes it with the part.
    bool colliderLate = true;
    std::shared_ptr<const std::vector<SpriteAnimData>> anims;  // shared by the instances' animators; null: none
    // Looks switched by the piece's surroundings or wear (node names within this node's subtree).
    struct SideSwitch {
        std::string small, extended;
        bool north = false, south = false, east = false, west = false;
    };
    struct CornerSwitch {
        std::string small, extendedSide, extendedPole, corner, extended;
        bool north_east = false, north_west = false, south_east = false, south_west = false;
    };
    struct ClothingSwitch {
        std::string worn, defaultLook;
    };
    std::optional<SideSwitch> switchSide;
    std::optional<CornerSwitch> switchCorner;
    std::optional<ClothingSwitch> switchClothing;
    bool premium = false;
    // "body" or "head": the node moves with the person's age (its first child is that part).
    std::string ageOffset;
    // A sound repeated while the object shows one animation type (an audio source and its controller).
    std::optional<AnimSoundSettings> animSound;
    std::vector<PartDesc> children;
    // A person's part, with what hangs below it, made only when the person's age first falls within
    // [madeFrom, madeTo): until then it would stand inactive and never act on what it is told. Worked out when
    // the template is read, for the parts whose late making nothing can tell apart. A range from below 0 (a
    // baby's part) is made with the instance unless its first age lies outside it.
    bool madeWithAge = false;
    float madeFrom = 0, madeTo = 0;
    // A person's sensitive part (NudityController::SensitiveName, a plain sprite part below a body part): made
    // only while its person shows such parts, or when a look over every part needs it; hidden, it waits.
    bool sensitive = false;
};

class ObjectController;

class ObjectTemplate : public PoolTemplate {
public:
    std::shared_ptr<const ObjectRawData> data;
    std::shared_ptr<const std::vector<RootAnimData>> rootAnims;  // shared with the instances; null: none
    engine::Vec2 visualScale{1, 1};
    std::vector<SlotDesc> slots;
    EExpansionType expansion = EExpansionType::None;
    std::vector<PartDesc> parts;
    int overridenId = -1;  // a prototype's dummy id
    bool keepVisualNode = false;  // always build the "Parts" node (the layout that every object can take)
    // Part descriptions made with the age (madeWithAge) or while shown (sensitive): the most an instance has
    // waiting (never above kMostWaiting, each at a sibling index below 256).
    int ageParts = 0;
    static constexpr int kMostWaiting = 255;

    // Parses a template record. Nothing (and the reason in error) when it does not hold a valid template.
    static std::shared_ptr<ObjectTemplate> FromJson(const nlohmann::json& j, std::string& error);

    engine::GameObject* Instantiate(engine::GameObject* parent = nullptr) const override;
    // An instance told the age given as soon as it stands (a person made for a player record, which carries
    // its age): the age sets that this age does not show, a baby's among them, wait until an age shows them.
    // nudity: the person's NudityController is told it before its age (false: its sensitive parts wait, never
    // made only to be hidden).
    engine::GameObject* Instantiate(engine::GameObject* parent, std::optional<float> age,
                                    std::optional<bool> nudity = std::nullopt) const;
    // Makes a part left to be made with the age (madeWithAge) or while shown (sensitive), with its subtree, as
    // the child of parent at the sibling index given; its components wake once the subtree stands. hiding: the
    // person whose sensitive parts are hidden now, for which those below the part wait (none: all are made).
    static engine::GameObject* MakeAgePart(const PartDesc& part, engine::GameObject* parent, int sibling,
                                           ObjectController* hiding = nullptr);
    // The instances' part tree hangs on their root (no "Parts" node).
    bool PartsOnRoot() const;

    // Every part description in hierarchy order (depth first, parents before children).
    void ForEachPart(const std::function<void(PartDesc&)>& fn);
    void ForEachPart(const std::function<void(const PartDesc&)>& fn) const;
    // The descriptions an instance may leave waiting (madeWithAge or sensitive) in hierarchy order, listed on
    // first need once the parts stand: an instance keeps a waiting part by its number here (-1: none).
    int WaitingNumber(const PartDesc& part) const;
    const PartDesc& WaitingDesc(int number) const { return *m_waitingDescs.descs[static_cast<size_t>(number)]; }

private:
    // A copy lists its own descriptions.
    struct WaitingDescs {
        std::vector<const PartDesc*> descs;
        WaitingDescs() = default;
        WaitingDescs(const WaitingDescs&) {}
        WaitingDescs& operator=(const WaitingDescs&) {
            descs.clear();
            return *this;
        }
    };
    mutable WaitingDescs m_waitingDescs;
};

}  // namespace game
