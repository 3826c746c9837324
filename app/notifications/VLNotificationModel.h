#pragma once

namespace pf {
class ManagedObjectModel;
}

/// Declares the notification entities into a model that is not finished:
/// "VLGenericNotification" with its sub-entities "VLMessageNotification",
/// "VLActivityNotification" and "VLFlowNotification", and the flow pages
/// "VLNotificationDetail" (`details` <-> `belongingFlow`). Integers are 16 bits.
void VLAddNotificationModelEntities(pf::ManagedObjectModel& model);
