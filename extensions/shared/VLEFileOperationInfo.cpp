/*
 * Turns the record into a dictionary, which stays empty while no device identifier is set.
 */
#include "extensions/shared/VLEFileOperationInfo.h"

#include "extensions/shared/VLEConstants.h"

pf::Dictionary VLEFileOperationInfo::descriptionDictionary() const {
    pf::Dictionary description;
    if (deviceID_) description.set(kVLEDeviceIDDictionaryKey, *deviceID_);
    return description;
}
