// Photo playlists: their listings, and the operations that change them.

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject+JSON.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLGetPhotosAPI.h"
#include "app/webservice/VLGetPlaylistsAPI.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

using Form = VLWebServiceParameter::Form;
using namespace vlfileops;

std::string photosJsonText(const pf::Dictionary& d) {
    return JSONRepresentation(pf::Value(d)).value_or(std::string());
}

std::string urlOf(const std::shared_ptr<VLWebServicePlaylistItem>& p) {
    return p ? p->url() : std::string();
}

std::string versionOf(const std::shared_ptr<VLWebServicePlaylistItem>& p) {
    return std::to_string(static_cast<unsigned>(p ? p->versionNumber() : 0));
}

struct Operation {
    long tag;
    const char* notification;
    const char* finished;
    const char* failed;
};

constexpr Operation kOperations[] = {
    {VLGetPhotosAPI::kPlaylistCreateTag, kVLPhotoPlaylistCreateFinishedNotification,
     "Create Custom Photo Playlist listing - finished", "Custom Playlists creation - failed with message %@\n%@"},
    {VLGetPhotosAPI::kPlaylistRenameTag, kVLPhotoPlaylistRenameFinishedNotification,
     "Rename Custom Photo Playlist listing - finished", "Custom Playlists rename - failed with message %@\n%@"},
    {VLGetPhotosAPI::kPlaylistDeleteTag, kVLPhotoPlaylistDeleteFinishedNotification,
     "Delete Custom Photo Playlist listing - finished", "Playlists deletion - failed with message %@\n%@"},
    {VLGetPhotosAPI::kPlaylistShareTag, kVLPhotoPlaylistGrantAccessFinishedNotification,
     "Grant access Custom Photo Playlist listing - finished", "Playlists Share access - failed with message %@\n%@"},
    {VLGetPhotosAPI::kPlaylistEditTag, kVLPhotoPlaylistEditFinishedNotification,
     "Edit Custom Photo Playlist listing - finished", "Playlists Edit - failed with message %@\n%@"},
};

const Operation* operationOf(std::optional<long> tag) {
    for (const Operation& o : kOperations) {
        if (tag == o.tag) return &o;
    }
    return nullptr;
}

}  // namespace

bool VLGetPhotosAPI::isPlaylistOperationTag(std::optional<long> tag) {
    return tag == kPlaylistDeleteBatchTag || operationOf(tag) != nullptr;
}

std::string VLGetPhotosAPI::photoPlaylistFileName(const std::string& name) {
    return pf::hasSuffix(name, kVLWSPhotoPlaylistExtension) ? name : name + kVLWSPhotoPlaylistExtension;
}

std::string VLGetPhotosAPI::photoPlaylistNameWithoutExtension(const std::string& name) {
    if (!pf::hasSuffix(name, kVLWSPhotoPlaylistExtension)) return name;
    return name.substr(0, name.size() - std::char_traits<char>::length(kVLWSPhotoPlaylistExtension));
}

void VLGetPhotosAPI::fetchPhotoPlaylistsInRange(pf::Range range, long long ordered) {
    record(ordered, 1, nullptr, VLContentTypePhotoPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPhotoPlaylist.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.tag = kCategoryListTag;
    call.timeOutSeconds = kPlaylistTimeOutSeconds;
    call.requestLogFormat = "Photo Playlist list - request: %@";
    startCall("fetchPhotoPlaylistsInRange", call);
}

void VLGetPhotosAPI::fetchPhotoPlaylistsPhotosForUrl(const std::string& url, pf::Range range) {
    VLWebServiceCall call;
    call.endpoint = "getPhotoPlaylistPhotos.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSUrl, decodedURLString(url), Form::Encoded});
    call.tag = kCategoryDetailsTag;
    call.timeOutSeconds = kPlaylistTimeOutSeconds;
    call.requestLogFormat = "Photo Playlist Photos list - request: %@";
    startCall("fetchPhotoPlaylistsPhotosForUrl", call);
}

void VLGetPhotosAPI::fetchPhotoPlaylistsPhotosDetailsCustomForUrl(const std::string& url, pf::Range range) {
    detailedItem_ = nullptr;
    setContentType(VLContentTypeDetailedPhotoPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPhotoPlaylistPhotosDetails.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSUrl, decodedURLString(url), Form::Encoded});
    call.tag = kCategoryDetailsTag;
    call.timeOutSeconds = kPlaylistTimeOutSeconds;
    call.requestLogFormat = "Photo Playlist Photos Details list - request: %@";
    startCall("fetchPhotoPlaylistsPhotosDetailsCustomForUrl", call);
}

void VLGetPhotosAPI::fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range, long long ordered,
                                                            long long byCriteria) {
    record(ordered, byCriteria, nullptr, VLContentTypeDetailedPhotoPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPhotoPlaylistPhotosDetails.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSUrl, decodedURLString(url), Form::Encoded});
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.tag = kCategoryDetailsTag;
    call.timeOutSeconds = kPlaylistTimeOutSeconds;
    call.requestLogFormat = "Photo Playlist Photos Details list - request: %@";
    startCall("fetchPhotoPlaylistsPhotosDetailsForUrl", call);
}

void VLGetPhotosAPI::startPlaylistCall(const char* method, VLWebServiceCall call, long tag, bool post,
                                       bool longTimeOut) {
    call.tag = tag;
    call.postForm = post;
    if (longTimeOut) call.timeOutSeconds = kPlaylistTimeOutSeconds;
    startCall(method, call);
}

void VLGetPhotosAPI::photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos) {
    VLWebServiceCall call;
    call.endpoint = "createPhotoPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.parameters.push_back({kVLWSUrl, photoPlaylistFileName(name), Form::Encoded});
    call.parameters.push_back({kVLWSForceFlag, "false"});
    call.parameters.push_back({kVLPhotosPlaylistPhotosKey,
                               photosJsonText(dictionaryForCustomPhotoPlaylist(vlplaylists::urlsOf(photos))),
                               Form::Encoded});
    call.requestLogFormat = "Photo playlist creation - request: %@";
    startPlaylistCall("photoPlaylistCreateWithName", std::move(call), kPlaylistCreateTag, true, true);
}

void VLGetPhotosAPI::renamePhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                         const std::string& newName) {
    VLWebServiceCall call;
    call.endpoint = "renamePhotoPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.parameters.push_back({kVLWSUrl, decodedURLString(urlOf(playlist)), Form::Encoded});
    call.parameters.push_back({kVLWSNewName, photoPlaylistNameWithoutExtension(newName), Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, versionOf(playlist)});
    call.requestLogFormat = "Photo Playlist Rename - request: %@";
    startPlaylistCall("renamePhotoPlaylist", std::move(call), kPlaylistRenameTag, false, false);
}

void VLGetPhotosAPI::deletePhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist) {
    VLWebServiceCall call;
    call.endpoint = "deletePhotoPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.parameters.push_back({kVLWSUrl, decodedURLString(urlOf(playlist)), Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, versionOf(playlist)});
    call.requestLogFormat = "Photo Playlist Delete - request: %@";
    startPlaylistCall("deletePhotoPlaylist", std::move(call), kPlaylistDeleteTag, false, false);
}

void VLGetPhotosAPI::grantShareAccess(unsigned long share, const std::shared_ptr<VLWebServicePlaylistItem>& playlist) {
    VLWebServiceCall call;
    call.endpoint = "enableEditPhotoPlaylist.psp";
    call.parameters.push_back({kVLWSShare, std::to_string(static_cast<unsigned>(share))});
    call.parameters.push_back({kVLWSUrl, decodedURLString(urlOf(playlist)), Form::Encoded});
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.requestLogFormat = "Share Photo Playlist Access - request: %@";
    startPlaylistCall("grantShareAccess", std::move(call), kPlaylistShareTag, false, false);
}

void VLGetPhotosAPI::editPhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                       const pf::Array& photos) {
    VLWebServiceCall call;
    call.endpoint = "editPhotoPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    // The path as the item stores it.
    call.parameters.push_back({kVLWSUrl, urlOf(playlist)});
    call.parameters.push_back({kVLPhotosPlaylistPhotosKey,
                               photosJsonText(dictionaryForCustomPhotoPlaylist(vlplaylists::urlsOf(photos))),
                               Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, versionOf(playlist)});
    call.requestLogFormat = "Photo Playlist Edit - request: %@";
    startPlaylistCall("editPhotoPlaylist", std::move(call), kPlaylistEditTag, true, true);
}

void VLGetPhotosAPI::deleteCustomPlaylistsForBatch(const VLBatchOperationPtr& batch) {
    if (!batch || !vlplaylists::dropUndeletablePlaylists(batch)) return;
    const std::string owner = ownership()->ownerID();
    const std::string json = photosJsonText(dictionaryForPhotoPlaylistsDeletion(vlplaylists::pathsOf(batch->items())));
    VLWebServiceCall call;
    call.endpoint = "deletePhotoPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, owner, Form::Encoded});
    call.parameters.push_back({kVLDeleteCustomPlaylistsKey, json, Form::Encoded});
    call.requestLogFormat = "Photo Playlist Delete - request: %@";
    call.logsBody = false;
    registry()->addBatchOperation(batch);
    playlistBatchInfo_ = batchInfo(batch);
    playlistBatchInfo_.set(kVLDictionaryRepresentingVLBaseItemKey, pf::Value(batch->toDictionary()));
    playlistBatchInfo_.set(kVLNotificationCreationTimeKey, pf::Date::now());
    startPlaylistCall("deleteCustomPlaylistsForBatch", call, kPlaylistDeleteBatchTag, true, false);
    post(kVLFileOperationStartedNotification, batchInfo(batch));
    log("deleteCustomPlaylistsForBatch",
        pf::format("Photo Playlist Delete - %@=%@&%@=%@", kVLWSOwnerId, encodedURLParameterString(owner),
                   kVLDeleteCustomPlaylistsKey, json));
}

void VLGetPhotosAPI::completeBatch(const pf::Value& counts, long status) {
    const auto batch = playlistBatchInfo_[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
    if (batch) {
        batch->setFailedOperations(counts[kVLWSFailed]);
        batch->setTotalOperations(counts[kVLWSTotal]);
        batch->setCompletedOperations(counts[kVLWSTotal].integerValue() - counts[kVLWSFailed].integerValue());
    }
    vlplaylists::recordBatchActivity(playlistBatchInfo_, status);
    if (status == VLActivityStatusComplete) {
        post(kVLFileOperationsFinishedNotification, batchInfo(batch));
        if (batch) registry()->removeBatchOperation(batch);
    }
}

void VLGetPhotosAPI::playlistOperationFinished(const VLWebServiceResponse& response, const VLDeviceReply& reply) {
    auto d = delegateAnswering<VLGetPhotosAPIDelegate>(VLGetPhotosAPIDelegate::kPlaylistOperationFinished);
    if (response.tag == kPlaylistDeleteBatchTag) {
        log("requestFinished",
            pf::format("Delete Custom Photo Playlist listing - finished with message %@", reply.parsed()));
        completeBatch(reply.data(), VLActivityStatusComplete);
        if (d) d->photoPlaylistOperationFinished();
        return;
    }
    const Operation* o = operationOf(response.tag);
    log("requestFinished", o->finished);
    if (d) d->photoPlaylistOperationFinished();
    post(o->notification);
}

void VLGetPhotosAPI::playlistOperationFailed(const VLWebServiceResponse& response, const VLDeviceReply& reply,
                                             const pf::ErrorPtr& error) {
    const std::string text = bodyText(response.body);
    if (response.tag == kPlaylistDeleteBatchTag) {
        const auto batch = playlistBatchInfo_[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
        // A refusal carries its counts at the top level.
        completeBatch(reply.parsed(),
                      isCancellation(response.error) ? VLActivityStatusCancelled : VLActivityStatusFailed);
        log("requestFailed", pf::format("Playlists Batch Deletion - failed with message %@\n%@", response.error, text));
        if (auto d = delegateAnswering<VLGetPhotosAPIDelegate>(VLGetPhotosAPIDelegate::kFailed)) {
            d->pictureListingAPIFailedWithError(error);
        }
        post(kVLFileOperationsFailedNotification, batchInfo(batch));
        if (batch) registry()->removeBatchOperation(batch);
        return;
    }
    const Operation* o = operationOf(response.tag);
    log("requestFailed", pf::format(o->failed, response.error, text));
    if (auto d = delegateAnswering<VLGetPhotosAPIDelegate>(VLGetPhotosAPIDelegate::kPlaylistOperationFailed)) {
        d->photoPlaylistOperationFailedWithError(error);
    }
    post(o->notification, errorInfo());
}
