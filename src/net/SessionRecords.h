#pragma once
// The session records of the game server's messages: frame-bound records whose target is the game session
// itself (they apply once the server frame tick has moved past the tick in which they were made). The parser
// makes them and the processor receives them, so they live beside the processor; the session, which applies
// them, defines their Execute.
#include <string>

#include "core/DeferrableChange.h"

namespace game {

class GameController;

class SessionFrameChange : public FrameChange<GameController> {
public:
    bool IsReadyInFrame(GameController&, bool) override { return true; }
};

class ApocalypseUpdate : public SessionFrameChange {
public:
    void Execute(GameController& target) override;
};

class MonumentCallUpdate : public SessionFrameChange {
public:
    void Execute(GameController& target) override;

    int posX = 0, posY = 0, monumentId = 0;
};

class GraveMoveUpdate : public SessionFrameChange {
public:
    void Execute(GameController& target) override;

    int srcPosX = 0, srcPosY = 0, dstPosX = 0, dstPosY = 0;
};

class LocationSpeechUpdate : public SessionFrameChange {
public:
    void Execute(GameController& target) override;

    int posX = 0, posY = 0;
    std::string text;
};

}  // namespace game
