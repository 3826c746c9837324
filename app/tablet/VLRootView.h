#pragma once

// A built-in root view the user can pin: Videos, Photos, Music, Documents,
// Recent, Moments, the device's folders and the phone's own content. Its
// type is the browse menu's tag for it.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/Object.h"

class VLRootView : public pf::Object {
public:
    /// The root view of a type (0 to 7); other types have no title or identifier.
    static std::shared_ptr<VLRootView> viewWithType(long type);

    long type() const { return type_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& identifier() const { return identifier_; }

    std::string className() const override { return "VLRootView"; }

private:
    long type_ = 0;
    std::optional<std::string> title_;
    std::optional<std::string> identifier_;
};
