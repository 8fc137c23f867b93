#pragma once
// The session's room for notices: what the server tells the player beside the world (notifications, curse
// tokens, a coming shutdown, the powerless mode, the apocalypse, speech at a map cell) becomes an event of the
// scene's GameEventManager, which the in-game HUD hears. The session's life raises the two that come of its own
// work (another watched player, a change of the extra food) through it as well.
#include <string>

#include "net/SessionRecords.h"

namespace game {

class MapRecordRouter;

class NoticeRouter {
public:
    explicit NoticeRouter(const MapRecordRouter& map) : m_map(map) {}

    // A new session: no apocalypse yet.
    void Reset() { m_apocalypseTriggered = false; }

    // Private notices are for a playing self player only.
    void Notify(const std::string& message, const std::string& language, float minShowSeconds, float maxShowSeconds,
                bool isPrivate);
    void Apply(ApocalypseUpdate& update);
    // The text may be base64 of UTF-8 after a ':'; the cell is turned into the map's.
    void Apply(LocationSpeechUpdate& update);
    bool apocalypseTriggered() const { return m_apocalypseTriggered; }
    void CurseTokens(int tokens);
    void SoftShutdown(int forceShutdownInSeconds);
    void PowerlessMode(bool powerlessOn, int shutdownInSeconds);
    void ObservedTargetChanged(int targetId);
    void ExtraBenefitsChanged();

private:
    const MapRecordRouter& m_map;
    bool m_apocalypseTriggered = false;
};

}  // namespace game
