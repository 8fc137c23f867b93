#pragma once
// How the device reaches the internet, as far as the platform can tell: not at all, over mobile data, or
// over a local network. On a desktop an interface other than loopback that is up counts as a local network.
namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class IReachability {
public:
    virtual ~IReachability() = default;
    virtual NetworkReachability Get() = 0;
};

// The registered service's answer, else the interfaces'.
NetworkReachability InternetReachability();

}  // namespace engine
