#pragma once
// The HUD's answers to what is clicked or held: the description line for an object, a cell's last change or a
// player, the crafting-hint book of what was picked (and its button), and the eat button.
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class GameUIController;
class ObjectController;
class PlayerController;
class TileChangeLog;
class TransitionPreviewController;
enum class EPickedLocation;

class HudObjectInfo {
public:
    explicit HudObjectInfo(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    std::string transitionPreviewTemplate;
    engine::Ref<engine::ui::Text> generalInfoText;
    engine::Ref<engine::ui::Button> bookButton, eatButton;

    // ---- the HUD's hooks
    // Hears the clicks on the world and, for a player, what the self player holds.
    void Listen();
    void Start();
    void OnDestroy() { m_subs.Clear(); }
    // Forgets the session (the book is removed with what was made on demand).
    void Reset() {
        m_subs.Clear();
        m_transitionPreviewer.reset();
        m_pendingSubject.reset();
    }
    // The book shows over the HUD's viewer.
    void GiveViewerToTransitionPreviewer();

    void OnObjectClicked(ObjectController* obj, bool shortClick, const TileChangeLog* log);
    void OnEmptyClicked(const TileChangeLog* log, bool shortClick);
    void OnPlayerClicked(PlayerController* player, bool shortClick);
    void OnSelfHeldObjectChanged(ObjectController* held);
    void BookButtonClicked();
    void EatButtonClicked();
    // The book, made on first use (most sessions never open it); it shows the last subject given meanwhile.
    TransitionPreviewController* transitionPreviewer();
    // The book has been made (it is made on first use).
    bool bookMade() const { return bool(m_transitionPreviewer); }
    std::string descriptionText() const;
    void SetDescription(const std::string& text);

private:
    void MakeTransitionPreviewer();
    void RefreshTransitionHints(ObjectController* obj, EPickedLocation loc);
    void RefreshDescriptionText(ObjectController* obj);

    GameUIController& m_hud;
    engine::Ref<TransitionPreviewController> m_transitionPreviewer;
    // The book's subject while it is not made yet.
    struct Subject {
        int id = 0;
        EPickedLocation loc{};
    };
    std::optional<Subject> m_pendingSubject;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
