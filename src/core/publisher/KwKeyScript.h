#pragma once
// The publisher's app keys, one per channel (32 hexadecimal digits each), and the analytics service's key
// (24 digits). They are settings: "PublisherAppKey.<channel name>" and "AnalyticsAppKey" (--set overrides the
// build's values). Keys are never logged.
#include <string>

#include "core/publisher/PublisherChannel.h"

namespace game {

class KwKeyScript {
public:
    static constexpr const char* kKeyPrefix = "PublisherAppKey.";
    static constexpr const char* kAnalyticsKeySetting = "AnalyticsAppKey";

    // The key of a channel, the empty text when there is none.
    std::string Key(channel c) const;
    static std::string AnalyticsKey();
};

}  // namespace game
