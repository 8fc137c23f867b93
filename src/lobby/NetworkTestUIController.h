#pragma once
// The network diagnosis dialog: connectivity, the head server's name resolution, a test download and pings,
// written as coloured lines. The host names and the expected address are settings.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class NetworkTestUIController : public engine::Component {
public:
    static constexpr const char* kHeadHostSetting = "NetworkTestHeadHost";
    static constexpr const char* kHeadAddressSetting = "NetworkTestHeadAddress";
    static constexpr const char* kTestHostSetting = "NetworkTestHost";
    static constexpr const char* kTestPortSetting = "NetworkTestPort";
    static constexpr const char* kPublicHostSetting = "NetworkTestPublicHost";
    static constexpr int kTestPort = 7602;
    static constexpr double kPingWaitSeconds = 4;

    struct TestResponse {
        bool success = false;
    };

    engine::Ref<engine::ui::Button> startButton;
    engine::Ref<engine::ui::Button> cancelButton;
    engine::Ref<engine::ui::Text> statusText;

    void Start() override;
    void OnStartClicked();
    void ShowDoing(const std::string& text);
    bool done() const { return m_done; }
    const std::string& text() const { return m_text; }

private:
    engine::Routine RunTest();
    void Error(const std::string& message);
    void Warning(const std::string& message);
    void Info(const std::string& message);
    void Add(const std::string& line);
    void SetDone();
    // Pings the address, waiting at most kPingWaitSeconds of unscaled time; the time, or -1 when not done.
    engine::Routine PingWithin(std::string address, int* result);

    std::string m_text;
    bool m_done = true;
    engine::Subscription m_startSub, m_cancelSub;
};

}  // namespace game
