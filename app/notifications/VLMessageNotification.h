#pragma once

// A notification with a message text (entity "VLMessageNotification"): the
// alerts, warnings, tasks, lessons and cards. Its message is a localisation
// key whose placeholders are filled from its parameters when shown.

#include "app/notifications/VLGenericNotification.h"

class VLMessageNotification : public VLGenericNotification {
public:
    static std::shared_ptr<VLMessageNotification> notification(const pf::ManagedObjectContextPtr& context);
    static std::shared_ptr<VLMessageNotification> notificationWithDictionary(
        const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    void setupDefaults() override;
    void ensureValidState() override;
    std::string className() const override { return kVLMessageNotificationIdentifier; }

    std::optional<std::string> message() const { return string("message"); }
    void setMessage(const std::optional<std::string>& v) { setString("message", v); }
    std::optional<std::string> messageParameters() const { return string("messageParameters"); }
    void setMessageParameters(const std::optional<std::string>& v) { setString("messageParameters", v); }

    std::optional<pf::Array> messageParametersArray() const;
    void setupMessageParametersArray(const std::optional<pf::Array>& parameters);
    std::string localizedMessage() const;

protected:
    pf::Dictionary dictionaryRepresentation() const override;
};

using VLMessageNotificationPtr = std::shared_ptr<VLMessageNotification>;
