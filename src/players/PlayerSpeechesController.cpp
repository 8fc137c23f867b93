/*
 * Shows speech in panels that follow speakers or stay over map cells. Each Display call finds or
 * makes the panel for its key, then gives it the text, colours and an end time. LateUpdate goes
 * through the panels every frame, moves them to their place on the canvas and drops those whose
 * time is up or whose speaker cannot be found. Within a panel, a new text may change the height,
 * and a change of size rebuilds the glow along the top edge.
 */
#include "players/PlayerSpeechesController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RendererView.h"
#include "engine/ui/Templates.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

namespace {
// Where a panel's glow particles live in the world: far from anything a camera shows.
constexpr engine::Vec3 kGlowPlace{-1.0e5f, -1.0e5f, 0};
}  // namespace

using engine::Color;
using engine::Vec2;
using engine::Vec3;

void PlayerController::TypeTextEventParam::Display(PlayerController& player, PlayerSpeechesController& speeches) {
    speeches.Display(player, text, type);
}

// ---------------------------------------------------------------- one panel

double TypedTextController::Now() { return engine::GetTime().time(); }

// Remembers the authored font size, which the later size changes start from. Without a text it
// stays at -1, and the size is then left alone.
void TypedTextController::Awake() {
    if (text) m_oriSize = text->fontSize;
}

// Undoes an enlarged font and restarts the glow from nothing.
void TypedTextController::OnEnable() {
    if (text && m_oriSize > 0) text->fontSize = m_oriSize;
    if (auto* ps = particleSys()) {
        ps->Stop(true);
        ps->Play();
    }
}

// Looked up on first use and then kept; a failed lookup is tried again on the next call.
engine::ui::RectTransform* TypedTextController::rect() {
    if (!m_rect) m_rect = GetComponent<engine::ui::RectTransform>();
    return m_rect;
}

engine::ui::RendererView* TypedTextController::glowView() {
    if (!m_glowView) m_glowView = GetComponentInChildren<engine::ui::RendererView>(true);
    return m_glowView;
}

engine::ParticleSystem* TypedTextController::particleSys() {
    if (!m_particleSys) m_particleSys = GetComponentInChildren<engine::ParticleSystem>(true);
    return m_particleSys;
}

bool TypedTextController::isDue() const { return Now() >= m_dueTime; }

Color TypedTextController::textColor() const { return text ? text->color : Color::Black(); }

Color TypedTextController::particleColor() {
    auto* ps = particleSys();
    return ps ? ps->startColor : Color::White();
}

// The type and the cursed flag must be stored before UpdateColors reads them, and the font size
// set before RefreshText, which measures the wrapped text. Calling this on a panel in use replaces
// its text and restarts its time.
void TypedTextController::SetText(const std::string& t, float duration, EPlayerTextType type, bool cursed) {
    m_oriText = t;
    m_dueTime = static_cast<float>(Now() + duration);
    m_type = type;
    m_cursed = cursed;
    if (icon) icon->gameObject().SetActive(type == EPlayerTextType::WrittenText);
    UpdateColors(nullptr);
    if (text && m_oriSize > 0) text->fontSize = m_oriSize;
    RefreshText();
    // Only the curse itself makes the sound; ordinary speech by a cursed player changes the
    // colours alone.
    if (type == EPlayerTextType::Cursing && audioSource && curseSound) audioSource->PlayOneShot(curseSound);
}

// The caller's colour applies unless the speaker is dying. Type and cursed flag are reset so that
// an earlier curse on the same panel does not colour this text.
void TypedTextController::SetText(const std::string& t, float duration, Color color, int sizeLevel) {
    m_oriText = t;
    m_dueTime = static_cast<float>(Now() + duration);
    m_type = EPlayerTextType::NormalSay;
    m_cursed = false;
    if (icon) icon->gameObject().SetActive(false);
    UpdateColors(&color);
    // Only level 1 enlarges: an authored size of 18 becomes 27. Other levels use the authored
    // size, computed from m_oriSize so that repeated calls do not add up.
    if (text && m_oriSize > 0)
        text->fontSize = sizeLevel == 1 ? static_cast<int>(std::floor(m_oriSize * 1.5)) : m_oriSize;
    RefreshText();
}

void TypedTextController::RefreshText() {
    if (!text) return;
    text->text = m_oriText;
    FitToText();
}

// Does nothing until both the panel and its text have a rectangle.
void TypedTextController::FitToText() {
    auto* r = rect();
    auto* textRect = text ? text->rectTransform() : nullptr;
    if (!r || !textRect) return;
    // The text keeps its width and wraps; the panel grows to hold every line (never fewer than its authored
    // height), so a long line is never cut.
    if (m_minHeight < 0) m_minHeight = r->size().y;
    // The text is stretched inside the panel with fixed insets, so this difference stays the same
    // as the panel grows.
    const float margin = r->size().y - textRect->size().y;
    // With a minimum of 48 and a margin of 8, a text 60.2 high needs 61 + 8 = 69, while one 22
    // high keeps 48.
    const float wanted = std::max(m_minHeight, std::ceil(text->preferredHeight()) + margin);
    // The tolerance skips resizes that differ only by rounding, and with them a needless restart
    // of the glow.
    if (std::abs(r->size().y - wanted) > 0.01f) r->SetSize({r->size().x, wanted});
}

void TypedTextController::SetDying(bool dying, bool sick) {
    m_dying = dying;
    m_sick = sick;
    UpdateColors(nullptr);
    RebuildGlow();
}

// The first matching state wins: dying of sickness, dying otherwise, cursed speaker, curse text,
// then the caller's colour. Panel glow and text start as white and black, and a branch changes
// only what differs. The override is not stored, so it lasts until the next recolouring.
void TypedTextController::UpdateColors(const Color* overrideColor) {
    Color p = Color::White();
    Color t = Color::Black();
    if (m_dying && m_sick) {
        p = {0.87f, 0.66f, 0.17f, 1};
    } else if (m_dying) {
        p = {0.65f, 0, 0, 1};
        t = Color::White();
    } else if (m_cursed) {
        p = Color::Black();
        t = m_type == EPlayerTextType::Cursing ? Color{0.875f, 0, 0.875f, 1} : Color::White();
    } else if (m_type == EPlayerTextType::Cursing) {
        t = {0.5f, 0, 0.5f, 1};
    } else if (overrideColor) {
        t = *overrideColor;
    }
    if (auto* ps = particleSys()) ps->startColor = p;
    if (text) text->color = t;
}

void TypedTextController::OnRectTransformDimensionsChange() { RebuildGlow(); }

// Fits the glow to the panel's present size. It is stopped and cleared first, so a panel without
// width or height is left with no glow.
void TypedTextController::RebuildGlow() {
    auto* ps = particleSys();
    auto* r = rect();
    if (!ps || !r) return;
    ps->Stop(true);
    const Vec2 size = r->size();
    if (size.x <= 0 || size.y <= 0) return;
    ps->shape = engine::ParticleSystem::Shape::Edge;
    ps->edgeLength = size.x;  // radius w / 2 on each side of the centre
    // The particles are shown by the panel's view of them, on its top edge, one world unit one canvas unit.
    if (auto* view = glowView()) view->at = {0, size.y / 2};
    // A panel 260 wide with a sparsity of 8 gets ceil(130 / 8) = 17 particles. The lower bound on
    // sparsity prevents a division by zero, and 100 caps very wide panels.
    ps->maxParticles = std::min(static_cast<int>(std::ceil((size.x / 2) / std::max(sparsity, 1e-3f))), 100);
    ps->Play();
}

// ---------------------------------------------------------------- the panels

void PlayerSpeechesController::RegisterPanelTemplate(engine::SceneManager& scenes) {
    // The function captures nothing and builds a complete panel under the given parent each time
    // the template is instantiated.
    scenes.RegisterTemplate(kPanelTemplate, [](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create("TypedText", parent);
        auto* rt = root->AddComponent<engine::ui::RectTransform>();
        rt->sizeDelta = {260, 48};
        auto* bg = root->AddComponent<engine::ui::Image>();
        bg->color = {1, 1, 1, 0.85f};
        bg->raycastTarget = false;

        // The glow's particles live far out of every camera's sight; the panel draws them through a view over
        // itself, in canvas units (a world camera would draw them in world units, as squares filling the screen).
        auto* glowView = engine::GameObject::Create("GlowView", root);
        glowView->AddComponent<engine::ui::RectTransform>()->Stretch();
        auto* glow = engine::GameObject::Create("Glow", root);
        glow->SetLocalPosition(kGlowPlace);
        auto* ps = glow->AddComponent<engine::ParticleSystem>();
        ps->startSize = 4;
        ps->startSpeed = 6;
        ps->startLifetime = 0.6f;
        // The view draws the object at the far place, so the glow appears on the panel although
        // its particles are elsewhere.
        glowView->AddComponent<engine::ui::RendererView>()->target = engine::Ref<engine::GameObject>(glow);

        auto* textNode = engine::GameObject::Create("Text", root);
        auto* textRt = textNode->AddComponent<engine::ui::RectTransform>();
        textRt->Stretch(8, 4, 8, 4);
        auto* text = textNode->AddComponent<engine::ui::Text>();
        text->fontSize = 18;
        text->alignment = engine::ui::TextAnchor::MiddleCenter;
        text->verticalOverflow = engine::ui::Text::VerticalOverflow::Overflow;
        text->raycastTarget = false;

        auto* iconNode = engine::GameObject::Create("Icon", root);
        auto* iconRt = iconNode->AddComponent<engine::ui::RectTransform>();
        iconRt->Anchor({0, 0.5f}, {1, 0.5f}, {-2, 0}, {20, 24});
        auto* icon = iconNode->AddComponent<engine::ui::Image>();
        icon->color = {0.95f, 0.92f, 0.8f, 1};
        icon->raycastTarget = false;
        // Hidden until SetText receives a written text.
        iconNode->SetActive(false);

        auto* audio = root->AddComponent<engine::AudioSource>();
        auto* panel = root->AddComponent<TypedTextController>();
        panel->text = text;
        panel->icon = icon;
        panel->audioSource = audio;
        panel->curseSound = engine::AudioSystem::Get().LoadClip("Sounds/curse");
        panel->sparsity = 8;
        panel->Awake();  // takes the font size now that the text is known
        return root;
    });
}

// Without a canvas above, the rectangle stays null and PlaceAt works with a canvas size of zero.
void PlayerSpeechesController::Awake() {
    if (auto* canvas = GetComponentInParent<engine::ui::Canvas>())
        m_canvRect = canvas->GetComponent<engine::ui::RectTransform>();
}

// The division is between integers: 23 units give 4 + 3 = 7 seconds, and an empty text still gets
// 3.
float PlayerSpeechesController::DurationOf(const std::string& text) {
    const size_t length = engine::Utf8ToUtf16(text).size();
    return static_cast<float>(length / 5 + 3);
}

// Null means either that the key is unknown or that its panel has since been destroyed.
TypedTextController* PlayerSpeechesController::GetPanel(const std::string& key) const {
    auto it = m_textPanels.find(key);
    return it == m_textPanels.end() ? nullptr : it->second.get();
}

// One key has one panel, so a new line from the same speaker replaces the old one. The built-in
// template is registered only if none has that name yet, which leaves an earlier registration in
// force. Null when no panel could be made.
TypedTextController* PlayerSpeechesController::PanelFor(const std::string& key) {
    if (auto* p = GetPanel(key)) return p;
    auto& scenes = engine::Engine::Current().scenes();
    if (!scenes.HasTemplate(typeTextTemplate)) RegisterPanelTemplate(scenes);
    engine::GameObject* made = engine::ui::InstantiateUnder(typeTextTemplate, gameObjectPtr());
    auto* panel = made ? made->GetComponent<TypedTextController>() : nullptr;
    if (!panel) return nullptr;
    // Also overwrites an entry whose panel has been destroyed.
    m_textPanels[key] = engine::Ref<TypedTextController>(panel);
    return panel;
}

void PlayerSpeechesController::Display(PlayerController& player, const std::string& text, EPlayerTextType type) {
    const std::string key = std::to_string(player.playerId());
    TypedTextController* panel = PanelFor(key);
    if (!panel) return;
    panel->SetText(text, DurationOf(text), type, player.curseLevel() > 0);
    // Places the panel at once instead of leaving it at the template's position until the next
    // LateUpdate. The result can be ignored, since LateUpdate checks the key again.
    FollowHead(*panel, key);
}

void PlayerSpeechesController::Display(PlayerController& player, const std::string& text, Color color, int sizeLevel) {
    const std::string key = std::to_string(player.playerId());
    TypedTextController* panel = PanelFor(key);
    if (!panel) return;
    panel->SetText(text, DurationOf(text), color, sizeLevel);
    FollowHead(*panel, key);
}

// The key "x,y" holds the position itself; LateUpdate reads it back and places the panel.
void PlayerSpeechesController::Display(int x, int y, const std::string& text) {
    TypedTextController* panel = PanelFor(std::to_string(x) + "," + std::to_string(y));
    if (panel) panel->SetText(text, DurationOf(text), EPlayerTextType::NormalSay, false);
}

// Sets the stored text again and refits the height; the end times do not change.
void PlayerSpeechesController::RefreshAll() {
    for (auto& [_, ref] : m_textPanels)
        if (auto* p = ref.get()) p->RefreshText();
}

// Puts a panel half a world unit above the given point. Without a camera it stays where it is.
void PlayerSpeechesController::PlaceAt(TypedTextController& panel, Vec3 world) {
    engine::Camera* cam = m_camera.get();
    auto* rt = panel.rect();
    if (!cam || !rt) return;
    const Vec2 canvasSize = m_canvRect ? m_canvRect->size() : Vec2{};
    const Vec2 v = cam->WorldToViewport({world.x, world.y + 0.5f}, engine::ui::Canvas::ScreenSize());
    // Viewport fractions become offsets from the canvas centre: 0.75 across a canvas 1000 wide is
    // 750 - 500 = 250.
    Vec2 at{v.x * canvasSize.x - canvasSize.x / 2, v.y * canvasSize.y - canvasSize.y / 2};
    // A speaker near the top of the view speaks below the HUD's top line, not under it.
    if (canvasSize.y > 0) {
        // The part of the panel above its pivot must fit too: for a canvas 1080 high, a margin of
        // 40 and a panel 48 high with its pivot in the middle, the limit is 540 - 40 - 24 = 476.
        const float highest = canvasSize.y / 2 - topMargin - rt->size().y * (1 - rt->pivot.y);
        at.y = std::min(at.y, highest);
    }
    rt->anchoredPosition = at;
}

bool PlayerSpeechesController::FollowHead(TypedTextController& panel, const std::string& key) {
    char* end = nullptr;
    const long id = std::strtol(key.c_str(), &end, 10);
    // The whole key must be a number; trailing characters make it unusable as a player id.
    if (key.empty() || *end != '\0') return false;
    auto* mgr = PlayerManager::singleton();
    PlayerController* player = mgr ? mgr->GetRealPlayer(static_cast<int>(id)) : nullptr;
    if (!player) return false;
    ObjectController* person = player->ownObject();
    ObjectPartController* head = person ? person->currentHead() : nullptr;
    // Falls back to the player's own position while there is no person object or head.
    PlaceAt(panel, head ? head->gameObject().position() : player->gameObject().position());
    const bool sick = player->dyingReason() == DyingReason::Sickness;
    // Called only on a change, because SetDying restarts the glow and would otherwise do so every
    // frame.
    if (panel.isDying() != player->isDying() || panel.isSick() != sick) panel.SetDying(player->isDying(), sick);
    return true;
}

// Until SetCamera is called again, new panels are made but not placed.
void PlayerSpeechesController::Clear() {
    for (auto& [_, ref] : m_textPanels)
        if (auto* p = ref.get()) engine::GameObject::DestroyImmediate(p->gameObjectPtr());
    m_textPanels.clear();
    m_camera.reset();
}

void PlayerSpeechesController::Destroy(const std::string& key) {
    auto it = m_textPanels.find(key);
    if (it == m_textPanels.end()) return;
    if (auto* p = it->second.get()) engine::GameObject::Destroy(p->gameObjectPtr());
    // The entry goes at once, so the next text for this key gets a fresh panel.
    m_textPanels.erase(it);
}

void PlayerSpeechesController::LateUpdate() {
    // The keys are copied because the loop erases entries from the map, which would invalidate an
    // iterator standing on them.
    std::vector<std::string> keys;
    keys.reserve(m_textPanels.size());
    for (auto& [k, _] : m_textPanels) keys.push_back(k);
    for (const std::string& key : keys) {
        TypedTextController* panel = GetPanel(key);
        if (!panel) {
            m_textPanels.erase(key);
            continue;
        }
        // A comma marks a map cell, as in "-3,7"; a key without one is a player id.
        const size_t comma = key.find(',');
        if (comma != std::string::npos) {
            char* endX = nullptr;
            char* endY = nullptr;
            const std::string xs = key.substr(0, comma), ys = key.substr(comma + 1);
            const long x = std::strtol(xs.c_str(), &endX, 10);
            const long y = std::strtol(ys.c_str(), &endY, 10);
            // Both halves must be whole numbers, or the panel is dropped.
            if (xs.empty() || ys.empty() || *endX != '\0' || *endY != '\0') {
                Destroy(key);
                continue;
            }
            PlaceAt(*panel, {float(x), float(y), 0});
        } else if (!FollowHead(*panel, key)) {
            Destroy(key);
            continue;
        }
        // Checked after placing, and reached only by panels that still exist; the branches above
        // skip it once they have destroyed theirs.
        if (panel->isDue()) Destroy(key);
    }
}

}  // namespace game
