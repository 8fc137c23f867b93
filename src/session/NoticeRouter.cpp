#include "session/NoticeRouter.h"

#include "core/GameEventManager.h"
#include "engine/Base64.h"
#include "engine/Utf8.h"
#include "players/PlayerManager.h"
#include "session/MapRecordRouter.h"
#include "world/GridCells.h"

namespace game {

namespace {

// Raises the event of the scene's manager (none: nobody hears it).
template <typename Pick, typename... Args>
void Raise(Pick pick, Args&&... args) {
    if (auto* events = GameEventManager::singleton()) (events->*pick)().Raise(std::forward<Args>(args)...);
}

}  // namespace

void NoticeRouter::Notify(const std::string& message, const std::string& language, float minShowSeconds,
                          float maxShowSeconds, bool isPrivate) {
    if (isPrivate) {
        auto* players = PlayerManager::singleton();
        if (!players || !players->selfPlayer() || players->isObserver()) return;
    }
    Raise(&GameEventManager::notificationEvent, message, language, minShowSeconds, maxShowSeconds);
}

void NoticeRouter::Apply(ApocalypseUpdate&) {
    m_apocalypseTriggered = true;
    Raise(&GameEventManager::apocalypseEvent);
}

void NoticeRouter::Apply(LocationSpeechUpdate& update) {
    std::string text = update.text;
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    if (auto decoded = engine::Base64Decode(text); decoded && engine::IsValidUtf8(*decoded)) text = *decoded;
    const engine::Vec2Int cell = GridCell(update.posX, update.posY, m_map.Anchor());
    Raise(&GameEventManager::locationSpeechUpdateEvent, cell.x, cell.y, text);
}

void NoticeRouter::CurseTokens(int tokens) { Raise(&GameEventManager::curseTokenUpdateEvent, tokens); }

void NoticeRouter::SoftShutdown(int seconds) { Raise(&GameEventManager::serverSoftShutdownEvent, seconds); }

void NoticeRouter::PowerlessMode(bool on, int seconds) { Raise(&GameEventManager::powerlessModeUpdateEvent, on, seconds); }

void NoticeRouter::ObservedTargetChanged(int targetId) { Raise(&GameEventManager::observedTargetChangedEvent, targetId); }

void NoticeRouter::ExtraBenefitsChanged() { Raise(&GameEventManager::extraBenefitsChangedEvent); }

}  // namespace game
