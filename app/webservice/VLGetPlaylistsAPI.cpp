/*
 * Lists playlists, changes them one at a time or deletes them in a batch, and lists the songs of
 * one playlist. Requests for a change share one starter, and their tags later select the log text
 * and the notification. A batch deletion also keeps its info in the object from the request until
 * the reply, when the counts are filled in, the activity is recorded and the batch leaves the
 * registry. Song listings belong to a second class, which needs no tags and reports to a callback
 * if one is set, otherwise to its delegate. The vlplaylists helpers serve photo playlists as well.
 */
#include "app/webservice/VLGetPlaylistsAPI.h"

#include <algorithm>

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject+JSON.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

using Form = VLWebServiceParameter::Form;
using namespace vlfileops;

constexpr char kGetPlaylistsAPIRetry[] = "Playlist listing - retry %ld";
constexpr char kGetPlaylistsAPIIsDeleted[] = "isDeleted";
constexpr char kSongsRetry[] = "Playlist songs listing - retry %ld";

// A dictionary that cannot be turned into JSON gives an empty string, so the parameter is still
// sent.
std::string playlistsJsonText(const pf::Dictionary& d) {
    return JSONRepresentation(pf::Value(d)).value_or(std::string());
}

// A null playlist gives an empty path, which lets the request builders skip null checks of their
// own.
std::string playlistsUrlOf(const std::shared_ptr<VLWebServicePlaylistItem>& p) {
    return p ? p->url() : std::string();
}

// The version goes out as decimal text, and a null playlist counts as version 0.
std::string playlistsVersionOf(const std::shared_ptr<VLWebServicePlaylistItem>& p) {
    return std::to_string(static_cast<unsigned long>(p ? p->versionNumber() : 0));
}

// The default case stands for sharing. Callers test isChange() first, so no other tag gets that
// far; a new change tag needs a case here, in the two functions below and in isChange().
const char* changeName(std::optional<long> tag) {
    switch (tag.value_or(0)) {
        case VLGetPlaylistsAPI::kCreateTag:
            return "Create Custom Playlist";
        case VLGetPlaylistsAPI::kEditTag:
            return "Edit Custom Playlist";
        case VLGetPlaylistsAPI::kDeleteTag:
            return "Delete Custom Playlist";
        case VLGetPlaylistsAPI::kRenameTag:
            return "Rename Custom Playlist";
        default:
            return "Grant Access For Custom Playlist";
    }
}

// Success and failure of a change are posted under the same name, so both handlers look it up
// here.
const char* changeNotification(std::optional<long> tag) {
    switch (tag.value_or(0)) {
        case VLGetPlaylistsAPI::kCreateTag:
            return kVLMusicPlaylistCreateFinishedNotification;
        case VLGetPlaylistsAPI::kEditTag:
            return kVLMusicPlaylistEditFinishedNotification;
        case VLGetPlaylistsAPI::kDeleteTag:
            return kVLMusicPlaylistDeleteFinishedNotification;
        case VLGetPlaylistsAPI::kRenameTag:
            return kVLMusicPlaylistRenameFinishedNotification;
        default:
            return kVLMusicPlaylistGrantAccessFinishedNotification;
    }
}

// These are format strings with two places, first the engine's error and then the body text. A new
// one must keep that number and order.
const char* changeFailure(std::optional<long> tag) {
    switch (tag.value_or(0)) {
        case VLGetPlaylistsAPI::kCreateTag:
            return "Create Custom Playlist - failed with message %@\n%@";
        case VLGetPlaylistsAPI::kEditTag:
            return "Edit Custom Playlist - failed with message %@\n%@";
        case VLGetPlaylistsAPI::kDeleteTag:
            return "Delete Custom Playlist - failed with message %@\n%@";
        case VLGetPlaylistsAPI::kRenameTag:
            return "Rename Custom Playlist - failed with message %@\n%@";
        default:
            return "Playlist Grant Access - failed with message %@\n%@";
    }
}

// An empty tag equals none of these, so it is no change. Batch deletion is left out on purpose of
// the handlers' branches: it has counts to store and a registry entry to remove.
bool isChange(std::optional<long> tag) {
    return tag == VLGetPlaylistsAPI::kCreateTag || tag == VLGetPlaylistsAPI::kEditTag ||
           tag == VLGetPlaylistsAPI::kDeleteTag || tag == VLGetPlaylistsAPI::kRenameTag ||
           tag == VLGetPlaylistsAPI::kShareTag;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the photo playlists.

namespace vlplaylists {

// Takes the path from dictionaries and from item objects alike, in the given order. A dictionary
// without a path and an entry of another kind are skipped, so the result can be shorter than the
// input: a dictionary with a path, one without and an item give two paths.
pf::Array urlsOf(const pf::Array& entries) {
    pf::Array paths;
    for (const pf::Value& entry : entries) {
        if (const pf::Dictionary* d = entry.dictionary()) {
            if (const pf::Value& u = (*d)[kVLWSUrl]; u.hasValue()) paths.push_back(u);
        } else if (auto item = std::dynamic_pointer_cast<VLWebServiceLocatedItem>(entry.object())) {
            paths.push_back(item->url());
        }
    }
    return paths;
}

// Works like urlsOf() but accepts only playlist objects and dictionaries; other located items are
// skipped.
pf::Array pathsOf(const pf::Array& entries) {
    pf::Array paths;
    for (const pf::Value& entry : entries) {
        if (auto p = std::dynamic_pointer_cast<VLWebServicePlaylistItem>(entry.object())) {
            paths.push_back(p->url());
        } else if (const pf::Dictionary* d = entry.dictionary()) {
            if (const pf::Value& u = (*d)[kVLWSUrl]; u.hasValue()) paths.push_back(u);
        }
    }
    return paths;
}

// Removes from the batch the selected playlists that are neither shared nor owned by this user,
// and tells the user how many were refused. The result says whether the caller should go on: with
// three playlists and one refused, two remain and it is true; with all three refused it is false
// and nothing is sent.
bool dropUndeletablePlaylists(const VLBatchOperationPtr& batch) {
    const std::string owner = ownership()->ownerID();
    std::vector<std::shared_ptr<VLWebServicePlaylistItem>> refused;
    for (const pf::Value& selected : registry()->localPlaylists()) {
        auto p = std::dynamic_pointer_cast<VLWebServicePlaylistItem>(selected.object());
        // The null test also protects the erase below. An entry that is no playlist casts to null
        // there, so a null p would match and remove it.
        if (!p || p->isShared() || p->ownerId() == owner) continue;
        refused.push_back(p);
        // Entries are matched by object identity, not by path, so a second object for the same
        // playlist would stay in the batch.
        std::erase_if(batch->items(), [&](const pf::Value& entry) {
            return std::dynamic_pointer_cast<VLWebServicePlaylistItem>(entry.object()) == p;
        });
    }
    if (refused.empty()) return true;
    // The refused playlists will not be part of the request, so their running operation is reset
    // here; no reply will do it later.
    for (const auto& p : refused) p->setCurrentExecutingFileOperation(0);
    ownership()->showUnableToDeleteItems(static_cast<unsigned long>(refused.size()));
    return !batch->items().empty();
}

// Uses the batch's present dictionary when the batch is in the info, and otherwise the copy saved
// when the request started. Without a batch the activity type is derived from operation type 0.
void recordBatchActivity(const pf::Dictionary& requestInfo, long status) {
    const auto batch = requestInfo[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
    pf::Dictionary source;
    if (batch) {
        source = batch->toDictionary();
    } else if (const pf::Dictionary* d = requestInfo[kVLDictionaryRepresentingVLBaseItemKey].dictionary()) {
        source = *d;
    }
    recordActivity(activities()->activityTypeFromFileOperationType(batch ? batch->operationType() : 0), status, source,
                   requestInfo);
}

}  // namespace vlplaylists

// ---------------------------------------------------------------------------
// Playlists.

std::shared_ptr<VLGetPlaylistsAPI> VLGetPlaylistsAPI::create() {
    // The constructor is reached with new from inside the class, and the shared pointer takes
    // ownership at once.
    return std::shared_ptr<VLGetPlaylistsAPI>(new VLGetPlaylistsAPI());
}

// The extension is added only when missing, so a name that has been through here before comes back
// unchanged.
std::string VLGetPlaylistsAPI::playlistFileName(const std::string& name) {
    return pf::hasSuffix(name, kVLWSSongExtensionM3U) ? name : name + kVLWSSongExtensionM3U;
}

// Removes the extension as often as it occurs at the end, so a name that carries it twice loses
// both. A name made of nothing else becomes empty.
std::string VLGetPlaylistsAPI::nameWithoutExtension(const std::string& name) {
    std::string out = name;
    const std::size_t n = std::char_traits<char>::length(kVLWSSongExtensionM3U);
    while (pf::hasSuffix(out, kVLWSSongExtensionM3U)) out.erase(out.size() - n);
    return out;
}

void VLGetPlaylistsAPI::fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long long ordered) {
    range_ = range;
    searchKey_ = searchKey;
    setOrderMode(ordered);
    setContentType(VLContentPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPlaylist.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    // An empty key leaves the name parameter out, which is how the overload without a search asks
    // for the full list.
    if (!searchKey_.empty()) call.parameters.push_back({kVLWSName, searchKey_, Form::Encoded});
    call.tag = kListTag;
    call.requestLogFormat = "Playlist list - request: %@";
    startCall("fetchPlaylistsInRange", call);
}

void VLGetPlaylistsAPI::fetchPlaylistsInRange(pf::Range range, long long ordered) {
    fetchPlaylistsInRange(range, std::string(), ordered);
}

void VLGetPlaylistsAPI::fetchPlaylistListing() {
    // Asks for the first 60 playlists, starting at 0, in order mode 1.
    fetchPlaylistsInRange(pf::Range(0, 60), 1);
}

void VLGetPlaylistsAPI::fetchCustomPlaylistsInRange(pf::Range range, long long ordered) {
    range_ = range;
    // This listing has no search, so a key from an earlier request must not linger.
    searchKey_.clear();
    setOrderMode(ordered);
    setContentType(VLContentPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPlaylist.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSIsCustom, "1"});
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    // A tag of its own keeps this page away from the listing branches of both handlers, and from
    // the check for malformed items.
    call.tag = kOwnListTag;
    call.requestLogFormat = "Playlist list - request: %@";
    startCall("fetchCustomPlaylistsInRange", call);
}

// Gives the change requests their common settings. The call is taken by value, so it can be
// completed here without touching the caller's copy.
void VLGetPlaylistsAPI::startChange(const char* method, VLWebServiceCall call, long tag, bool post, bool longTimeOut) {
    call.tag = tag;
    call.postForm = post;
    call.logsBody = false;
    // Without the long time-out the call keeps the default it was made with.
    if (longTimeOut) call.timeOutSeconds = kChangeTimeOutSeconds;
    // Only an empty format is filled in, so a caller that wants its own text must set it before
    // calling.
    if (call.requestLogFormat.empty()) call.requestLogFormat = "Playlist list - request: %@";
    startCall(method, call);
}

// The new playlist is named by its file name, extension included. Creating and editing both carry
// the whole song list as JSON, and both are posted with the long time-out, unlike deleting,
// renaming and sharing.
void VLGetPlaylistsAPI::createCustomPlaylistWithName(const std::string& name, const pf::Array& songs) {
    VLWebServiceCall call;
    call.endpoint = "createPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.parameters.push_back({kVLWSUrl, playlistFileName(name), Form::Encoded});
    call.parameters.push_back({kVLWSForce, "false"});
    call.parameters.push_back({kVLCustomPlaylistSongsKey,
                               playlistsJsonText(dictionaryForCustomMusicPlaylist(vlplaylists::urlsOf(songs))),
                               Form::Encoded});
    startChange("createCustomPlaylistWithName", std::move(call), kCreateTag, true, true);
}

// Sends the full new list of songs, not a difference, together with the version number the item
// holds. Songs without a path are left out by urlsOf().
void VLGetPlaylistsAPI::editCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                           const pf::Array& songs) {
    VLWebServiceCall call;
    call.endpoint = "editPlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    // The path exactly as the item holds it.
    call.parameters.push_back({kVLWSUrl, playlistsUrlOf(playlist)});
    call.parameters.push_back({kVLCustomPlaylistSongsKey,
                               playlistsJsonText(dictionaryForCustomMusicPlaylist(vlplaylists::urlsOf(songs))),
                               Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, playlistsVersionOf(playlist)});
    startChange("editCustomPlaylist", std::move(call), kEditTag, true, true);
}

void VLGetPlaylistsAPI::deleteCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist) {
    VLWebServiceCall call;
    call.endpoint = "deletePlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    // The path is decoded first because the form encodes it again. A held path My%20Mix becomes My
    // Mix and goes out as My%20Mix; encoding it directly would turn %20 into %2520.
    call.parameters.push_back({kVLWSUrl, decodedURLString(playlistsUrlOf(playlist)), Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, playlistsVersionOf(playlist)});
    startChange("deleteCustomPlaylist", std::move(call), kDeleteTag, false, false);
}

void VLGetPlaylistsAPI::renameCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                             const std::string& newName) {
    VLWebServiceCall call;
    call.endpoint = "renamePlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.parameters.push_back({kVLWSUrl, decodedURLString(playlistsUrlOf(playlist)), Form::Encoded});
    // Unlike creation, renaming sends the bare name, so an extension typed by the user is removed.
    call.parameters.push_back({kVLWSNewName, nameWithoutExtension(newName), Form::Encoded});
    call.parameters.push_back({kVLWSVersionNo, playlistsVersionOf(playlist)});
    startChange("renameCustomPlaylist", std::move(call), kRenameTag, false, false);
}

void VLGetPlaylistsAPI::grantShareAccess(unsigned long share,
                                         const std::shared_ptr<VLWebServicePlaylistItem>& playlist) {
    VLWebServiceCall call;
    call.endpoint = "enableEditPlaylist.psp";
    // The share value is passed on as a number without a check of its range. No version number
    // goes with this request.
    call.parameters.push_back({kVLWSShare, std::to_string(share)});
    call.parameters.push_back({kVLWSUrl, decodedURLString(playlistsUrlOf(playlist)), Form::Encoded});
    call.parameters.push_back({kVLWSOwnerId, ownership()->ownerID(), Form::Encoded});
    call.requestLogFormat = "Photos listing - request: %@";
    startChange("grantShareAccess", std::move(call), kShareTag, false, false);
}

// Nothing is sent, posted or registered for a null batch or for one with every item refused. The
// check may shorten the batch, so the paths and the count must be read after it.
void VLGetPlaylistsAPI::deleteCustomPlaylistsForBatch(const VLBatchOperationPtr& batch) {
    if (!batch || !vlplaylists::dropUndeletablePlaylists(batch)) return;
    const std::string owner = ownership()->ownerID();
    pf::Dictionary doc;
    {
        // The document nests the count and the list of paths under one data key. The inner
        // dictionary is complete before it is moved into the outer one.
        pf::Dictionary data;
        const pf::Array paths = vlplaylists::pathsOf(batch->items());
        data.set(kVLWSCount, static_cast<unsigned long>(batch->items().size()));
        data.set(kVLWSItems, paths);
        doc.set(kVLWSData, pf::Value(std::move(data)));
    }
    const std::string json = playlistsJsonText(doc);
    VLWebServiceCall call;
    call.endpoint = "deletePlaylist.psp";
    call.parameters.push_back({kVLWSOwnerId, owner, Form::Encoded});
    call.parameters.push_back({kVLDeleteCustomPlaylistsKey, json, Form::Encoded});
    call.requestLogFormat = "Playlist Delete - request: %@";

    // The reply handlers find the batch through this member, so it is filled before the call
    // starts. It holds one batch's info, and a later batch deletion on the same object replaces
    // it.
    batchInfo_ = batchInfo(batch);
    // The saved dictionary is what recordBatchActivity() falls back on if the info yields no
    // batch.
    batchInfo_.set(kVLDictionaryRepresentingVLBaseItemKey, pf::Value(batch->toDictionary()));
    batchInfo_.set(kVLNotificationCreationTimeKey, pf::Date::now());
    startChange("deleteCustomPlaylistsForBatch", call, kDeleteBatchTag, true, false);
    // The notification gets fresh info with the batch alone, without the dictionary and creation
    // time that were added to the member for the activity record.
    post(kVLFileOperationStartedNotification, batchInfo(batch));
    registry()->addBatchOperation(batch);
    log("deleteCustomPlaylistsForBatch",
        pf::format("Playlist Delete - %@=%@&%@=%@", kVLWSOwnerId, encodedURLParameterString(owner),
                   kVLDeleteCustomPlaylistsKey, json));
}

void VLGetPlaylistsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // A refusal counts for any tag, but malformed items matter only for the playlist listing. The
    // failure handler parses the same body again and so comes to the same verdict.
    if (!reply.isOK() || (response.tag == kListTag && reply.hasMalformedItems())) {
        requestFailed(response);
        return;
    }
    if (response.tag == kListTag) {
        log("requestFinished", "Playlist listing - finished");
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kListingFinished)) {
            d->playlistListingAPIFinished(reply.items(), pf::Value(reply.countValue()));
        }
        return;
    }
    if (isChange(response.tag)) {
        log("requestFinished", std::string(changeName(response.tag)) + " listing - finished");
        // The delegate is told before the notification is posted, and a delegate that does not
        // answer this method does not stop the notification.
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kEditFinished)) {
            d->editMusicPlaylistListingAPIFinished();
        }
        post(changeNotification(response.tag));
        return;
    }
    if (response.tag == kDeleteBatchTag) {
        log("requestFinished",
            pf::format("Delete Custom Playlist listing - finished with message: %@", reply.parsed()));
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kEditFinished)) {
            d->editMusicPlaylistListingAPIFinished();
        }
        const auto batch = batchInfo_[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
        const pf::Value& data = reply.data();
        if (batch) {
            // Total and failed are stored as the device sent them, and the completed number is
            // worked out from them: 5 in total with 2 failed gives 3.
            batch->setTotalOperations(data[kVLWSTotal]);
            batch->setFailedOperations(data[kVLWSFailed]);
            const pf::Array* failedItems = data[kVLWSFailedItems].array();
            // A reply without a list of failed items is stored as no value, which stays distinct
            // from an empty list.
            batch->setFailedItems(failedItems ? std::optional<pf::Array>(*failedItems) : std::nullopt);
            batch->setCompletedOperations(data[kVLWSTotal].integerValue() - data[kVLWSFailed].integerValue());
        }
        // The record takes its dictionary from the batch at this moment, so it must follow the
        // setters above.
        vlplaylists::recordBatchActivity(batchInfo_, VLActivityStatusComplete);
        post(kVLFileOperationsFinishedNotification, batchInfo(batch));
        if (batch) registry()->removeBatchOperation(batch);
    }
    // The user's own page has no receiver.
}

void VLGetPlaylistsAPI::requestFailed(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    pf::ErrorPtr error = response.error;
    pf::Dictionary info;
    // The engine's error is the starting point. When the body shows a refusal or a malformed
    // listing, the error made from the reply replaces it and is also put into the info for the
    // notification.
    if (!reply.isOK() || (response.tag == kListTag && reply.hasMalformedItems())) {
        error = reply.listingError();
        info.set(kVLFetchContentErrorKey, pf::Value(error));
    }
    // A cancelled request is not sent again.
    if (!isCancellation(response.error) && retryAfterFailure("requestFailed", kGetPlaylistsAPIRetry)) return;
    // Reached only when no retry was started or the request was cancelled. Clearing the count
    // gives the next request on this object its full number of retries.
    retryCount_ = 0;
    const std::string text = bodyText(response.body);
    if (response.tag == kListTag) {
        log("requestFailed", pf::format("Playlist listing - failed with message %@\n%@", response.error, text));
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kListingFailed)) {
            d->playlistListingAPIFailedWithError(error);
        }
    } else if (isChange(response.tag)) {
        log("requestFailed", pf::format(changeFailure(response.tag), response.error, text));
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kEditFailed)) {
            d->editMusicPlaylistListingAPIFailedWithError(error);
        }
        // Posted under the same name as a success. The info holds an error when the reply itself
        // was refused, and is empty when the error came from the engine alone.
        post(changeNotification(response.tag), info);
    } else if (response.tag == kDeleteBatchTag) {
        const auto batch = batchInfo_[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
        // A cancelled batch is recorded with a status of its own, but both outcomes post the
        // failed notification and take the batch out of the registry.
        vlplaylists::recordBatchActivity(
            batchInfo_, isCancellation(response.error) ? VLActivityStatusCancelled : VLActivityStatusFailed);
        post(kVLFileOperationsFailedNotification, batchInfo(batch));
        if (batch) registry()->removeBatchOperation(batch);
        log("requestFailed", pf::format("Delete Batch Playlist - failed with message %@\n%@", response.error, text));
        if (auto d = delegateAnswering<VLGetPlaylistsAPIDelegate>(VLGetPlaylistsAPIDelegate::kListingFailed)) {
            d->playlistListingAPIFailedWithError(error);
        }
    }
}

// ---------------------------------------------------------------------------
// Songs of a playlist.

std::shared_ptr<VLGetPlaylistContentsAPI> VLGetPlaylistContentsAPI::create() {
    return std::shared_ptr<VLGetPlaylistContentsAPI>(new VLGetPlaylistContentsAPI());
}

// Both overloads end here after storing their order, which has to come first because the
// parameters are read back from the object. No tag is set, since this class has one kind of
// request and its handlers do not look at tags.
void VLGetPlaylistContentsAPI::start(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, pf::Range range,
                                     bool withOrder) {
    item_ = playlist;
    range_ = range;
    setContentType(VLContentDetailedPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPlaylistSongsDetails.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSUrl, playlistsUrlOf(playlist)});
    // The order is stored either way but sent only on request, so the simple overload leaves the
    // sorting to the device.
    if (withOrder) {
        call.parameters.push_back({kVLWSOrder, nameOfOrderMode(orderMode())});
        call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria())});
    }
    call.requestLogFormat = "Playlist songs list - request: %@";
    startCall("fetchSongsOfPlaylist", call);
}

void VLGetPlaylistContentsAPI::fetchSongsOfPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                                    pf::Range range) {
    setOrderMode(1);
    setOrderCriteria(1);
    start(playlist, range, false);
}

void VLGetPlaylistContentsAPI::fetchSongsOfPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist,
                                                    pf::Range range, long long ordered, long long orderCriteria) {
    setOrderMode(ordered);
    setOrderCriteria(orderCriteria);
    start(playlist, range, true);
}

void VLGetPlaylistContentsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // A refused listing is retried here and not through requestFailed(), as there is no engine
    // error to work with. The delegate hears of it only when no further retry is started.
    if (!reply.isListingOK()) {
        if (retryAfterRefusal("requestFinished", kSongsRetry)) return;
        log("requestFinished",
            pf::format("Playlist songs listing - failed with message %@", reply.parsed()[kVLWSName]));
        reportFailure(reply.listingError());
        return;
    }
    pf::Array songs;
    unsigned long long dropped = 0;
    for (const pf::Value& song : reply.items()) {
        const pf::Value& deleted = song[kGetPlaylistsAPIIsDeleted];
        // Deleted songs are counted as well as dropped, because the total given to the receiver is
        // lowered by them.
        if (deleted.hasValue() && deleted.integerValue() == 1) {
            ++dropped;
            continue;
        }
        songs.push_back(song);
    }
    // A count below the dropped entries gives 0, not a wrapped total.
    const long long count = reply.countValue();
    // With a count of 60 and 2 dropped the total is 58; with a count of 1 and 2 dropped it is 0.
    // The test for a positive count comes before the cast, which would turn a negative count into
    // a huge number.
    const unsigned long long total = count > 0 && static_cast<unsigned long long>(count) > dropped
                                         ? static_cast<unsigned long long>(count) - dropped
                                         : 0;
    log("requestFinished", "Playlist songs listing - finished");
    // The callback takes precedence: when it is set, the delegate is not told, so the songs are
    // delivered once.
    if (finishedSelector_) {
        finishedSelector_(songs, pf::Value(total));
    } else if (auto d =
                   delegateAnswering<VLGetPlaylistContentsAPIDelegate>(VLGetPlaylistContentsAPIDelegate::kFinished)) {
        d->playlistSongsListingAPIFinished(songs, pf::Value(total));
    }
}

// The body is used only for the log here; the error reported is the engine's.
void VLGetPlaylistContentsAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", kSongsRetry)) return;
    log("requestFailed",
        pf::format("Playlist songs listing - failed with message %@\n%@", response.error, bodyText(response.body)));
    reportFailure(response.error);
}

// Follows the same precedence as success. The callback takes no argument, so only a delegate
// learns which error occurred.
void VLGetPlaylistContentsAPI::reportFailure(const pf::ErrorPtr& error) {
    if (failedSelector_) {
        failedSelector_();
    } else if (auto d =
                   delegateAnswering<VLGetPlaylistContentsAPIDelegate>(VLGetPlaylistContentsAPIDelegate::kFailed)) {
        d->playlistSongsListingAPIFailedWithError(error);
    }
}
