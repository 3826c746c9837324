#pragma once

#include "relay/connect/p2p/tqStunnedPair.h"

#include <string>

namespace Kesp {

class IStream;
class tqStunnedEngine;

/// What the remote-access client drives: candidates in, negotiation, a stream out.
class tqIceConnection {
public:
    explicit tqIceConnection(bool controlling);
    virtual ~tqIceConnection();
    tqIceConnection(const tqIceConnection&) = delete;
    tqIceConnection& operator=(const tqIceConnection&) = delete;

    bool addLocalBindings(const std::string& localUfrag, const std::string& localPassword,
                          const listOfStunnedPairs& localCandidates);
    bool addRemoteBindings(const std::string& remoteUfrag, const std::string& remotePassword,
                           const listOfStunnedPairs& remoteCandidates);
    bool negotiate();
    /// A stream that keeps the engine alive until it is deleted; none unless connected.
    IStream* getIStream();
    tqStunnedEngine* engine() { return engine_; }

    /// Fresh one-time credentials; false (outputs emptied) when no strong random number could be drawn.
    static bool generateRandomLoginPass(std::string& login, std::string& password);

private:
    tqStunnedEngine* engine_;
};

}  // namespace Kesp
