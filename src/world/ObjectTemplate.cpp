#include "world/ObjectTemplate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "core/ui/UiTemplate.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "world/BodyOffsetController.h"
#include "world/AnimSoundController.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/ExpansionSwitches.h"
#include "world/HeadOffsetController.h"
#include "world/NudityController.h"
#include "world/ObjectController.h"
#include "world/ObjectExpansionController.h"
#include "world/ObjectPartController.h"
#include "world/SortingOrderController.h"
#include "world/SpriteAnimController.h"

namespace game {

namespace {


// A flag that shares its bytes with others (a bit-field): its new value, or the one it had.
bool Flag(const nlohmann::json& j, const char* key, bool current) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : current;
}

template <typename T>
void Get(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
    } else {
        if (it->is_number()) out = it->get<T>();
    }
}

bool ParsePart(const nlohmann::json& j, PartDesc& p, std::string& error) {
    if (!j.is_object()) return error = "a part is not a record", false;
    Get(j, "name", p.name);
    p.node = engine::InternedName(p.name.empty() ? std::string_view("Part") : std::string_view(p.name));
    Get(j, "sprite", p.sprite);
    p.isPart = !p.sprite.empty();
    Get(j, "part", p.isPart);
    if (auto it = j.find("pivot"); it != j.end() && !ReadVec2(*it, p.pivot)) return error = "bad pivot of " + p.name, false;
    Get(j, "ppu", p.ppu);
    if (p.ppu <= 0) return error = "bad ppu of " + p.name, false;
    if (auto it = j.find("color"); it != j.end()) {
        auto c = it->is_string() ? ParseHexColor(it->get<std::string>()) : std::nullopt;
        if (!c) return error = "bad color of " + p.name, false;
        p.color = *c;
    }
    Get(j, "order", p.order);
    if (auto it = j.find("pos"); it != j.end() && !ReadVec2(*it, p.pos)) return error = "bad pos of " + p.name, false;
    Get(j, "rot", p.rot);
    if (auto it = j.find("scale"); it != j.end() && !ReadVec2(*it, p.scale)) return error = "bad scale of " + p.name, false;
    Get(j, "active", p.active);
    Get(j, "spriteId", p.spriteId);
    Get(j, "ageStart", p.ageStart);
    Get(j, "ageEnd", p.ageEnd);
    p.invisibleWhenHolding = Flag(j, "invisibleWhenHolding", p.invisibleWhenHolding);
    p.invisibleWhenWorn = Flag(j, "invisibleWhenWorn", p.invisibleWhenWorn);
    p.behindSlots = Flag(j, "behindSlots", p.behindSlots);
    std::string role;
    Get(j, "role", role);
    if (role == "head") p.isHead = true;
    else if (role == "body") p.isBody = true;
    else if (role == "backFoot") p.isBackFoot = true;
    else if (role == "frontFoot") p.isFrontFoot = true;
    else if (role == "backHand") p.isBackHand = true;
    else if (!role.empty()) return error = "unknown role '" + role + "' of " + p.name, false;
    p.isPartOfArm = Flag(j, "arm", p.isPartOfArm);
    p.vanishAfterUse = Flag(j, "vanishAfterUse", p.vanishAfterUse);
    p.appearAfterUse = Flag(j, "appearAfterUse", p.appearAfterUse);
    Get(j, "index", p.originalIndex);
    p.spriteBehindPlayer = Flag(j, "behindPlayer", p.spriteBehindPlayer);
    p.spriteAdditiveBlend = Flag(j, "additive", p.spriteAdditiveBlend);
    Get(j, "collider", p.collider);
    Get(j, "premium", p.premium);
    Get(j, "ageOffset", p.ageOffset);
    if (!p.ageOffset.empty() && p.ageOffset != "body" && p.ageOffset != "head")
        return error = "unknown ageOffset '" + p.ageOffset + "' of " + p.name, false;
    if (auto it = j.find("anims"); it != j.end()) {
        if (!it->is_array()) return error = "anims of " + p.name + " is not a list", false;
        std::vector<SpriteAnimData> anims;
        for (auto& a : *it) {
            SpriteAnimData d;
            if (!d.LoadFrom(a, error)) return error += " in " + p.name, false;
            anims.push_back(d);
        }
        if (!anims.empty()) p.anims = std::make_shared<const std::vector<SpriteAnimData>>(std::move(anims));
    }
    if (auto it = j.find("animSound"); it != j.end()) {
        if (!it->is_object()) return error = "animSound of " + p.name + " is not a record", false;
        AnimSoundSettings a;
        std::string type = ToString(a.animType);
        Get(*it, "animType", type);
        auto parsed = ParseAnimType(type);
        if (!parsed) return error = "unknown animType '" + type + "' of " + p.name, false;
        a.animType = *parsed;
        Get(*it, "loopDuration", a.loopDuration);
        Get(*it, "startTime", a.startTime);
        Get(*it, "activationAge", a.activationAge);
        Get(*it, "deactivationAge", a.deactivationAge);
        Get(*it, "isFootstepSound", a.isFootstepSound);
        if (auto snd = it->find("sound"); snd != it->end() && !ReadSoundUsageData(*snd, a.ownSound))
            return error = "bad animSound sound of " + p.name, false;
        p.animSound = std::move(a);
    }
    if (auto it = j.find("switchSide"); it != j.end() && it->is_object()) {
        PartDesc::SideSwitch s;
        Get(*it, "small", s.small);
        Get(*it, "extended", s.extended);
        std::string side;
        Get(*it, "side", side);
        s.north = side == "north";
        s.south = side == "south";
        s.east = side == "east";
        s.west = side == "west";
        p.switchSide = s;
    }
    if (auto it = j.find("switchCorner"); it != j.end() && it->is_object()) {
        PartDesc::CornerSwitch s;
        Get(*it, "small", s.small);
        Get(*it, "extendedSide", s.extendedSide);
        Get(*it, "extendedPole", s.extendedPole);
        Get(*it, "corner", s.corner);
        Get(*it, "extended", s.extended);
        std::string at;
        Get(*it, "at", at);
        s.north_east = at == "north_east";
        s.north_west = at == "north_west";
        s.south_east = at == "south_east";
        s.south_west = at == "south_west";
        p.switchCorner = s;
    }
    if (auto it = j.find("switchClothing"); it != j.end() && it->is_object()) {
        PartDesc::ClothingSwitch s;
        Get(*it, "worn", s.worn);
        Get(*it, "default", s.defaultLook);
        p.switchClothing = s;
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return error = "children of " + p.name + " is not a list", false;
        for (auto& c : *it) {
            PartDesc child;
            if (!ParsePart(c, child, error)) return false;
            p.children.push_back(std::move(child));
        }
    }
    return true;
}

void Walk(std::vector<PartDesc>& parts, const std::function<void(PartDesc&)>& fn) {
    for (auto& p : parts) {
        fn(p);
        Walk(p.children, fn);
    }
}

void Walk(const std::vector<PartDesc>& parts, const std::function<void(const PartDesc&)>& fn) {
    for (auto& p : parts) {
        fn(p);
        Walk(p.children, fn);
    }
}

// The body-part role a part reports to its object (as ObjectPartController::SetCurrentBodyPart picks it, with
// the part's own children for the front hand), or none.
enum class Role { None, Head, Body, FrontFoot, BackFoot, BackHand, FrontHand };
Role RoleOf(const PartDesc& p) {
    if (!p.isPart) return Role::None;
    if (p.isHead) return Role::Head;
    if (p.isBody) return Role::Body;
    if (p.isFrontFoot) return Role::FrontFoot;
    if (p.isBackFoot) return Role::BackFoot;
    if (p.isBackHand) return Role::BackHand;
    if (p.isPartOfArm && p.children.empty()) return Role::FrontHand;
    return Role::None;
}

bool HasFoot(const PartDesc& p) {
    if (p.isPart && (p.isFrontFoot || p.isBackFoot)) return true;
    for (auto& c : p.children)
        if (HasFoot(c)) return true;
    return false;
}

// Which of a person's parts can wait for the age that shows them. A part out of its age range stands
// inactive from the first age its object is told; one that is never in range is never shown, registers no
// role and hears nothing that outlasts it, so making it late is the same as making it at once when:
// - no other part of the same role has an overlapping range (the one told last would win); a part whose
//   range starts below 0 (a baby's) takes its role when it wakes, so it is made with the instance unless the
//   instance is made at an age out of its range (ObjectTemplate::Instantiate with an age);
// - what hangs below it either follows its age too or takes no role, draws in front of players, switches
//   no looks, plays no sound and does not change with uses;
// - it is neither the object's lowest part (its draw order reads that one: the last part in hierarchy order
//   at the lowest height, as ObjectController::Awake finds it) nor one of its shadows; a part at the lowest
//   height may wait when the lowest part is a later sibling at exactly its height (a person's feet of every age
//   stand on the same line: the adult's, the last, is the lowest part);
// - or it is an age-offset node with nothing but such parts below it (it moves only while its part shows).
struct AgeMarks {
    struct Placed {
        PartDesc* part;
        float y;  // in the frame of the object's visual root
    };
    std::vector<Placed> placed;
    float lowestY = std::numeric_limits<float>::max();
    const PartDesc* lowest = nullptr;  // the object's lowest part
    bool lowestOnRoot = false;         // a child of the visual root
    float lowestBody = std::numeric_limits<float>::max();
    bool anyBody = false;
    std::vector<const PartDesc*> ranged;  // the age-ranged parts with a role

    void Place(std::vector<PartDesc>& parts, engine::Vec2 origin, float rot, engine::Vec2 scale, bool onRoot = true) {
        for (auto& p : parts) {
            const float r = rot * engine::kDeg2Rad;
            const engine::Vec2 local{p.pos.x * scale.x, p.pos.y * scale.y};
            const engine::Vec2 at{origin.x + local.x * std::cos(r) - local.y * std::sin(r),
                                  origin.y + local.x * std::sin(r) + local.y * std::cos(r)};
            if (p.isPart) {
                placed.push_back({&p, at.y});
                if (at.y <= lowestY) {
                    lowest = &p;
                    lowestOnRoot = onRoot;
                }
                lowestY = std::min(lowestY, at.y);
                if (p.isBody) {
                    anyBody = true;
                    lowestBody = std::min(lowestBody, p.pos.y);
                }
                if (p.ageRanged() && RoleOf(p) != Role::None) ranged.push_back(&p);
            }
            Place(p.children, at, rot + p.rot, {scale.x * p.scale.x, scale.y * p.scale.y}, false);
        }
    }
    // A part of the visual root at exactly the height of the lowest part, a later sibling: its node stands at
    // the same height, and the lowest part stays the later one with it or without it.
    bool BesideLowest(const PartDesc& p, bool top) const {
        return top && lowestOnRoot && lowest != &p && p.pos.y == lowest->pos.y && p.rot == 0 && lowest->rot == 0;
    }
    float YOf(const PartDesc& p) const {
        for (auto& q : placed)
            if (q.part == &p) return q.y;
        return lowestY;
    }
    // Whether p and everything below it may be made late; widens [from, to) by their age ranges.
    bool Fits(const PartDesc& p, bool top, float& from, float& to) const {
        if (p.spriteBehindPlayer || p.switchSide || p.switchCorner || p.switchClothing || p.premium || p.animSound ||
            p.vanishAfterUse || p.appearAfterUse)
            return false;
        if (p.isPart) {
            constexpr float kMargin = 1e-3f;
            if (!(YOf(p) > lowestY + kMargin) && !BesideLowest(p, top)) return false;
            if (top && anyBody && p.pos.y < lowestBody && !HasFoot(p)) return false;
            const Role role = RoleOf(p);
            if (p.ageRanged()) {
                for (const PartDesc* q : ranged)
                    if (q != &p && role != Role::None && RoleOf(*q) == role && q->ageStart < p.ageEnd &&
                        p.ageStart < q->ageEnd)
                        return false;
                from = std::min(from, p.ageStart);
                to = std::max(to, p.ageEnd);
            } else if (role != Role::None) {
                return false;
            }
        }
        for (auto& c : p.children)
            if (!Fits(c, false, from, to)) return false;
        return true;
    }
    void Mark(std::vector<PartDesc>& parts, bool top) {
        for (auto& p : parts) {
            float from = std::numeric_limits<float>::max(), to = std::numeric_limits<float>::lowest();
            // An age-ranged part, or an age-offset node over age-ranged parts only.
            bool candidate = p.isPart && p.ageRanged();
            if (!p.isPart && p.sprite.empty() && !p.ageOffset.empty() && !p.children.empty()) {
                candidate = true;
                for (auto& c : p.children)
                    if (!c.isPart || !c.ageRanged()) candidate = false;
            }
            if (candidate && Fits(p, top, from, to) && from < to) {
                p.madeWithAge = true;
                p.madeFrom = from;
                p.madeTo = to;
                continue;
            }
            if (!p.switchSide && !p.switchCorner && !p.switchClothing) Mark(p.children, false);
        }
    }
};

// A person's sensitive parts that may wait while hidden: plain sprite parts with nothing below them that
// take no role, draw in front of players and change with nothing but the person's setting (a hidden one stands
// inactive and is never told anything that outlasts it).
void MarkSensitiveParts(std::vector<PartDesc>& parts) {
    for (auto& p : parts) {
        if (p.isPart && p.isBody)
            for (auto& c : p.children)
                c.sensitive = c.isPart && NudityController::SensitiveName(c.name) && !c.sprite.empty() && c.active &&
                              c.children.empty() && !c.anims && !c.animSound && RoleOf(c) == Role::None &&
                              !c.spriteBehindPlayer && !c.switchSide && !c.switchCorner && !c.switchClothing &&
                              !c.premium && !c.vanishAfterUse && !c.appearAfterUse && c.ageOffset.empty() &&
                              !c.madeWithAge;
        MarkSensitiveParts(p.children);
    }
}

void MarkAgeParts(ObjectTemplate& t) {
    // The lowest part is found by world height: only an upright visual root keeps the template's order.
    if (!(t.visualScale.y > 0)) return;
    AgeMarks marks;
    marks.Place(t.parts, {0, 0}, 0, {1, 1});
    marks.Mark(t.parts, true);
    MarkSensitiveParts(t.parts);
    // An instance keeps its waiting parts by number and sibling index, a byte each: the rest are made at once.
    t.ageParts = 0;
    std::function<void(std::vector<PartDesc>&)> count = [&](std::vector<PartDesc>& parts) {
        for (size_t k = 0; k < parts.size(); ++k) {
            PartDesc& p = parts[k];
            if (p.madeWithAge || p.sensitive) {
                if (k > 255 || t.ageParts == ObjectTemplate::kMostWaiting) p.madeWithAge = p.sensitive = false;
                else ++t.ageParts;
            }
            count(p.children);
        }
    };
    count(t.parts);
}

// A part's sprite: with a renderer the texture; without one a texture record of the image's size, so that
// bounds and the lowest edge are the same headless. Every part drawn with it shares one description.
engine::SharedSprite LoadPartSprite(const PartDesc& p) {
    auto& res = engine::Engine::Current().resources();
    auto s = res.LoadSharedSprite(p.sprite, p.pivot, p.ppu);
    if (!s) engine::LogWarning("Missing sprite " + p.sprite + " of part " + p.name);
    return s;
}

const engine::InternedName& ObjectsLayer() {
    static const engine::InternedName name("Objects");
    return name;
}

// The objects' layer by number: a layer's number stays once it is named.
int ObjectsLayerNumber() {
    static const int layer = engine::Layers::NameToLayer("Objects");
    return layer;
}

// Where an instance's parts made with the age wait (none: every part made at once).
struct AgePartSink {
    ObjectController* obj = nullptr;
    std::shared_ptr<const ObjectTemplate> from;
    float firstAge = 0;  // the age the instance is first told (0 when made with none or with one not finite)
    bool hidesSensitive = false;  // the person hides its sensitive parts: they wait

    // A baby's part is made with the instance when its first age shows it: it takes its role as it wakes.
    bool Waits(const PartDesc& p) const {
        if (p.sensitive) return hidesSensitive;
        return p.madeWithAge && !(p.madeFrom < 0 && firstAge >= p.madeFrom && firstAge < p.madeTo);
    }
};

// A part made late: placed at a sibling index, its components woken once its subtree stands (as an
// instance's do) though its parent is live.
struct LatePart {
    int sibling = 0;
};

engine::GameObject* BuildPart(const PartDesc& p, engine::GameObject* parent, const AgePartSink* sink,
                              const LatePart* late = nullptr);

void BuildParts(const std::vector<PartDesc>& parts, engine::GameObject* parent, const AgePartSink* sink) {
    for (size_t k = 0; k < parts.size(); ++k)
        if (!(sink && sink->Waits(parts[k]) && sink->obj->WaitForAge(sink->from, parts[k], parent, k)))
            BuildPart(parts[k], parent, sink);
}

engine::GameObject* BuildPart(const PartDesc& p, engine::GameObject* parent, const AgePartSink* sink,
                              const LatePart* late) {
    // The data's names are shared by every object made from them (a part not read from a record has its
    // name interned here).
    const engine::InternedName name =
        p.node.empty() ? engine::InternedName(p.name.empty() ? std::string_view("Part") : std::string_view(p.name))
                       : p.node;
    auto* go = engine::GameObject::Create(name, parent);
    if (late) go->SetSiblingIndex(late->sibling);
    go->SetActive(p.active && !late);
    go->SetLayer(ObjectsLayerNumber());
    go->SetLocalPosition({p.pos.x, p.pos.y, 0});
    go->SetLocalRotation(p.rot);
    go->SetLocalScale({p.scale.x, p.scale.y, 1});
    if (!p.sprite.empty()) {
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sprite = LoadPartSprite(p);
        sr->sortingLayer = ObjectsLayer();
        sr->sortingOrder = p.order;
        sr->SetColor(p.color);
    }
    const bool collider = p.collider && !p.sprite.empty();
    const bool lateCollider = collider && p.colliderLate && p.isPart;
    if (collider && !lateCollider) go->AddComponent<engine::Collider2D>();
    if (p.isPart) {
        // The place of its collider, made on first need, is the one just before the part controller.
        if (lateCollider) engine::Engine::Current().ReserveSerial();
        auto* part = go->AddComponent<ObjectPartController>();
        static_cast<PartFields&>(*part) = p;
        part->originalPos = p.pos;
        if (lateCollider) part->LeaveColliderWaiting();
    }
    if (p.anims) go->AddComponent<SpriteAnimController>()->SetData(p.anims);
    if (p.premium) go->AddComponent<PremiumVisualController>();
    if (p.ageOffset == "body") go->AddComponent<BodyOffsetController>();
    else if (p.ageOffset == "head") go->AddComponent<HeadOffsetController>();
    if (p.animSound) {
        auto* src = go->AddComponent<engine::AudioSource>();
        src->spatial = true;
        auto* snd = go->AddComponent<AnimSoundController>();
        static_cast<AnimSoundSettings&>(*snd) = *p.animSound;
    }
    BuildParts(p.children, go, sink);
    auto find = [go](const std::string& name) {
        return engine::Ref<engine::GameObject>(name.empty() ? nullptr : go->FindDescendant(name));
    };
    if (p.switchSide) {
        auto* s = go->AddComponent<ObjectSwitchSideController>();
        s->smallVisual = find(p.switchSide->small);
        s->extendedVisual = find(p.switchSide->extended);
        s->north = p.switchSide->north;
        s->south = p.switchSide->south;
        s->east = p.switchSide->east;
        s->west = p.switchSide->west;
    }
    if (p.switchCorner) {
        auto* s = go->AddComponent<ObjectSwitchCornerController>();
        s->smallVisual = find(p.switchCorner->small);
        s->extendedSideVisual = find(p.switchCorner->extendedSide);
        s->extendedPoleVisual = find(p.switchCorner->extendedPole);
        s->cornerVisual = find(p.switchCorner->corner);
        s->extendedVisual = find(p.switchCorner->extended);
        s->north_east = p.switchCorner->north_east;
        s->north_west = p.switchCorner->north_west;
        s->south_east = p.switchCorner->south_east;
        s->south_west = p.switchCorner->south_west;
    }
    if (p.switchClothing) {
        auto* s = go->AddComponent<ObjectSwitchClothingController>();
        s->wornVisual = find(p.switchClothing->worn);
        s->defaultVisual = find(p.switchClothing->defaultLook);
    }
    if (late) go->SetActive(p.active);
    return go;
}

}  // namespace

bool ObjectTemplate::PartsOnRoot() const {
    if (keepVisualNode || data->person || visualScale.x != 1 || visualScale.y != 1) return false;
    bool behindPlayers = false;
    ForEachPart([&](const PartDesc& p) { behindPlayers = behindPlayers || p.spriteBehindPlayer; });
    return !behindPlayers;
}

void ObjectTemplate::ForEachPart(const std::function<void(PartDesc&)>& fn) { Walk(parts, fn); }
void ObjectTemplate::ForEachPart(const std::function<void(const PartDesc&)>& fn) const { Walk(parts, fn); }

int ObjectTemplate::WaitingNumber(const PartDesc& part) const {
    auto& descs = m_waitingDescs.descs;
    if (descs.empty())
        ForEachPart([&descs](const PartDesc& p) {
            if ((p.madeWithAge || p.sensitive) && descs.size() < static_cast<size_t>(kMostWaiting)) descs.push_back(&p);
        });
    for (size_t i = 0; i < descs.size(); ++i)
        if (descs[i] == &part) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) return error = "the template is not a record", nullptr;
    auto t = std::make_shared<ObjectTemplate>();
    auto data = std::make_shared<ObjectRawData>();
    auto def = j.find("definition");
    if (def == j.end()) return error = "the template has no definition", nullptr;
    if (!data->LoadFrom(*def, error)) return nullptr;
    if (data->id <= 0) return error = "the definition has no id", nullptr;
    if (data->numUses < 1) return error = "numUses below 1", nullptr;
    std::string name;
    Get(j, "name", name);
    t->SetName(name.empty() ? data->description : name);
    if (auto it = j.find("visualScale"); it != j.end() && !ReadVec2(*it, t->visualScale)) return error = "bad visualScale", nullptr;
    if (auto it = j.find("rootAnims"); it != j.end() && it->is_array()) {
        std::set<EAnimType> seen;
        std::vector<RootAnimData> roots;
        for (auto& a : *it) {
            RootAnimData r;
            if (!r.LoadFrom(a, error)) return nullptr;
            if (!seen.insert(r.type).second) return error = "two root animation entries of one type", nullptr;
            roots.push_back(r);
        }
        if (!roots.empty()) t->rootAnims = std::make_shared<const std::vector<RootAnimData>>(std::move(roots));
    }
    if (auto it = j.find("slots"); it != j.end() && it->is_array()) {
        for (auto& s : *it) {
            SlotDesc d;
            if (auto p = s.find("pos"); p != s.end() && !ReadVec2(*p, d.pos)) return error = "bad slot pos", nullptr;
            Get(s, "vert", d.vert);
            t->slots.push_back(d);
        }
    }
    if (data->numSlots > 0 && static_cast<int>(t->slots.size()) != data->numSlots)
        return error = "numSlots differs from the number of slots", nullptr;
    if (auto it = j.find("expansion"); it != j.end() && it->is_string()) {
        auto e = ParseExpansionType(it->get<std::string>());
        if (!e) return error = "unknown expansion type", nullptr;
        t->expansion = *e;
    }
    if (auto it = j.find("parts"); it != j.end()) {
        if (!it->is_array()) return error = "parts is not a list", nullptr;
        for (auto& p : *it) {
            PartDesc d;
            if (!ParsePart(p, d, error)) return nullptr;
            t->parts.push_back(std::move(d));
        }
    }
    // Part numbers: authored ones kept, the others given in hierarchy order; each unique within the object.
    std::set<int> used;
    t->ForEachPart([&](const PartDesc& p) {
        if (p.isPart && p.originalIndex >= 0) used.insert(p.originalIndex);
    });
    int next = 0;
    bool duplicate = false;
    std::set<int> seen;
    t->ForEachPart([&](PartDesc& p) {
        if (!p.isPart) return;
        if (p.originalIndex < 0) {
            while (used.count(next)) ++next;
            p.originalIndex = next++;
        }
        if (!seen.insert(p.originalIndex).second) duplicate = true;
    });
    if (duplicate) return error = "two parts with the same index", nullptr;
    t->data = data;
    if (data->person) MarkAgeParts(*t);
    return t;
}

engine::GameObject* ObjectTemplate::MakeAgePart(const PartDesc& part, engine::GameObject* parent, int sibling,
                                                ObjectController* hiding) {
    const LatePart late{sibling};
    // Below a part made late only sensitive parts may wait (a part made with the age holds none made so).
    AgePartSink sink;
    sink.obj = hiding;
    sink.hidesSensitive = hiding != nullptr;
    return BuildPart(part, parent, hiding ? &sink : nullptr, &late);
}

engine::GameObject* ObjectTemplate::Instantiate(engine::GameObject* parent) const {
    return Instantiate(parent, std::nullopt);
}

engine::GameObject* ObjectTemplate::Instantiate(engine::GameObject* parent, std::optional<float> age,
                                                std::optional<bool> nudity) const {
    auto* root = engine::GameObject::Create(engine::InternedName(name()), parent);
    root->SetActive(false);
    root->SetLayer(ObjectsLayerNumber());
    // The serial before the object controller's is kept for the component that places its behind-player
    // proxies, should it get any: it then takes the controller's place among the LateUpdates.
    engine::Engine::Current().ReserveSerial();
    auto* obj = root->AddComponent<ObjectController>();
    obj->SetProxyPlacerReserved();
    obj->SetDefinition(data, rootAnims);
    obj->SetOverridenId(overridenId);
    // The object's sorting group sits on its visual root, so that its behind-player proxies (a sibling of the
    // visual root) sort on their own among all objects, while worn pieces and contents sort inside it. An
    // object with no such proxies and nothing to scale its parts by is its own visual root.
    const bool onRoot = PartsOnRoot();
    obj->SetVisualOnRoot(onRoot);
    engine::GameObject* visual = root;
    if (!onRoot) {
        static const engine::InternedName parts("Parts");
        visual = engine::GameObject::Create(parts, root);
        visual->SetLayer(ObjectsLayerNumber());
        visual->SetLocalScale({visualScale.x, visualScale.y, 1});
    }
    visual->AddComponent<SortingOrderController>();  // the sorting group, on the objects' layer
    // A person's age sets wait for the age that shows them (only while the template can be kept alive).
    AgePartSink sink;
    if (data->person)
        if (auto owner = weak_from_this().lock())
            sink = {obj, std::shared_ptr<const ObjectTemplate>(owner, this), age && std::isfinite(*age) ? *age : 0,
                    nudity && !*nudity};
    BuildParts(parts, visual, sink.obj ? &sink : nullptr);
    if (data->numSlots > 0) {
        // The slots' nodes are made as things go in (ContainerController::slot).
        root->AddComponent<ContainerController>()->SetSlots(slots);
    }
    if (data->person) {
        root->AddComponent<ClothingController>();
        auto* shown = root->AddComponent<NudityController>();
        if (nudity) shown->SetNudity(*nudity);
    }
    if (expansion != EExpansionType::None) root->AddComponent<ObjectExpansionController>()->expansion_type = expansion;
    // Active in itself; under an inactive parent it stays inactive in its hierarchy until the parent is active.
    root->SetActive(true);
    if (age) obj->SetCurrentAge(*age);
    return root;
}

}  // namespace game
