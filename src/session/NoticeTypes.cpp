/*
 * Hands each observe notice kind, by name and maker, to the generic server message.
 */
#include "session/NoticeTypes.h"

#include "net/ServerGenericMessage.h"
#include "players/ObserveUtils.h"

namespace game {

void RegisterNoticeTypes() {
    static const bool registered = [] {
        ObserveUtils::ForEachKind([](const std::string& name, std::function<std::string(const std::string&)> make) {
            ServerGenericMessage::RegisterTextNoticeType(name, std::move(make));
        });
        // The value is a dummy: initialising the static runs the loop once.
        return true;
    }();
    (void)registered;
}

}  // namespace game
