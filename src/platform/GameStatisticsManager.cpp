#include "platform/GameStatisticsManager.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/GameEventManager.h"
#include "core/services/IServerList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"

namespace game {

namespace {

constexpr int64_t kEpochTicks = 621355968000000000LL;  // 1970-01-01 in ticks
constexpr int64_t kMaxTicks = 3155378975999999999LL;   // 9999-12-31 23:59:59.9999999
constexpr int64_t kTicksMask = (int64_t(1) << 62) - 1;
constexpr uint64_t kUtcKind = 1;

engine::Preferences& Prefs() { return engine::Engine::Current().prefs(); }

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

// Stored with "." as the decimal point whatever the device's number format (general form, 15 significant
// digits), so a change of the device's locale never makes the stored play time unreadable.
std::string InvariantNumberText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Reads the invariant form, else a text written in a decimal-comma format; 0 when neither.
double ReadNumberText(std::string text) {
    double v = 0;
    if (ParseNumber(text, v)) return v;
    for (auto& c : text)
        if (c == ',') c = '.';
    return ParseNumber(text, v) ? v : 0;
}

int64_t NowTicks() { return GameStatisticsManager::MillisToTicks(engine::Engine::Current().time().UtcNowMillis()); }

}  // namespace

int64_t GameStatisticsManager::MillisToTicks(int64_t utcMillis) { return utcMillis * 10000 + kEpochTicks; }
int64_t GameStatisticsManager::TicksToMillis(int64_t ticks) { return (ticks - kEpochTicks) / 10000; }

int64_t GameStatisticsManager::ToStoredDate(int64_t utcMillis) {
    return static_cast<int64_t>((static_cast<uint64_t>(MillisToTicks(utcMillis)) & kTicksMask) | (kUtcKind << 62));
}

bool GameStatisticsManager::FromStoredDate(int64_t stored, int64_t& utcMillis) {
    const int64_t ticks = stored & kTicksMask;
    if (ticks > kMaxTicks) return false;
    utcMillis = TicksToMillis(ticks);
    return true;
}

void GameStatisticsManager::AwakeInstance() {
    // Read as the manager comes up, so that the lobby made right after it finds the statistics.
    Load();
    m_instanceStart = GameEventManager::instanceStartEvent().Subscribe(
        [this](GameEventManager& hub, EGameType type) { RegisterGameEventListeners(hub, type); });
}

void GameStatisticsManager::Load() {
    auto& prefs = Prefs();
    m_data.totalSessionTime = ReadNumberText(prefs.GetString(kTotalSessionTimeTag, "0"));
    m_data.longestLivedAge = prefs.GetFloat(kLongestLivedAgeTag, 0);
    m_data.totalSessions = prefs.GetInt(kTotalSessionsTag, 0);
    int64_t t = 0;
    m_data.lastNormalPlayTime = ParseNumber(prefs.GetString(kLastNormalPlayTimeTag, "0"), t) ? t : 0;
    t = 0;
    m_data.lastNormalFinishTime = ParseNumber(prefs.GetString(kLastNormalFinishTimeTag, "0"), t) ? t : 0;
    ReadPublicGamesFromPrefs();
}

void GameStatisticsManager::ReadPublicGamesFromPrefs() {
    auto& prefs = Prefs();
    m_data.recentPublicGames.clear();
    for (int i = 0; i < kRecentGamesCount; ++i) {
        const std::string text = prefs.GetString(kPublicGamesBaseTag + std::to_string(i), "");
        if (text.empty()) continue;
        int64_t stored = 0, millis = 0;
        if (!ParseNumber(text, stored) || !FromStoredDate(stored, millis)) continue;
        m_data.recentPublicGames.push_back(millis);
    }
}

void GameStatisticsManager::WritePublicGamesToPrefs() {
    auto& prefs = Prefs();
    const int n = static_cast<int>(m_data.recentPublicGames.size());
    for (int i = 0; i < n; ++i)
        prefs.SetString(kPublicGamesBaseTag + std::to_string(i), std::to_string(ToStoredDate(m_data.recentPublicGames[i])));
    for (int i = n; i < kRecentGamesCount; ++i) prefs.DeleteKey(kPublicGamesBaseTag + std::to_string(i));
}

void GameStatisticsManager::setTotalSessionTime(double v) {
    m_data.totalSessionTime = v;
    Prefs().SetString(kTotalSessionTimeTag, InvariantNumberText(v));
    Prefs().Save();
}

void GameStatisticsManager::setLongestLivedAge(float v) {
    m_data.longestLivedAge = v;
    Prefs().SetFloat(kLongestLivedAgeTag, v);
    Prefs().Save();
}

void GameStatisticsManager::setTotalSessions(int32_t v) {
    m_data.totalSessions = v;
    Prefs().SetInt(kTotalSessionsTag, v);
    Prefs().Save();
}

void GameStatisticsManager::setLastNormalPlayTime(int64_t ticks) {
    m_data.lastNormalPlayTime = ticks;
    Prefs().SetString(kLastNormalPlayTimeTag, std::to_string(ticks));
    Prefs().Save();
}

void GameStatisticsManager::setLastNormalFinishTime(int64_t ticks) {
    m_data.lastNormalFinishTime = ticks;
    Prefs().SetString(kLastNormalFinishTimeTag, std::to_string(ticks));
    Prefs().Save();
}

void GameStatisticsManager::PrettyPrint() const {
    nlohmann::ordered_json j;
    j["totalSessionTime"] = m_data.totalSessionTime;
    j["longestLivedAge"] = m_data.longestLivedAge;
    j["totalSessions"] = m_data.totalSessions;
    j["lastNormalPlayTime"] = m_data.lastNormalPlayTime;
    j["lastNormalFinishTime"] = m_data.lastNormalFinishTime;
    j["recentPublicGames"] = m_data.recentPublicGames;
    engine::LogInfo("GameStatistics:\n" + j.dump(2));
}

bool GameStatisticsManager::Observing() {
    auto* players = PlayerManager::singleton();
    return players && players->isObserver();
}

void GameStatisticsManager::RegisterGameEventListeners(GameEventManager& hub, EGameType type) {
    if (type != EGameType::OnlineGame) return;
    m_gameListeners.Clear();
    m_gameListeners += hub.playerBornEvent().Subscribe([this](PlayerController* p) { OnAnyPlayerBorn(p); });
    m_gameListeners += hub.sessionTerminationEvent().Subscribe(
        [this](float age, EDeathReason reason, int weapon) { OnSessionTerminate(age, reason, weapon); });
    m_startTime = -1;
}

void GameStatisticsManager::OnAnyPlayerBorn(PlayerController* player) {
    if (!player || !player->isSelfPlayer() || Observing()) return;
    m_startTime = static_cast<float>(engine::Engine::Current().time().unscaledTime());
    setLastNormalPlayTime(NowTicks());
    RecordIfPublicGame();
}

void GameStatisticsManager::RecordIfPublicGame() {
    if (auto* servers = IServerList::current(); servers && servers->joinsPrivateServer()) return;
    auto& list = m_data.recentPublicGames;
    while (static_cast<int>(list.size()) >= kRecentGamesCount) list.erase(list.begin());
    list.push_back(engine::Engine::Current().time().UtcNowMillis());
    WritePublicGamesToPrefs();
}

void GameStatisticsManager::OnSessionTerminate(float age, EDeathReason reason, int) {
    if (Observing()) return;
    if (m_startTime > 0) {
        setTotalSessionTime(m_data.totalSessionTime +
                            (engine::Engine::Current().time().unscaledTime() - static_cast<double>(m_startTime)));
        setLastNormalFinishTime(NowTicks());
    }
    if (age > m_data.longestLivedAge) setLongestLivedAge(age);
    if (reason != EDeathReason::Disconnected && reason != EDeathReason::ManuallyQuit) setTotalSessions(m_data.totalSessions + 1);
}

}  // namespace game
