#pragma once
// The session's room for notices: what the server tells the player beside the world (notifications, curse
// tokens, a coming shutdown, the powerless mode, the apocalypse, speech at a map cell) becomes an event of the
// session, and the in-game HUD listens to every one of them. The session's life raises the two that come of
// its own work (another watched player, a change of the extra food).
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "net/SessionRecords.h"

namespace game {

class GameUIController;
class MapRecordRouter;

class NoticeRouter {
public:
    explicit NoticeRouter(const MapRecordRouter& map) : m_map(map) {}

    // A new session: no apocalypse yet.
    void Reset() { m_apocalypseTriggered = false; }
    // The HUD hears every session event from now on (none for none).
    void WireHud(engine::Ref<GameUIController> hud);

    // Private notices are for a playing self player only.
    void Notify(const std::string& message, const std::string& language, float minShowSeconds, float maxShowSeconds,
                bool isPrivate);
    void Apply(ApocalypseUpdate& update);
    // The text may be base64 of UTF-8 after a ':'; the cell is turned into the map's.
    void Apply(LocationSpeechUpdate& update);
    bool apocalypseTriggered() const { return m_apocalypseTriggered; }

    // ---- the session events
    engine::Event<>& apocalypseEvent() { return m_apocalypseEvent; }
    engine::Event<const std::string&, const std::string&, float, float>& notificationEvent() {
        return m_notificationEvent;
    }
    engine::Event<int>& curseTokenUpdateEvent() { return m_curseTokenUpdateEvent; }
    engine::Event<int>& observedTargetChangedEvent() { return m_observedTargetChangedEvent; }
    engine::Event<>& extraBenefitsChangedEvent() { return m_extraBenefitsChangedEvent; }
    engine::Event<int, int, const std::string&>& locationSpeechUpdateEvent() { return m_locationSpeechUpdateEvent; }
    engine::Event<int>& serverSoftShutdownEvent() { return m_serverSoftShutdownEvent; }
    engine::Event<bool, int>& powerlessModeUpdateEvent() { return m_powerlessModeUpdateEvent; }

private:
    const MapRecordRouter& m_map;
    bool m_apocalypseTriggered = false;
    engine::Event<> m_apocalypseEvent;
    engine::Event<const std::string&, const std::string&, float, float> m_notificationEvent;
    engine::Event<int> m_curseTokenUpdateEvent;
    engine::Event<int> m_observedTargetChangedEvent;
    engine::Event<> m_extraBenefitsChangedEvent;
    engine::Event<int, int, const std::string&> m_locationSpeechUpdateEvent;
    engine::Event<int> m_serverSoftShutdownEvent;
    engine::Event<bool, int> m_powerlessModeUpdateEvent;
    engine::SubscriptionSet m_hudSubs;
};

}  // namespace game
