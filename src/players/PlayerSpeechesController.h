#pragma once
// What players say, shown in text panels on the HUD canvas: one panel per key (a player id in decimal, or
// "x,y" for a map cell), kept above the speaker's head while it moves or above its cell (but below the HUD's top
// line), and removed when its time is up or its speaker is gone. A panel is as tall as its wrapped text. TypedTextController is one panel: the text, its colours by the speaker's
// state, an icon for written text, a sound for curses and a glow along its top edge.
#include <map>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
class SceneManager;
namespace ui {
class RendererView;
}
}

namespace game {

class PlayerController;
enum class EPlayerTextType;

class TypedTextController : public engine::Component, public engine::ui::RectChangeListener {
public:
    // ---- authored in the template
    engine::ui::Text* text = nullptr;
    float sparsity = 8;
    engine::ui::Image* icon = nullptr;
    engine::AudioSource* audioSource = nullptr;
    std::shared_ptr<engine::AudioClip> curseSound;

    void Awake() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

    void SetText(const std::string& text, float duration, EPlayerTextType type, bool cursed);
    void SetText(const std::string& text, float duration, engine::Color color, int sizeLevel);
    void RefreshText();
    void SetDying(bool dying, bool sick);
    bool isDue() const;
    bool isDying() const { return m_dying; }
    bool isSick() const { return m_sick; }
    engine::ui::RectTransform* rect();
    engine::ParticleSystem* particleSys();
    // The view that draws the glow on the panel.
    engine::ui::RendererView* glowView();
    const std::string& shownText() const { return m_oriText; }
    float dueTime() const { return m_dueTime; }
    EPlayerTextType type() const { return m_type; }
    engine::Color textColor() const;
    engine::Color particleColor();

private:
    void UpdateColors(const engine::Color* overrideColor);
    void FitToText();
    void RebuildGlow();
    static double Now();

    engine::ParticleSystem* m_particleSys = nullptr;
    engine::ui::RendererView* m_glowView = nullptr;
    engine::ui::RectTransform* m_rect = nullptr;
    float m_dueTime = 0;
    bool m_dying = false, m_sick = false;
    EPlayerTextType m_type{};
    std::string m_oriText;
    bool m_cursed = false;
    int m_oriSize = -1;
    float m_minHeight = -1;  // the template's height, taken on the first fit
};

class PlayerSpeechesController : public engine::Component {
public:
    // The panel template's name.
    static constexpr const char* kPanelTemplate = "TypedTextPanel";
    std::string typeTextTemplate = kPanelTemplate;
    // Canvas units along the canvas top that the panels keep clear (the HUD's top line).
    float topMargin = 0;

    // Registers the panel template (text, written-text icon, curse sound, glow) with the scene manager.
    static void RegisterPanelTemplate(engine::SceneManager& scenes);

    void Awake() override;
    void LateUpdate() override;

    void SetCamera(engine::Camera* camera) { m_camera = engine::Ref<engine::Camera>(camera); }
    void Display(PlayerController& player, const std::string& text, EPlayerTextType type);
    void Display(PlayerController& player, const std::string& text, engine::Color color, int sizeLevel);
    void Display(int x, int y, const std::string& text);
    void RefreshAll();
    // Every panel goes and the camera is forgotten.
    void Clear();

    // The duration of a text: floor(length / 5) + 3 seconds, the length in UTF-16 units.
    static float DurationOf(const std::string& text);
    TypedTextController* GetPanel(const std::string& key) const;
    size_t panelCount() const { return m_textPanels.size(); }

private:
    TypedTextController* PanelFor(const std::string& key);
    void PlaceAt(TypedTextController& panel, engine::Vec3 world);
    // False when the key no longer resolves to a shown player.
    bool FollowHead(TypedTextController& panel, const std::string& key);
    void Destroy(const std::string& key);

    engine::Ref<engine::Camera> m_camera;
    engine::ui::RectTransform* m_canvRect = nullptr;
    std::map<std::string, engine::Ref<TypedTextController>> m_textPanels;
};

}  // namespace game
