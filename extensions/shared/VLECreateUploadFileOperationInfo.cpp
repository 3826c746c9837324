#include "extensions/shared/VLECreateUploadFileOperationInfo.h"

#include "extensions/shared/VLEConstants.h"

bool VLECreateUploadFileOperationInfo::isValid() const {
    return VLEFileOperationInfo::isValid() && headers_ && zrvUploadFolder_ && !zrvUploadFolder_->empty() &&
           sourceFileURL_ && !sourceFileURL_->path().empty();
}

pf::Dictionary VLECreateUploadFileOperationInfo::descriptionDictionary() const {
    pf::Dictionary description = VLEFileOperationInfo::descriptionDictionary();
    if (zrvUploadFolder_) description.set(kVLEZRVUploadFolderDictionaryKey, *zrvUploadFolder_);
    if (sourceFileURL_) description.set(kVLESourceFileUrlDictionaryKey, pf::Value(sourceFileURL_));
    if (headers_) description.set(kVLEHeadersDictionaryKey, *headers_);
    return description;
}
