#pragma once

// One device call as a request class builds it: the endpoint, the parameters
// in the order they go out, GET query or POST form, the action code and the
// engine settings the family asks for. The link turns it into the engine
// request; the wire form of each parameter is "name=value".

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

struct VLWebServiceParameter {
    /// How the value goes on the wire.
    enum class Form {
        /// As it stands: numbers, fixed tokens, and what the caller gives ready to send.
        AsIs,
        /// Percent-encoded as one query value (the string category's encodedURLParameterString).
        Encoded,
        /// A device path: percent-decoded first, then encoded with encodedURLString,
        /// so that an already encoded path is not encoded twice.
        DecodedThenEncoded,
    };

    std::string name;
    std::string value;
    Form form = Form::AsIs;

    /// "name=value" with the value as it goes on the wire.
    std::string wireForm() const;
    bool operator==(const VLWebServiceParameter&) const = default;
};

struct VLWebServiceCall {
    /// The endpoint name, ending in ".psp".
    std::string endpoint;
    std::vector<VLWebServiceParameter> parameters;
    /// A POST form carrying the parameters in its body, to the endpoint's URL
    /// without a query; a GET with the parameters as the query otherwise.
    bool postForm = false;
    /// The action code, kept in the engine request's tag; none for families without one.
    std::optional<long> tag;
    std::optional<double> timeOutSeconds;
    std::optional<int> numberOfTimesToRetryOnTimeout;
    bool noPersistentConnection = false;
    /// The engine queue priority (pf::OperationQueuePriority), kept by retries.
    std::optional<long> queuePriority;
    /// Runs on the engine's firmware-download queue, retries too.
    bool firmwareDownloadQueue = false;
    /// The address of another device to send to ("192.168.0.1"); the current device's when none.
    std::optional<std::string> address;
    /// A whole URL, sent as it stands instead of the endpoint, address and
    /// parameters (a page the device itself handed out).
    std::optional<std::string> absoluteURL;
    /// Runs the request on the calling thread, which blocks until the reply was handled.
    bool synchronous = false;
    /// The family's request log message, with one "%@" for the URL; empty: the family logs its own.
    std::string requestLogFormat;
    /// The level of the request log line (the file log's 1 debug, 2 info).
    long requestLogLevel = 1;
    /// Whether the log line of a POST form shows its body as well.
    bool logsBody = true;
    /// Runs on the engine's file-operation queue (one at a time) rather than the shared one.
    bool isFileOperationRequest = false;
    /// The engine request's user info (a batch under kVLFileOperationBatchOperationKey), so
    /// that a walk of the engine's queue can tell what each request carries.
    pf::Value userInfo;
    /// Headers beyond the builder's, in order.
    std::vector<std::pair<std::string, std::string>> headers;

    /// The parameters' wire forms, in order: the query of a GET, the body of a POST form.
    std::vector<std::string> wireParameters() const;

    std::vector<std::string> parameterNames() const {
        std::vector<std::string> names;
        for (const VLWebServiceParameter& p : parameters) names.push_back(p.name);
        return names;
    }
    const VLWebServiceParameter* parameter(const std::string& name) const {
        for (const VLWebServiceParameter& p : parameters) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }
};
