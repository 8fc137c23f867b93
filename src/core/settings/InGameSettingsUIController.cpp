/*
 * Fills and shows the in-game settings list. Show makes each missing row from its template, gives
 * it the current value and a callback that passes the new one to GlobalSettingsManager, sets up
 * the quit button and then activates the object. Hide only deactivates it, so the rows stay for
 * the next Show.
 */
#include "core/settings/InGameSettingsUIController.h"

#include "core/GlobalSettingsManager.h"
#include "core/settings/SettingsRows.h"
#include "engine/Input.h"
#include "engine/ui/Templates.h"

namespace game {

void InGameSettingsUIController::Awake() {
    if (auto* b = closeButton.get()) m_close = b->onClick().Subscribe([this] { Hide(); });
}

// Reuses a row while its reference is set; otherwise instantiates the template under listRoot, or
// under this object when there is no listRoot. The result is null when no object was made or it
// carries no T, and Show then leaves that row out.
template <typename T>
T* InGameSettingsUIController::Row(engine::Ref<T>& row, const std::string& templ) {
    if (!row) {
        auto* root = listRoot.get() ? listRoot.get() : &gameObject();
        if (auto* o = engine::ui::InstantiateUnder(templ, root)) row = engine::Ref<T>(o->GetComponent<T>());
    }
    return row.get();
}

void InGameSettingsUIController::Show(bool showQuit, const IFeatureCombo*, std::function<void()>,
                                      std::function<void()> quitCB) {
    if (auto* r = Row(m_fpsController, fpsTemplate))
        r->Show(GlobalSettingsManager::instance().targetFPSLevel(),
                [](int level) { GlobalSettingsManager::instance().SetTargetFPSLevel(level); });
    if (auto* r = Row(m_cameraSizeController, cameraSizeTemplate)) {
        r->Enable(true);
        r->Show(GlobalSettingsManager::instance().cameraSizeLevel(),
                [](int level) { GlobalSettingsManager::instance().SetCameraSizeLevel(level); });
    }
    if (auto* r = Row(m_orientationController, orientationTemplate))
        r->Show(GlobalSettingsManager::instance().orientationMode(),
                [](int mode) { GlobalSettingsManager::instance().SetOrientationMode(mode); });
    if (auto* r = Row(m_muteSoundController, muteSoundTemplate))
        r->Show(GlobalSettingsManager::instance().muteSound(),
                [](bool on) { GlobalSettingsManager::instance().SetMuteSound(on); });
    if (auto* b = quitButton.get()) {
        // The callback of an earlier Show is dropped even when the button is hidden this time.
        m_quit.Reset();
        b->gameObject().SetActive(showQuit);
        if (showQuit)
            m_quit = b->onClick().Subscribe([cb = std::move(quitCB)] {
                if (cb) cb();
            });
    }
    gameObject().SetActive(true);
}

void InGameSettingsUIController::Hide() { gameObject().SetActive(false); }

void InGameSettingsUIController::Update() {
    auto& in = engine::Input::Get();
    if (in.UseKeyDown(engine::Key::Escape) || in.UseKeyDown(engine::Key::Back)) Hide();
}

}  // namespace game
