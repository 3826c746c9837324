#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

namespace Kesp {

/// A stream an RPC client negotiates on.
class RpcStream : public IStream {};

/// Hears of reads of an RpcStream: (buffer, bytes) on success, (null, a
/// negative error value) on failure, (null, 0) on a time-out.
class RpcStreamReadHandler : public IStreamReadHandler {};

}  // namespace Kesp
