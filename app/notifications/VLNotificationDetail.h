#pragma once

// One page of a flow (entity "VLNotificationDetail"): its title, kind, the
// layout resource the flow screen loads for it and its place in the flow.

#include <memory>
#include <optional>
#include <string>

#include "app/notifications/VLNotificationConstants.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class VLFlowNotification;

class VLNotificationDetail : public pf::ManagedObject {
public:
    /// A new page with its defaults in the context (none: by the calling thread).
    static std::shared_ptr<VLNotificationDetail> notificationDetail(const pf::ManagedObjectContextPtr& context);
    static std::shared_ptr<VLNotificationDetail> notificationDetailWithDictionary(
        const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context);

    void setupWithDictionary(const pf::Dictionary& dictionary);
    pf::Dictionary toDictionary();
    void setupDefaults();
    void ensureValidState();
    std::string description() const override;
    std::string className() const override { return kVLNotificationDetailIdentifier; }

    std::optional<std::string> title() const;
    void setTitle(const std::optional<std::string>& v);
    long detailType() const { return static_cast<long>(valueForKey("detailType").integerValue()); }
    void setDetailType(long v);
    std::optional<std::string> detailXib() const;
    void setDetailXib(const std::optional<std::string>& v);
    /// The page's place in its flow (0 in stores written before pages were ordered).
    long order() const { return static_cast<long>(valueForKey(kVLNotificationDetailOrderKey).integerValue()); }
    void setOrder(long long v);
    std::shared_ptr<VLFlowNotification> belongingFlow() const;
    void setBelongingFlow(const std::shared_ptr<VLFlowNotification>& flow);

    /// None without a title; else the title localised (empty default).
    std::optional<std::string> localizedTitle() const;

private:
    pf::Dictionary dictionaryRepresentation() const;
};

using VLNotificationDetailPtr = std::shared_ptr<VLNotificationDetail>;
