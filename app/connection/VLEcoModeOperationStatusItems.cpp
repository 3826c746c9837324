#include "app/connection/VLEcoModeOperationStatusItems.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

std::string descriptionOfEcoModeOperationStatusItem(const VLEcoModeOperationStatusItem& item) {
    return pf::format("Eco Mode Operation Status: status %d  ongoingOperation %@  transition %d", item.status ? 1 : 0,
                      item.onGoingOperationState.value_or("(null)"), item.isInTranstionState ? 1 : 0);
}

std::string descriptionOfAllEcoModeOperationStatusItem(const VLAllEcoModeOperationStatusItem& item) {
    return pf::format("Econo Mode Operation Status: status %d  sambaStatus %d  miniDLNA status %d",
                      item.ecoModeOperationStatus ? 1 : 0, item.sambaOperationStatus ? 1 : 0,
                      item.miniDLNAOperationStatus ? 1 : 0);
}

std::array<bool, 3> calculateEnergyConservationState(const VLAllEcoModeOperationStatusItem& item) {
    return {item.ecoModeOperationStatus, downloadAndPlayStatusForEcoMode(),
            !VLPelloranConnectionManager::sharedInstance()->isAPMode()};
}

bool downloadAndPlayStatusForEcoMode() {
    return pf::UserDefaults::standardUserDefaults()->boolForKey(kVLExtendPelloranBatteryLifeKey) &&
           VLPelloranConnectionManager::sharedInstance()->isAPMode();
}
