#pragma once
// The user's local play statistics: the time played, the longest age reached, the games finished, when the
// last timed game started and ended, and when the user entered each of the last 10 games on public servers.
// Gathered from the game-event hub of each online game and stored in the preferences when they change. The
// server classifier reads the first three; the play cooldown counts the public-game entries.
#include <cstdint>
#include <vector>

#include "core/EDeathReason.h"
#include "core/Singleton.h"
#include "core/services/IGameStatisticsProvider.h"
#include "engine/Event.h"

namespace game {

class GameEventManager;
class PlayerController;
enum class EGameType;

class GameStatisticsManager : public Singleton<GameStatisticsManager, SingletonRule::FirstAwakeKept>,
                              public IGameStatisticsProvider {
public:
    static constexpr const char* kTotalSessionTimeTag = "playedTotalSessionTime";
    static constexpr const char* kLongestLivedAgeTag = "playedLongestLivedAge";
    static constexpr const char* kTotalSessionsTag = "playedSessionCount";
    static constexpr const char* kLastNormalPlayTimeTag = "lastNormalPlayTimeInUTC";
    static constexpr const char* kLastNormalFinishTimeTag = "lastNormalFinishTimeInUTC";
    static constexpr const char* kPublicGamesBaseTag = "enteredPublicGame";
    static constexpr int kRecentGamesCount = 10;

    struct DataBlock {
        double totalSessionTime = 0;   // seconds
        float longestLivedAge = 0;     // years
        int32_t totalSessions = 0;
        int64_t lastNormalPlayTime = 0;    // ticks
        int64_t lastNormalFinishTime = 0;  // ticks
        std::vector<int64_t> recentPublicGames;  // UTC milliseconds since 1970, oldest first
    };

    // The stored form of a UTC instant: its ticks (core/UtcDate.h) with the UTC kind in the top two bits.
    static int64_t ToStoredDate(int64_t utcMillis);
    // The instant of a stored date; false when it is not a valid date.
    static bool FromStoredDate(int64_t stored, int64_t& utcMillis);

    double totalSessionTime() const override { return m_data.totalSessionTime; }
    float longestLivedAge() const override { return m_data.longestLivedAge; }
    int32_t totalSessions() const override { return m_data.totalSessions; }
    int64_t lastNormalPlayTime() const { return m_data.lastNormalPlayTime; }
    int64_t lastNormalFinishTime() const { return m_data.lastNormalFinishTime; }
    std::vector<int64_t> recentPublicGames() const { return m_data.recentPublicGames; }
    bool isPaidUser() const { return false; }

    // Each stores its value at once.
    void setTotalSessionTime(double v);
    void setLongestLivedAge(float v);
    void setTotalSessions(int32_t v);
    void setLastNormalPlayTime(int64_t ticks);
    void setLastNormalFinishTime(int64_t ticks);

    void PrettyPrint() const;

    void RegisterGameEventListeners(GameEventManager& hub, EGameType type);
    void OnAnyPlayerBorn(PlayerController* player);
    void OnSessionTerminate(float age, EDeathReason reason, int weaponId);
    void RecordIfPublicGame();
    void ReadPublicGamesFromPrefs();
    void WritePublicGamesToPrefs();

    void AwakeInstance() override;

private:
    void Load();
    static bool Observing();
    DataBlock m_data;
    float m_startTime = -1;
    engine::Subscription m_instanceStart;
    engine::SubscriptionSet m_gameListeners;
};

}  // namespace game
