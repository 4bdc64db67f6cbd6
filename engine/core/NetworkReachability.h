#pragma once

#include <cstdint>

namespace engine {

// How the device can reach the internet, as far as the platform can tell without sending
// anything. The values are stored and compared by number.
enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

}  // namespace engine
