#include "extensions/shared/VLECopyItemOperationInfo.h"

#include "extensions/shared/VLEConstants.h"

bool VLECopyItemOperationInfo::isValid() const {
    return VLEFileOperationInfo::isValid() && zrvFolderPath_ && !zrvFolderPath_->empty() && sourceFileURL_ &&
           !sourceFileURL_->path().empty();
}

pf::Dictionary VLECopyItemOperationInfo::descriptionDictionary() const {
    pf::Dictionary description = VLEFileOperationInfo::descriptionDictionary();
    if (zrvFolderPath_) description.set(kVLEZRVFolderPathDictionaryKey, *zrvFolderPath_);
    if (sourceFileURL_) description.set(kVLESourceFileUrlDictionaryKey, pf::Value(sourceFileURL_));
    return description;
}
