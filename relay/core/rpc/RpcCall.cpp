#include "relay/core/rpc/RpcCall.h"

#include <boost/asio/error.hpp>

#include <cstdlib>

#include "relay/core/rpc/RpcErrors.h"

namespace Kesp {

int remoteErrorCode(const std::exception_ptr& error) {
    if (!error) return 0;
    try {
        std::rethrow_exception(error);
    } catch (const msgpack::myrpc::remote_error& e) {
        static const std::string prefix = "remote error: ";
        const std::string what = e.what();
        if (what.compare(0, prefix.size(), prefix) != 0) return 0;
        return std::atoi(what.c_str() + prefix.size());
    } catch (...) {
        return 0;
    }
}

bool isTransportError(const std::exception_ptr& error, bool* timedOut) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const boost::system::system_error& e) {
        if (timedOut != nullptr) *timedOut = e.code() == boost::asio::error::timed_out;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace Kesp
