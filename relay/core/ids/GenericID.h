#pragma once

#include <memory>
#include <string>

namespace Kesp {

/// An identifier of the remote-access system with a text form and a
/// three-letter type tag.
class GenericID {
public:
    virtual ~GenericID() = default;
    virtual bool toString(std::string& output) const = 0;
    virtual bool fromString(const std::string& input) = 0;
    virtual std::string getType() const = 0;
};

/// The identifier a text names: a NeltoID when that form reads it, otherwise a
/// DeviceID, otherwise none.
std::unique_ptr<GenericID> GenericID_buildFromString(const std::string& input);

}  // namespace Kesp
