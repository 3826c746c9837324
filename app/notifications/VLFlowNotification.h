#pragma once

// A notification that opens a sequence of detail pages (entity
// "VLFlowNotification"); its action is always DetailDisplay once set up
// from a dictionary. Its pages are made by the persistence handler.

#include <vector>

#include "app/notifications/VLGenericNotification.h"

class VLNotificationDetail;

class VLFlowNotification : public VLGenericNotification {
public:
    static std::shared_ptr<VLFlowNotification> notification(const pf::ManagedObjectContextPtr& context);
    static std::shared_ptr<VLFlowNotification> notificationWithDictionary(const pf::Dictionary& dictionary,
                                                                          const pf::ManagedObjectContextPtr& context);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    std::string className() const override { return kVLFlowNotificationIdentifier; }

    /// The pages, in the order of their template's "details" array.
    std::vector<std::shared_ptr<VLNotificationDetail>> details() const;
    /// Adds the page to the flow (its `belongingFlow` follows).
    void addDetail(const std::shared_ptr<VLNotificationDetail>& detail);

protected:
    pf::Dictionary dictionaryRepresentation() const override;
};

using VLFlowNotificationPtr = std::shared_ptr<VLFlowNotification>;
