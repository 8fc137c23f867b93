#pragma once
// The HUD's top message line: timed messages first, then the newest permanent one, pulsing, until it is replaced.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace game {

class TopMessageController {
public:
    // The line's routine runs on the owner.
    TopMessageController(engine::Component& owner, engine::GameObject* line);
    ~TopMessageController();

    void PushTimedMessage(const std::string& text, float seconds);
    // Appends a permanent message; none ends the current permanent message.
    void SetPermanentMessage(std::optional<std::string> text);
    size_t timedMsgQueueCount() const { return m_timedMsgQueue.size(); }
    // Empties both queues and starts the line anew.
    void Reset();
    // Empties both queues and stops the line (a Reset starts it again).
    void Stop();

private:
    engine::Routine Run();
    engine::Routine SetText(std::optional<std::string> text);
    float alpha() const;
    void SetAlpha(float a);

    std::deque<std::optional<std::string>> m_permanentMsgQueue;
    std::deque<std::pair<std::string, float>> m_timedMsgQueue;
    engine::Ref<engine::GameObject> m_topMsgGO;
    engine::Ref<engine::ui::CanvasGroup> m_topCG;
    engine::Ref<engine::ui::Text> m_topMsgTxt;
    engine::Component& m_owner;
    std::shared_ptr<engine::RoutineState> m_run;
};

}  // namespace game
