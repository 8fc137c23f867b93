/*
 * Turns server notices into events and connects those events to the parts of the HUD. WireHud
 * makes the subscriptions, while Notify and the Apply overloads filter or decode what arrives
 * before raising it.
 */
#include "session/NoticeRouter.h"

#include "engine/Base64.h"
#include "engine/Utf8.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "session/MapRecordRouter.h"
#include "world/GridCells.h"

namespace game {

void NoticeRouter::WireHud(engine::Ref<GameUIController> hud) {
    // Dropping the old subscriptions first keeps a second wiring from delivering each event twice.
    // With a null HUD the call just unwires.
    m_hudSubs.Clear();
    if (!hud) return;
    m_hudSubs += m_apocalypseEvent.Subscribe([hud] {
        // The handlers hold a reference and check it on each call, since the HUD may be gone while
        // the subscription still stands.
        if (auto* h = hud.get()) h->notices().ApocalypseTriggered();
    });
    m_hudSubs += m_notificationEvent.Subscribe([hud](const std::string& m, const std::string& l, float a, float b) {
        if (auto* h = hud.get()) h->notices().NotificationReceived(m, l, a, b);
    });
    m_hudSubs += m_curseTokenUpdateEvent.Subscribe([hud](int n) {
        if (auto* h = hud.get()) h->vote().CurseTokenUpdate(n);
    });
    m_hudSubs += m_observedTargetChangedEvent.Subscribe([hud](int id) {
        if (auto* h = hud.get()) h->ObservedTargetChanged(id);
    });
    m_hudSubs += m_extraBenefitsChangedEvent.Subscribe([hud] {
        if (auto* h = hud.get()) h->meters().ExtraBenefitsChanged();
    });
    m_hudSubs += m_locationSpeechUpdateEvent.Subscribe([hud](int x, int y, const std::string& text) {
        if (auto* h = hud.get()) h->speech().LocationSpeechUpdated(x, y, text);
    });
    m_hudSubs += m_serverSoftShutdownEvent.Subscribe([hud](int s) {
        if (auto* h = hud.get()) h->notices().ServerSoftShutdownReceived(s);
    });
    m_hudSubs += m_powerlessModeUpdateEvent.Subscribe([hud](bool on, int s) {
        if (auto* h = hud.get()) h->notices().ServerPowerlessModeUpdated(on, s);
    });
}

void NoticeRouter::Notify(const std::string& message, const std::string& language, float minShowSeconds,
                          float maxShowSeconds, bool isPrivate) {
    if (isPrivate) {
        auto* players = PlayerManager::singleton();
        if (!players || !players->selfPlayer() || players->isObserver()) return;
    }
    m_notificationEvent.Raise(message, language, minShowSeconds, maxShowSeconds);
}

void NoticeRouter::Apply(ApocalypseUpdate&) {
    // Set before the event is raised, so a handler that asks apocalypseTriggered() already gets
    // true.
    m_apocalypseTriggered = true;
    m_apocalypseEvent.Raise();
}

void NoticeRouter::Apply(LocationSpeechUpdate& update) {
    std::string text = update.text;
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    // ":SGk=" loses its colon and decodes to "Hi". The UTF-8 check protects plain words that
    // happen to be valid base64: "Hiya" decodes to the bytes 1E 2C 9A, which are not UTF-8, so it
    // stays "Hiya".
    if (auto decoded = engine::Base64Decode(text); decoded && engine::IsValidUtf8(*decoded)) text = *decoded;
    const engine::Vec2Int cell = GridCell(update.posX, update.posY, m_map.Anchor());
    m_locationSpeechUpdateEvent.Raise(cell.x, cell.y, text);
}

}  // namespace game
