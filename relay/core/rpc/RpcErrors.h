#pragma once

#include <stdexcept>
#include <string>

namespace msgpack {
namespace myrpc {

/// Failures of a call, as the session hands them to the call's record.
class rpc_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class call_error : public rpc_error {
public:
    using rpc_error::rpc_error;
};

/// The peer has no such method (error object 1).
class no_method_error : public call_error {
public:
    no_method_error() : call_error("method not found") {}
};

/// The arguments do not fit the method (error object 2).
class argument_error : public call_error {
public:
    argument_error() : call_error("argument mismatch") {}
};

/// Any other error object; the message is "remote error: " and the object as text.
class remote_error : public call_error {
public:
    explicit remote_error(const std::string& objectText) : call_error("remote error: " + objectText) {}
};

}  // namespace myrpc
}  // namespace msgpack
