/*
 * Builds one search request and turns its reply into a folder list, a file list and a total count.
 * searchFor() asks targetFor() for the endpoint and parameter names that fit the content type,
 * device and firmware, then starts the call; the outcome comes back through requestFinished() or
 * requestFailed(). A refusal, a failed request and an OK reply whose data is not a dictionary are
 * each tried again first, and the delegate hears of an error only when the retries give out.
 */
#include "app/webservice/VLSearchAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kSearchAPIRetry[] = "Search - retry %ld";
constexpr char kSearchEndpoint[] = "search.psp";

using Form = VLWebServiceParameter::Form;

/// Where a search of a content type goes.
struct SearchTarget {
    std::string endpoint = kSearchEndpoint;
    /// The "type" that leads the parameters (the device's search endpoint only).
    std::optional<std::string> leadingType;
    /// Whether the order parameter is "ordered" whatever the firmware.
    bool orderedKey = false;
    /// The filter parameter's name.
    const char* filterName = kVLWSName;
};

// Starts from the defaults of SearchTarget and changes only what the content type needs. A movie
// search gives getVideo.psp without a leading type when isGetQuillonVideosSupported() holds, and
// search.psp led by kVLWSVideo when it does not.
SearchTarget targetFor(unsigned long long contentType, const VLWebServiceConnection& c,
                       const VLWebServiceFeatureGates& g) {
    SearchTarget t;
    // With the gate open the listing endpoint replaces search.psp and no type is sent. With it
    // closed t keeps search.psp, and a type is sent only if the caller named one; the photo, video
    // and document groupings further down name none.
    auto gated = [&t](bool gate, const char* endpoint, std::optional<std::string> typeOtherwise = std::nullopt) {
        if (gate) {
            t.endpoint = endpoint;
        } else {
            t.leadingType = std::move(typeOtherwise);
        }
    };
    switch (contentType) {
        case VLContentMovie:
            gated(g.isGetQuillonVideosSupported(), "getVideo.psp", kVLWSVideo);
            break;
        case VLContentMusic:
            gated(g.isSongListingSupported(), "getSong.psp", kVLWSMusic);
            break;
        case VLContentPicture:
            gated(g.isGetQuillonPhotosSupported(), "getPhoto.psp", kVLWSPhoto);
            // Set whatever the gate said, so it also holds when the search stays on search.psp.
            t.orderedKey = c.firmwareIsEqualToQiullon();
            break;
        case VLContentDocuments:
            gated(g.isGetDocumentsSupported(), "getDoc.psp", kVLWSDoc);
            // A NAS takes the "ordered" key here unless it is a Brisola device; playlists below
            // make no such exception.
            t.orderedKey = c.isConnectedToNASDevice() && !c.isBrisolaDevice();
            break;
        case VLContentPlaylist:
            // Playlists, artists, albums and genres have no gate: their endpoints are used
            // whatever the firmware.
            t.endpoint = "getPlaylist.psp";
            t.orderedKey = c.isConnectedToNASDevice();
            break;
        case VLContentArtist:
            t.endpoint = "getArtist.psp";
            break;
        case VLcontentAlbum:
            t.endpoint = "getAlbum.psp";
            break;
        case VLContentGenre:
            t.endpoint = "getGenre.psp";
            break;
        case VLContentTypePhotoPlaylist:
            gated(g.isGetPhotoPlaylistSupported(), "getPhotoPlaylist.psp");
            break;
        case VLContentTypePhotoAlbums:
            gated(g.isGetPhotoAlbumsSupported(), "getPhotoAlbums.psp");
            break;
        case VLContentTypePhotoDayTaken:
            gated(g.isGetPhotoDatesSupported(), "getPhotoDatesQuery.psp");
            // The gate is tested again because the date filter name goes with
            // getPhotoDatesQuery.psp only; when the search stays on search.psp the filter remains
            // kVLWSName.
            if (g.isGetPhotoDatesSupported() && !g.isNameArgumentSupportedForPhotoDayTakenAPIForTalmet()) {
                t.filterName = kVLWSDate;
            }
            break;
        case VLContentTypeVideoGenre:
            gated(g.isGetVideoGenreSupported(), "getVideoGenreList.psp");
            break;
        case VLContentTypeVideoYear:
            gated(g.isGetVideoYearSupported(), "getVideoYearList.psp");
            break;
        case VLContentTypeVideoAlbum:
            gated(g.isVideoAlbumsSupported(), "getVideoAlbums.psp");
            break;
        case VLContentTypeDocumentAlbums:
            gated(g.isDocumentAlbumsSupported(), "getDocAlbums.psp");
            break;
        default:
            break;
    }
    return t;
}

// Ensures the delegate finds an array under both keys even when the device left one out or sent
// another type: a reply with 3 files and no folders yields an empty folder array and the 3 files.
pf::Value arrayOrEmpty(const pf::Value& value) {
    return value.isArray() ? value : pf::Value(pf::Array());
}

}  // namespace

std::shared_ptr<VLSearchAPI> VLSearchAPI::create() {
    return std::shared_ptr<VLSearchAPI>(new VLSearchAPI());
}

void VLSearchAPI::searchFor(const std::string& text, unsigned long long contentType,
                            const std::optional<std::string>& folder, pf::Range range, long long ordered,
                            long long byCriteria) {
    setContentType(contentType);
    setOrderMode(ordered);
    setOrderCriteria(byCriteria);
    const std::shared_ptr<VLWebServiceConnection> c = connection();
    const SearchTarget target = targetFor(contentType, *c, *gates());
    // The && binds before the ?:, so kVLWSOrder needs both a target without orderedKey and
    // firmware from Qiullon on; otherwise the key is kVLWSOrderedTalmet.
    const char* orderKey =
        !target.orderedKey && c->firmwareIsEqualOrGreaterThanQiullon() ? kVLWSOrder : kVLWSOrderedTalmet;

    VLWebServiceCall call;
    call.endpoint = target.endpoint;
    if (target.leadingType) call.parameters.push_back({kVLWSType, *target.leadingType});
    appendPage(call, range.location, range.length);
    call.parameters.push_back({orderKey, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.parameters.push_back({target.filterName, text, Form::Encoded});
    // A missing folder and an empty one are treated alike: no kVLWSUrl is sent.
    if (folder && !folder->empty()) call.parameters.push_back({kVLWSUrl, *folder});
    call.tag = static_cast<long>(contentType);
    call.requestLogFormat = "Search - request: %@";
    startCall("searchFor", call);
}

void VLSearchAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (!reply.isOK()) {
        if (retryAfterRefusal("requestFinished", kSearchAPIRetry)) return;
        if (auto d = delegateAnswering<VLSearchAPIDelegate>(VLSearchAPIDelegate::kFailed)) {
            log("requestFinished", pf::format("Search - failed with message %@", reply.message()));
            log("requestFinished", pf::format("Search - response: %@", bodyText(response.body)));
            d->searchAPIFailedWithError(reply.deviceError());
        }
        return;
    }
    log("requestFinished", "Search - finished");
    const pf::Value& data = reply.data();
    if (!data.isDictionary()) {
        // An OK reply without a dictionary has no lists to read and no refusal to report, so it
        // takes the route of a failed request, with response.error.
        workaroundSearchFailed(response);
        return;
    }
    pf::Dictionary result;
    result.set(kVLFetchContenFolderItemsKey, arrayOrEmpty(data[kVLWSFolders]));
    result.set(kVLFetchContentFileItemsKey, arrayOrEmpty(data[kVLWSItems]));
    if (auto d = delegateAnswering<VLSearchAPIDelegate>(VLSearchAPIDelegate::kFinished)) {
        d->searchAPIFinished(result, pf::Value(reply.countValue()));
    }
}

void VLSearchAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", kSearchAPIRetry)) return;
    log("requestFailed", pf::format("Search - failed with message %@\n%@", response.error, bodyText(response.body)));
    if (auto d = delegateAnswering<VLSearchAPIDelegate>(VLSearchAPIDelegate::kFailed)) {
        d->searchAPIFailedWithError(response.error);
    }
}

// Ends like requestFailed() but with its own log texts, so the log tells an OK reply without
// usable data from a failed request.
void VLSearchAPI::workaroundSearchFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("workaroundSearchFailed", "Search - Work Around - retry %ld")) return;
    log("workaroundSearchFailed", pf::format("Search - Work Around - failed with message %@", response.error));
    if (auto d = delegateAnswering<VLSearchAPIDelegate>(VLSearchAPIDelegate::kFailed)) {
        d->searchAPIFailedWithError(response.error);
    }
}
