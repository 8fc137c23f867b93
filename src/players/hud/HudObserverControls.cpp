/*
 * Gives an observer two ways to choose whom to watch: a toggle that makes taps on the world pick a
 * player, and a browser opened by a button. Listen() and Start() subscribe the handlers into
 * m_subs, which Reset() and OnDestroy() clear. The two ways exclude each other: turning the toggle
 * on closes the browser, and the list button turns the toggle off.
 */
#include "players/hud/HudObserverControls.h"

#include "core/CultureManager.h"
#include "engine/ui/Templates.h"
#include "players/InteractionManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/PlayerBrowserUIController.h"
#include "players/hud/TopMessageController.h"

namespace game {

void HudObserverControls::Listen() {
    if (auto* im = InteractionManager::singleton())
        m_subs += im->observeTargetPickedEvent.Subscribe([this](PlayerController* p) { OnObserveTargetPicked(p != nullptr); });
}

void HudObserverControls::Start() {
    // Hidden at the start for players and observers alike; showing it is left to code outside this
    // class.
    Show(playerListButton, false);
    Show(pickTargetToggle, m_hud.mode().observer);
    if (m_hud.mode().observer)
        if (auto* t = pickTargetToggle.get())
            m_subs += t->onValueChanged().Subscribe([this](bool on) { OnPickTargetToggled(on); });
    if (auto* b = playerListButton.get()) m_subs += b->onClick().Subscribe([this] { PlayerListButtonClicked(); });
}

void HudObserverControls::ObservedTargetChanged() {
    if (auto* browser = m_playerBrowserController.get()) browser->Close();
    if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
    if (auto* line = m_hud.notices().topMessages()) line->Reset();
}

void HudObserverControls::OnPickTargetToggled(bool on) {
    if (auto* browser = m_playerBrowserController.get(); browser && on) browser->Close();
    auto* line = m_hud.notices().topMessages();
    if (!line) return;
    if (on)
        line->SetPermanentMessage(Tr::ui("Tap on screen to select a different player"));
    else
        line->SetPermanentMessage(std::nullopt);
}

PlayerBrowserUIController* HudObserverControls::playerBrowser() const { return m_playerBrowserController.get(); }

void HudObserverControls::PlayerListButtonClicked() {
    // Made on the first click and held by a weak handle, so a browser destroyed meanwhile is made
    // anew. With no template name no browser opens, yet the toggle still goes off.
    if (!m_playerBrowserController && !playerBrowserTemplate.empty())
        if (auto* o = engine::ui::InstantiateUnder(playerBrowserTemplate, m_hud.gameObjectPtr()))
            m_playerBrowserController =
                engine::Ref<PlayerBrowserUIController>(o->GetComponentInChildren<PlayerBrowserUIController>(true));
    if (auto* browser = m_playerBrowserController.get()) browser->Display();
    if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
}

void HudObserverControls::OnObserveTargetPicked(bool pickedAPlayer) {
    if (pickedAPlayer) {
        // A hit ends pick mode; a miss leaves the toggle on, so the next tap can try again.
        if (auto* t = pickTargetToggle.get()) t->SetIsOn(false);
        return;
    }
    auto* line = m_hud.notices().topMessages();
    // Pushed only while no timed message is queued, so that several misses in a row don't pile up
    // the same notice.
    if (line && line->timedMsgQueueCount() == 0) line->PushTimedMessage(Tr::ui("No other player nearby"), 2);
}

}  // namespace game
