#include "relay/connect/p2p/PseudoTcpTime.h"

#include "relay/core/tqPlatformAbstractionLayer/Time.h"

namespace Kesp {
namespace talk_base {

uint32_t Time() {
    return static_cast<uint32_t>(monotonicMicroseconds() / 1000);
}

}  // namespace talk_base
}  // namespace Kesp
