/*
 * Holds the process's bridge in one shared pointer. Current() fills it when empty, so installing a
 * null pointer brings back a new desktop bridge on the next use.
 */
#include "core/publisher/IPublisherBridge.h"

#include "core/publisher/DesktopPublisherBridge.h"

namespace game {

namespace {
std::shared_ptr<IPublisherBridge>& Installed() {
    static std::shared_ptr<IPublisherBridge> s;
    return s;
}
}  // namespace

IPublisherBridge& IPublisherBridge::Current() {
    auto& b = Installed();
    if (!b) b = std::make_shared<DesktopPublisherBridge>();
    return *b;
}

void IPublisherBridge::Install(std::shared_ptr<IPublisherBridge> bridge) { Installed() = std::move(bridge); }

}  // namespace game
