#include "app/webservice/VLGetDocumentsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSString_Additions.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kRetry[] = "Document listing - retry %ld";
constexpr int kAlbumRetriesOnTimeout = 3;

using Form = VLWebServiceParameter::Form;

}  // namespace

std::shared_ptr<VLGetDocumentsAPI> VLGetDocumentsAPI::create() {
    return std::shared_ptr<VLGetDocumentsAPI>(new VLGetDocumentsAPI());
}

const char* VLGetDocumentsAPI::listOrderKey() {
    const std::shared_ptr<VLWebServiceConnection> c = connection();
    if (c->isConnectedToNASDevice() && !c->isBrisolaDevice()) return kVLWSOrderedTalmet;
    if (c->isTessalyDevice() || c->isQuillonDevice() || c->isMarrowindDevice() || c->isMarrowind2Device() ||
        c->isBrisolaDevice()) {
        return kVLWSOrder;
    }
    return kVLWSOrderedTalmet;
}

void VLGetDocumentsAPI::fetchDocumentsInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                                              long long byCriteria) {
    const std::optional<std::string> filters = filtersInForce(kVLFilterTypeDocuments, "Documents");
    range_ = range;
    firstLetter_ = startWithLetter;
    setOrderMode(ordered);
    setOrderCriteria(byCriteria);
    setContentType(VLContentDocuments);

    VLWebServiceCall call;
    if (gates()->isGetDocumentsSupported()) {
        call.endpoint = filters ? "getFilteredItems.psp" : "getDoc.psp";
    } else {
        call.endpoint = "getList.psp";
        call.parameters.push_back({kVLWSType, "DOC"});
    }
    appendPage(call, range.location, range.length, filters.has_value());
    call.parameters.push_back({listOrderKey(), nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    if (filters) appendFilterParameters(call, kVLFilterTypeDocuments, *filters);
    if (!startWithLetter.empty()) call.parameters.push_back({kVLWSStartWith, startWithLetter});
    call.postForm = filters.has_value();
    call.tag = kDocumentListTag;
    call.requestLogFormat = "Document listing - request: %@";
    startCall("fetchDocumentsInRange", call);
}

void VLGetDocumentsAPI::fecthDocumentsListing() {
    fetchDocumentsInRange(pf::Range(0, 60), {}, 1, 1);
}

void VLGetDocumentsAPI::getDocumentAlbumsInRange(pf::Range range, const std::string& startWith,
                                                 const std::string& searchKey, long long ordered) {
    range_ = range;
    firstLetter_ = startWith;
    searchKey_ = searchKey;
    setOrderMode(ordered);
    setOrderCriteria(1);
    detailedItem_ = nullptr;
    setContentType(VLContentTypeDocumentAlbums);

    VLWebServiceCall call;
    call.endpoint = "getDocAlbums.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    if (!startWith.empty()) call.parameters.push_back({kVLWSStartWith, startWith});
    if (!isNilOrEmpty(searchKey)) call.parameters.push_back({kVLWSName, searchKey, Form::Encoded});
    call.tag = kAlbumListTag;
    call.noPersistentConnection = true;
    call.numberOfTimesToRetryOnTimeout = kAlbumRetriesOnTimeout;
    call.requestLogFormat = "Document album listing - request: %@";
    startCall("getDocumentAlbumsInRange", call);
}

void VLGetDocumentsAPI::getDetailsForDocumentAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album,
                                                   pf::Range range, long long ordered, long long byCriteria) {
    range_ = range;
    firstLetter_.clear();
    searchKey_.clear();
    setOrderMode(ordered);
    setOrderCriteria(byCriteria);
    detailedItem_ = album;
    setContentType(VLContentTypeDetailedDocumentAlbums);

    VLWebServiceCall call;
    call.endpoint = "getDocAlbumDetails.psp";
    call.parameters.push_back({"albumName", album ? album->title() : std::string(), Form::Encoded});
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.tag = kAlbumDetailsTag;
    call.requestLogFormat = "Document album details listing - request: %@";
    startCall("getDetailsForDocumentAlbum", call);
}

void VLGetDocumentsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (reply.isListingOK()) {
        const pf::Value count(reply.countValue());
        if (response.tag == kAlbumListTag) {
            log("requestFinished", "Document album items listing - finished");
            if (auto d =
                    delegateAnswering<VLMediaCategoryItemsDelegate>(VLGetDocumentsAPIDelegate::kCategoryFinished)) {
                d->getMediaCategoryItemsAPIFinished(
                    categoryResult(reply.items(), count, VLContentMediaCategoryDocuments));
            }
            return;
        }
        log("requestFinished", "Document listing - finished");
        if (auto d = delegateAnswering<VLGetDocumentsAPIDelegate>(VLGetDocumentsAPIDelegate::kFinished)) {
            d->getDocumentsAPIFinished(reply.items(), count);
        }
        return;
    }
    if (retryAfterRefusal("requestFinished", kRetry)) return;
    if (auto d = delegateAnswering<VLGetDocumentsAPIDelegate>(VLGetDocumentsAPIDelegate::kFailed)) {
        log("requestFinished", pf::format("Document listing - failed with message %@", reply.message()));
        filters()->clearAllFiltersForType(kVLFilterTypeDocuments);
        d->getDocumentsAPIFailedWithError(reply.listingError());
    }
}

void VLGetDocumentsAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", kRetry)) return;
    log("requestFailed",
        pf::format("Document listing - failed with message %@\n%@", response.error, bodyText(response.body)));
    if (auto d = delegateAnswering<VLGetDocumentsAPIDelegate>(VLGetDocumentsAPIDelegate::kFailed)) {
        d->getDocumentsAPIFailedWithError(response.error);
    }
}
