#pragma once
// The user's played lives, kept on this device: one entry per life (player id, server id, lineage id), in the
// order played, stored as a JSON array under the preference "playedLifeKeys" and saved at each change. Made on
// first use; the format is in docs/stored-records.md.
#include <string>
#include <vector>

namespace game {

struct LifeKey {
    int playerId = 0;
    std::string serverId;
    std::string lineageId;
    bool operator==(const LifeKey&) const = default;
};

class LocalRecordsManager {
public:
    static constexpr const char* kPlayedLifeKeysTag = "playedLifeKeys";
    // Where a stored list that does not parse is set aside, so that nothing stored is lost.
    static constexpr const char* kSetAsideTag = "playedLifeKeys.unreadable";

    static LocalRecordsManager& instance();
    static void ResetInstance();

    // Appends the life and stores the whole list, unless the last recorded life has the same player id and
    // server id.
    void AddLifeKey(int playerId, const std::string& serverId, const std::string& lineageId);
    const std::vector<LifeKey>& playedLives() const { return m_lives; }

private:
    LocalRecordsManager();
    std::vector<LifeKey> m_lives;
};

}  // namespace game
