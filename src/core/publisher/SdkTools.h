#pragma once
// The static state of the publisher bridge: the online parameters with their defaults, the device record,
// the login identity, the first-start time, the advertisement timers and the login report.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/publisher/PhoneInfo.h"

namespace game {

class KWTools;

class SdkTools {
public:
    static constexpr const char* kFirstStartTimeTag = "FirstStartTime";
    static constexpr const char* kIsRatedTag = "IsRated";
    static constexpr const char* kLastTimeOfGameTag = "LastTimeOfGame";
    static constexpr const char* kDefaultLoginReport = "http://publisher.hearthgrid.invalid:8813/ServerAPI/app/login";

    // The online parameters in their fixed order, each with its default.
    struct OnlineParam {
        const char* name;
        const char* defaultValue;
    };
    static const std::vector<OnlineParam>& onlineParams();
    // A parameter's current value (its default until the SDK delivered a non-empty text).
    static const std::string& Param(const std::string& name);
    // Reads every parameter through GetParamOf; a non-empty answer replaces the value. A failure logs an error
    // and keeps what was read so far.
    static void ReadOnlineParams(KWTools& tools);

    static PhoneInfo& phoneInfo();
    static std::optional<std::string>& loginInfo();
    static std::optional<std::string>& logintype();
    static std::string& firstStartTime();
    static std::string& NowTimeOfGame();

    static float interstitial_runtime, bannerTime;
    // When the application last went to the background (UTC milliseconds); none while it runs in front.
    static std::optional<int64_t> PauseTime;
    static bool ifBannerShow;
    static int rateCountOnDay;
    static std::mt19937& random();

    // The app key of the build's channel (the empty text when there is none).
    static std::string GetKwKey();
    // The "GameOverShowInterstitial" value as a number (0 when unreadable) is above a random integer 0..9.
    static bool IFGameOverShowInterstitial();
    // The system language is Chinese (simplified, traditional or unspecified).
    static bool IsSystemChinese();
    // Today's local date in the short form ("2026-12-19"), and the local date-time text.
    static std::string LocalShortDate();
    static std::string LocalDateTime();

    // The login report after a login message: a form post of the login and device fields to "ServerAPI_login".
    // Sent only to an https address; where the bridge collects no device identifiers, their fields are "null".
    // Neither the fields nor the address are logged; the reply only with the bridge's debug switch.
    static void SendServer_Login();
    // The form body of the login report (fields in their fixed order, each value escaped).
    static std::string LoginReportForm();

    // Back to the state of a new process (tests).
    static void Reset();
};

}  // namespace game
