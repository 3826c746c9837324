#include "relay/connect/p2p/tqIceConnection.h"

#include "relay/connect/p2p/tqStunnedEngine.h"
#include "relay/connect/p2p/tqStunnedOffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

namespace Kesp {

tqIceConnection::tqIceConnection(bool controlling) : engine_(new tqStunnedEngine(controlling)) {
    engine_->incRef();
}

tqIceConnection::~tqIceConnection() {
    KESP_ASSERT(engine_ != nullptr);
    engine_->decRef();
    engine_ = nullptr;
}

bool tqIceConnection::addLocalBindings(const std::string& ufrag, const std::string& password,
                                       const listOfStunnedPairs& candidates) {
    KESP_ASSERT(engine_ != nullptr);
    return engine_->addLocalBindings(ufrag, password, candidates);
}

bool tqIceConnection::addRemoteBindings(const std::string& ufrag, const std::string& password,
                                        const listOfStunnedPairs& candidates) {
    KESP_ASSERT(engine_ != nullptr);
    return engine_->addRemoteBindings(ufrag, password, candidates);
}

bool tqIceConnection::negotiate() {
    KESP_ASSERT(engine_ != nullptr);
    return engine_->negotiate();
}

IStream* tqIceConnection::getIStream() {
    KESP_ASSERT(engine_ != nullptr);
    return engine_->getIStream();
}

bool tqIceConnection::generateRandomLoginPass(std::string& login, std::string& password) {
    login = random4Chars();
    password = random4Chars();
    if (login.empty() || password.empty()) {
        login.clear();
        password.clear();
        return false;
    }
    return true;
}

}  // namespace Kesp
