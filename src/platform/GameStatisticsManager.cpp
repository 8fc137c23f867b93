/*
 * Follows the user's online games through the game-event hub and keeps the figures both in memory
 * and in the preferences. Load fills the memory copy at wake-up; from then on each hub that starts
 * for an online game gets fresh listeners. A birth of the user's own player starts the clock and
 * records the public game, and the end of the session adds the elapsed time and updates the age
 * record and the count. Nothing is recorded while the user observes.
 */
#include "platform/GameStatisticsManager.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/NumberText.h"
#include "core/UtcDate.h"
#include "core/GameEventManager.h"
#include "core/services/IServerList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"

namespace game {

namespace {

// A stored date keeps its ticks in the low 62 bits and its kind in the two bits above them.
constexpr int64_t kTicksMask = (int64_t(1) << 62) - 1;
constexpr uint64_t kUtcKind = 1;

engine::Preferences& Prefs() { return engine::Engine::Current().prefs(); }

// Stored with "." as the decimal point whatever the device's number format (general form, 15 significant
// digits), so a change of the device's locale never makes the stored play time unreadable.
std::string InvariantNumberText(double v) {
    // The buffer has ample room for 15 significant digits with sign and exponent; "0" is stored
    // should the conversion fail.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Reads the invariant form, else a text written in a decimal-comma format; 0 when neither.
double ReadNumberText(std::string text) {
    // The text is tried as it stands first, so only one that cannot be read has its commas
    // replaced: "12,5" is then read as 12.5.
    if (auto v = ReadNumber<double>(text)) return *v;
    for (auto& c : text)
        if (c == ',') c = '.';
    return ReadNumber<double>(text).value_or(0);
}

}  // namespace

int64_t GameStatisticsManager::ToStoredDate(int64_t utcMillis) {
    // The work is done unsigned, so that the mask and the shift stay clear of the sign bit. Kind 1
    // sets bit 62 alone and the result is positive: 100 ticks become 4611686018427388004.
    return static_cast<int64_t>((static_cast<uint64_t>(UtcDate::MillisToTicks(utcMillis)) & kTicksMask) | (kUtcKind << 62));
}

bool GameStatisticsManager::FromStoredDate(int64_t stored, int64_t& utcMillis) {
    // The kind bits are dropped whatever they hold, which also rules out a negative count. On
    // failure utcMillis is left as it was.
    const int64_t ticks = stored & kTicksMask;
    if (ticks > UtcDate::kMaxTicks) return false;
    utcMillis = UtcDate::TicksToMillis(ticks);
    return true;
}

void GameStatisticsManager::AwakeInstance() {
    // Read as the manager comes up, so that the lobby made right after it finds the statistics.
    Load();
    // One subscription serves all later games, as the event passes the hub of the game that
    // starts.
    m_instanceStart = GameEventManager::instanceStartEvent().Subscribe(
        [this](GameEventManager& hub, EGameType type) { RegisterGameEventListeners(hub, type); });
}

void GameStatisticsManager::Load() {
    auto& prefs = Prefs();
    m_data.totalSessionTime = ReadNumberText(prefs.GetString(kTotalSessionTimeTag, "0"));
    m_data.longestLivedAge = prefs.GetFloat(kLongestLivedAgeTag, 0);
    m_data.totalSessions = prefs.GetInt(kTotalSessionsTag, 0);
    m_data.lastNormalPlayTime = ReadNumber<int64_t>(prefs.GetString(kLastNormalPlayTimeTag, "0")).value_or(0);
    m_data.lastNormalFinishTime = ReadNumber<int64_t>(prefs.GetString(kLastNormalFinishTimeTag, "0")).value_or(0);
    ReadPublicGamesFromPrefs();
}

void GameStatisticsManager::ReadPublicGamesFromPrefs() {
    auto& prefs = Prefs();
    // Emptied first so that a second read does not double the entries. A missing or unreadable
    // slot is passed over and the later ones move up, so an index in the list need not match its
    // slot number.
    m_data.recentPublicGames.clear();
    for (int i = 0; i < kRecentGamesCount; ++i) {
        const std::string text = prefs.GetString(kPublicGamesBaseTag + std::to_string(i), "");
        if (text.empty()) continue;
        const auto stored = ReadNumber<int64_t>(text);
        int64_t millis = 0;
        if (!stored || !FromStoredDate(*stored, millis)) continue;
        m_data.recentPublicGames.push_back(millis);
    }
}

void GameStatisticsManager::WritePublicGamesToPrefs() {
    auto& prefs = Prefs();
    const int n = static_cast<int>(m_data.recentPublicGames.size());
    for (int i = 0; i < n; ++i)
        prefs.SetString(kPublicGamesBaseTag + std::to_string(i), std::to_string(ToStoredDate(m_data.recentPublicGames[i])));
    // The slots past the end are deleted, else a shorter list would bring back old entries at the
    // next read.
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
    // The ordered form prints the members in the order they are added here, not by name.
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
    // With no player manager the user counts as playing.
    auto* players = PlayerManager::singleton();
    return players && players->isObserver();
}

void GameStatisticsManager::RegisterGameEventListeners(GameEventManager& hub, EGameType type) {
    if (type != EGameType::OnlineGame) return;
    // The earlier game's listeners go first, else its events would be counted along with the new
    // ones. A start time of -1 means that no birth has been seen yet.
    m_gameListeners.Clear();
    m_gameListeners += hub.playerBornEvent().Subscribe([this](PlayerController* p) { OnAnyPlayerBorn(p); });
    m_gameListeners += hub.sessionTerminationEvent().Subscribe(
        [this](float age, EDeathReason reason, int weapon) { OnSessionTerminate(age, reason, weapon); });
    m_startTime = -1;
}

void GameStatisticsManager::OnAnyPlayerBorn(PlayerController* player) {
    // Other players' births raise the same event and must not restart the user's clock.
    if (!player || !player->isSelfPlayer() || Observing()) return;
    m_startTime = static_cast<float>(engine::Engine::Current().time().unscaledTime());
    setLastNormalPlayTime(UtcDate::NowTicks());
    RecordIfPublicGame();
}

void GameStatisticsManager::RecordIfPublicGame() {
    // Without a server list the game counts as public.
    if (auto* servers = IServerList::current(); servers && servers->joinsPrivateServer()) return;
    // Room is made before the new entry is added: with ten entries the oldest is dropped, so the
    // list never grows past ten and stays oldest first.
    auto& list = m_data.recentPublicGames;
    while (static_cast<int>(list.size()) >= kRecentGamesCount) list.erase(list.begin());
    list.push_back(UtcDate::NowMillis());
    WritePublicGamesToPrefs();
}

void GameStatisticsManager::OnSessionTerminate(float age, EDeathReason reason, int) {
    if (Observing()) return;
    // With no birth seen there is no time to add and no finish to store, but the age and the count
    // below are still handled. The clock is unscaled, so the game's time scale has no effect: a
    // start at 100 and an end at 400 add 300 seconds.
    if (m_startTime > 0) {
        setTotalSessionTime(m_data.totalSessionTime +
                            (engine::Engine::Current().time().unscaledTime() - static_cast<double>(m_startTime)));
        setLastNormalFinishTime(UtcDate::NowTicks());
    }
    if (age > m_data.longestLivedAge) setLongestLivedAge(age);
    // A lost connection or a manual quit is not a finished game, though its time and age have been
    // counted above.
    if (reason != EDeathReason::Disconnected && reason != EDeathReason::ManuallyQuit) setTotalSessions(m_data.totalSessions + 1);
}

}  // namespace game
