#pragma once

// The user name and password of a device's web service, as a device hands
// them out and as the transfer records carry them. Requests carry Basic
// authorization only when both are set. Header only: the application's
// services adopt it too (their devices and upload descriptions).

#include <optional>
#include <string>

#include "platform/foundation/Object.h"

class VLEZRVAuthenticationInfo : public pf::Object {
public:
    const std::optional<std::string>& user() const { return user_; }
    void setUser(std::optional<std::string> user) { user_ = std::move(user); }
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> password) { password_ = std::move(password); }

    /// Says whether credentials are set, never what they are.
    std::string description() const override {
        return std::string("<") + className() + (user_ && password_ ? " with credentials>" : " without credentials>");
    }
    std::string className() const override { return "VLEZRVAuthenticationInfo"; }

private:
    std::optional<std::string> user_;
    std::optional<std::string> password_;
};
