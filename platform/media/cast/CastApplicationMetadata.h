/*
 * Holds the id, name and namespaces of one application, moved in at construction and only read
 * afterwards, so CastDeviceManager makes a new object when a launch succeeds.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace pf {

/// The receiver application a device connection reached.
class CastApplicationMetadata : public Object {
public:
    CastApplicationMetadata(std::string applicationID, std::string applicationName, std::vector<std::string> namespaces)
        : applicationID_(std::move(applicationID)),
          applicationName_(std::move(applicationName)),
          namespaces_(std::move(namespaces)) {}

    // These accessors return references into this object, so a caller that keeps one must keep the
    // object alive too.
    const std::string& applicationID() const { return applicationID_; }
    const std::string& applicationName() const { return applicationName_; }
    const std::vector<std::string>& namespaces() const { return namespaces_; }

private:
    std::string applicationID_;
    std::string applicationName_;
    std::vector<std::string> namespaces_;
};
using CastApplicationMetadataPtr = std::shared_ptr<CastApplicationMetadata>;

}  // namespace pf
