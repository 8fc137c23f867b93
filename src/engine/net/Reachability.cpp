/*
 * Asks the registered IReachability first, else scans the system's network interfaces.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "engine/Engine.h"

namespace engine {

NetworkReachability InternetReachability() {
    if (Engine::HasCurrent())
        if (auto* r = Engine::Current().GetService<IReachability>()) return r->Get();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // One matching interface is enough; whether the internet answers through it is not tested, and
    // mobile data is not told apart.
    for (ifaddrs* i = list; i; i = i->ifa_next)
        if (i->ifa_addr && (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK)) up = true;
    ::freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
