#include "relay/core/tqPlatformAbstractionLayer/IStream.h"

#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

void IStream::detachFromCurrentThread() {
    Logger::Warning("IStream", "Detaching a Stream with no thread affinity implementation!");
}

void IStream::attachToThread(Thread*) {
    Logger::Warning("IStream", "Attaching a Stream with no thread affinity implementation!");
}

}  // namespace Kesp
