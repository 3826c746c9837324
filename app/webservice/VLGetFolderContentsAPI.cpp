#include "app/webservice/VLGetFolderContentsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kGetFolderContentsAPIRetry[] = "Folder browse - retry %ld";

using Form = VLWebServiceParameter::Form;

/// A device path as one query value: decoded first, so an encoded path is not encoded twice.
VLWebServiceParameter pathParameter(const std::string& path) {
    return {kVLWSUrl, encodedURLParameterString(decodedURLString(path))};
}

const char* trueOrFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

std::shared_ptr<VLGetFolderContentsAPI> VLGetFolderContentsAPI::create() {
    return std::shared_ptr<VLGetFolderContentsAPI>(new VLGetFolderContentsAPI());
}

std::optional<std::string> VLGetFolderContentsAPI::fileTypeToString(long type) {
    switch (type) {
        case FileTypeVideo:
            return kVLWSVideo;
        case FileTypePhoto:
            return kVLWSPhoto;
        case FileTypeMusic:
            return kVLWSMusic;
        case FileTypeDocument:
            return kVLWSDoc;
        default:
            return std::nullopt;
    }
}

void VLGetFolderContentsAPI::fetchContentsOfFolderItem(const std::shared_ptr<VLWebServiceFolderItem>& folder,
                                                       const std::optional<std::string>& searchKeyword, pf::Range range,
                                                       long long ordered, long long byCriteria, long type,
                                                       bool withFolderOnly) {
    currentFolder_ = folder ? folder->folderAbsUrl() : std::nullopt;
    setOrderCriteria(byCriteria);
    setOrderMode(ordered);
    setContentType(VLContentFolder);

    const std::shared_ptr<VLWebServiceConnection> c = connection();
    if (c->isScanning()) {
        VLInstalledOrDefault<VLWebServiceNetManager>()->fetchDirectoryList(folder, withFolderOnly, userInfo());
        return;
    }
    const std::string current = currentFolder_.value_or(std::string());
    VLWebServiceCall call;
    if (c->isDocumentSortAvailable()) {
        if (!folder) currentFolder_ = kVLWSDataRootFolder;
        call.endpoint = "folderViewAllFiles.psp";
        call.parameters.push_back(pathParameter(currentFolder_.value_or(std::string())));
        call.parameters.push_back({kVLWSFormat, kVLWSJSON});
        if (folder) {
            const std::optional<std::string> typeName = fileTypeToString(type);
            if (typeName && !withFolderOnly) {
                call.parameters.push_back({kVLWSType, *typeName});
                call.endpoint = "folderViewSpecific.psp";
            }
            call.parameters.push_back({kVLWSDirID, folder->entityID()});
            call.parameters.push_back({kVLWSFolderOnly, trueOrFalse(withFolderOnly)});
            appendPage(call, range.location, range.length);
            call.parameters.push_back({kVLWSOrderedTalmet, nameOfOrderMode(ordered)});
            call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
            if (!current.empty()) call.parameters.push_back({kVLWSUrl, current});
            if (searchKeyword) call.parameters.push_back({kVLWSName, *searchKeyword, Form::Encoded});
        }
    } else {
        call.endpoint = "folderbrowse.psp";
        appendPage(call, range.location, range.length);
        call.parameters.push_back({kVLWSOrderedTalmet, nameOfOrderMode(ordered)});
        call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
        if (!current.empty()) call.parameters.push_back({kVLWSUrl, current});
    }
    call.requestLogFormat = "Folder browse - request: %@";
    startCall("fetchContentsOfFolderItem", call);
}

void VLGetFolderContentsAPI::fetchDirectoryList(const std::shared_ptr<VLWebServiceFolderItem>& folder,
                                                bool withFolderOnly) {
    const std::optional<std::string> path = folder ? folder->folderAbsUrl() : std::nullopt;
    currentFolder_ = path;
    setContentType(VLContentFolder);
    VLWebServiceCall call;
    call.endpoint = "directoryList.psp";
    call.parameters.push_back(pathParameter(folder ? path.value_or(std::string()) : std::string(kVLWSDataRoot)));
    call.parameters.push_back({kVLWSFolderOnly, trueOrFalse(withFolderOnly)});
    call.requestLogFormat = "Folder browse - request: %@";
    startCall("fetchDirectoryList", call);
}

void VLGetFolderContentsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // "items" is the file list or a dictionary of file and folder lists; anything else is malformed.
    const bool malformed = reply.hasMalformedItems() && !reply.data()[kVLWSItems].isDictionary();
    if (reply.isOK() && !malformed) {
        const pf::Value& data = reply.data();
        const pf::Value& items = data[kVLWSItems];
        const pf::Value* files = &items;
        const pf::Value* folders = &data[kVLWSFolders];
        if (items.isDictionary()) {
            files = &items[kVLWSOther];
            if (items[kVLWSFolder].isArray()) folders = &items[kVLWSFolder];
        }
        pf::Dictionary result;
        result.set(kVLFetchContentFileItemsKey, files->isArray() ? *files : pf::Value(pf::Array()));
        result.set(kVLFetchContenFolderItemsKey, folders->isArray() ? *folders : pf::Value(pf::Array()));
        log("requestFinished", "Folder browse - finished");
        if (auto d = delegateAnswering<VLGetFolderContentsAPIDelegate>(VLGetFolderContentsAPIDelegate::kFinished)) {
            d->getFolderContentsAPIFinished(result, pf::Value(reply.countValue()));
        }
        return;
    }
    if (retryAfterRefusal("requestFinished", kGetFolderContentsAPIRetry)) return;
    if (auto d = delegateAnswering<VLGetFolderContentsAPIDelegate>(VLGetFolderContentsAPIDelegate::kFailed)) {
        log("requestFinished", pf::format("Folder browse - failed with message %@", reply.message()));
        d->getFolderContentsAPIFailed(malformed ? reply.listingError() : reply.deviceError());
    }
}

void VLGetFolderContentsAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", kGetFolderContentsAPIRetry)) return;
    log("requestFailed",
        pf::format("Folder browse - failed with message %@\n%@", response.error, bodyText(response.body)));
    if (auto d = delegateAnswering<VLGetFolderContentsAPIDelegate>(VLGetFolderContentsAPIDelegate::kFailed)) {
        d->getFolderContentsAPIFailed(response.error);
    }
}
