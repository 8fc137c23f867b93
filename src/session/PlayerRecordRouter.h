#pragma once
// The session's room for player records: a record goes to the shown player of its id (or that player's
// placeholder), a record of the self player to the self player; the first status of a player far from the self
// player makes a placeholder, a near one a shown player. The players' marks on the map (home markers, monuments,
// graves) and the family language go to the registry, the life score to its manager. A cell beyond the map's
// range from its anchor makes the record malformed (CellRangeError, world/GridCells.h): it changes nothing.
#include <memory>
#include <string>

#include "core/DeferrableChange.h"
#include "net/SessionRecords.h"
#include "players/PlayerRecords.h"

namespace game {

class MapRecordRouter;
class PlayerController;

class PlayerRecordRouter {
public:
    explicit PlayerRecordRouter(const MapRecordRouter& map) : m_map(map) {}

    void RouteStatus(int playerId, std::shared_ptr<PlayerStatusUpdate> update);
    // A record for the shown player or its placeholder; dropped for an id the registry does not know.
    void ToPlayer(int playerId, std::shared_ptr<DeferrableChange<PlayerController>> update);
    // A record of the self player; dropped while there is none.
    void ToSelf(std::shared_ptr<DeferrableChange<PlayerController>> update);
    void RouteLifeScore(std::shared_ptr<PlayerLifeScoreUpdate> update);

    void SetFamilyLanguage(const std::string& familyLanguage);
    void SetHomeMarker(int x, int y, bool type, bool remove);
    void Apply(MonumentCallUpdate& update);
    void Apply(GraveMoveUpdate& update);

private:
    const MapRecordRouter& m_map;
};

}  // namespace game
