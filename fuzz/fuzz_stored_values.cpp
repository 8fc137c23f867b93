// Fuzzes the JSON values the game keeps inside the preference file: the event tickets of the server browser
// and the played lives of the local records. The first byte picks the value, the rest is its stored text. A
// value that reads is used as the game uses it, written back and must read again as the same.
#include <cstdint>
#include <string>
#include <vector>

#include "core/services/LocalRecordsManager.h"
#include "engine/Object.h"
#include "lobby/GameServerManager.h"
#include "support/FuzzHarness.h"

namespace {

// The tickets a browser made now reads from the stored value; it is gone before it could start listing.
std::vector<game::EventTicket> ReadTickets() {
    auto* node = engine::GameObject::Create("servers");
    auto* servers = node->AddComponent<game::GameServerManager>();
    std::vector<game::EventTicket> tickets = servers->tickets();
    for (const auto& t : tickets) {
        (void)servers->GetActiveEventTicket(t.eventId);
        (void)servers->GetEventTicket(t.eventId, t.ticketId);
    }
    node->SetActive(false);
    engine::GameObject::Destroy(node);
    return tickets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& eng = fuzzing::SharedEngine();
    static const bool scene = (fuzzing::LoadEmptyScene("stored values"), true);
    (void)scene;
    fuzzing::InputReader in(data, size);
    const bool tickets = in.Byte() % 2 == 0;
    const std::string text(in.Rest());
    auto& prefs = eng.prefs();
    prefs.DeleteAll();
    if (tickets) {
        prefs.SetString(game::GameServerManager::kEventTicketsTag, text);
        const auto first = ReadTickets();
        eng.Step();
        const auto again = ReadTickets();
        eng.Step();
        if (again.size() > first.size()) __builtin_trap();
    } else {
        prefs.SetString(game::LocalRecordsManager::kPlayedLifeKeysTag, text);
        game::LocalRecordsManager::ResetInstance();
        auto& records = game::LocalRecordsManager::instance();
        const auto lives = records.playedLives();
        if (!lives.empty()) records.AddLifeKey(lives.back().playerId + 1, lives.back().serverId, lives.back().lineageId);
        game::LocalRecordsManager::ResetInstance();
        const auto& again = game::LocalRecordsManager::instance().playedLives();
        if (!lives.empty() && again.size() != lives.size() + 1) __builtin_trap();
        if (lives.empty() && !prefs.HasKey(game::LocalRecordsManager::kPlayedLifeKeysTag) &&
            !prefs.HasKey(game::LocalRecordsManager::kSetAsideTag) && !text.empty())
            __builtin_trap();  // an unreadable list is set aside, never lost
        game::LocalRecordsManager::ResetInstance();
    }
    return 0;
}
