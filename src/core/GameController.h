#pragma once
// The online game session: the change stream of the session's own records (apocalypse, monument calls,
// grave moves, speech at map cells).
#include "core/ChangeStream.h"
#include "core/UpdateRecords.h"

namespace game {

class GameController : public ChangeStream<GameController> {
public:
    using ChangeStream<GameController>::Execute;

    void Execute(ApocalypseUpdate& update);
    void Execute(MonumentCallUpdate& update);
    void Execute(GraveMoveUpdate& update);
    void Execute(LocationSpeechUpdate& update);
};

}  // namespace game
