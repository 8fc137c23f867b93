/*
 * Loads the list of played lives when the instance is first made and rewrites the whole list on
 * each added life. A stored list is accepted entirely or not at all: one bad entry moves the full
 * text to the set-aside key and the manager starts empty.
 */
#include "core/services/LocalRecordsManager.h"

#include <memory>
#include <nlohmann/json.hpp>

#include <limits>

#include "engine/Engine.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"

namespace game {

namespace {
std::unique_ptr<LocalRecordsManager>& Slot() {
    static std::unique_ptr<LocalRecordsManager> slot;
    return slot;
}
}  // namespace

LocalRecordsManager& LocalRecordsManager::instance() {
    // The constructor is private, so std::make_unique could not call it.
    if (!Slot()) Slot().reset(new LocalRecordsManager());
    return *Slot();
}

// References obtained from instance() dangle after this; the next call to it reads the preferences
// again.
void LocalRecordsManager::ResetInstance() { Slot().reset(); }

LocalRecordsManager::LocalRecordsManager() {
    auto& prefs = engine::Engine::Current().prefs();
    if (!prefs.HasKey(kPlayedLifeKeysTag)) return;
    const std::string text = prefs.GetString(kPlayedLifeKeysTag);
    try {
        const auto list = nlohmann::json::parse(text);
        if (!list.is_array()) throw std::runtime_error("not an array");
        // Filled apart from m_lives, so an exception halfway through leaves no partial list
        // behind.
        std::vector<LifeKey> lives;
        for (const auto& e : list) {
            // at() throws on a missing key, and a number outside the int range gives none; both
            // end in the handler below.
            const auto id = engine::JsonWholeNumber(e.at("playerId"), std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max());
            if (!id) throw std::runtime_error("a player id is not a whole number of the int range");
            lives.push_back({static_cast<int>(*id), e.at("serverId").get<std::string>(),
                             e.at("lineageId").get<std::string>()});
        }
        m_lives = std::move(lives);
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten by the next life.
        engine::LogError(std::string("The stored played lives do not parse (") + e.what() + "); they are set aside under " +
                         kSetAsideTag + ".");
        // The copy is made before the original is deleted, and one save covers both. An earlier
        // set-aside text is replaced.
        prefs.SetString(kSetAsideTag, text);
        prefs.DeleteKey(kPlayedLifeKeysTag);
        prefs.Save();
    }
}

void LocalRecordsManager::AddLifeKey(int playerId, const std::string& serverId, const std::string& lineageId) {
    // Only the last entry is compared, and its lineage id is ignored. Playing A, B, then A again
    // gives three entries.
    if (!m_lives.empty() && m_lives.back().playerId == playerId && m_lives.back().serverId == serverId) return;
    m_lives.push_back({playerId, serverId, lineageId});
    auto list = nlohmann::json::array();
    for (const auto& l : m_lives) {
        // Each member set in place (a braced list would build every member and pair twice, then copy them).
        auto& entry = list.emplace_back(nlohmann::json::object());
        entry["playerId"] = l.playerId;
        entry["serverId"] = l.serverId;
        entry["lineageId"] = l.lineageId;
    }
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(kPlayedLifeKeysTag, list.dump());
    prefs.Save();
}

}  // namespace game
