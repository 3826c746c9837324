// Search, the home summary and recently viewed items, folder pages with their
// directory lists, and the partition list.

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Sent under kVLFetchContentTypeKey so that handlers can tell the answers apart. Folder pages and
// partition lists share 7 and differ in the notification name.
constexpr long kFolderCode = 7, kSummaryCode = 12, kSearchCode = 13;
// Put under kVLMainSummaryResponseKey on failure; a successful summary has no such entry.
constexpr char kSummaryFailed[] = "MAIN_SUMMARY_FAILED";
// Reported as the current folder when the listing object cannot name one.
constexpr char kNetManagerFoldersDataRoot[] = "/static/Data";
// The first page of the root folder, listed in place of the partitions.
constexpr std::size_t kRootFolderPageLength = 60;

// Notification info stores plain objects, so the error is cast to its base. A null error stays
// null.
pf::ObjectPtr errorObject(const pf::ErrorPtr& error) {
    return std::static_pointer_cast<pf::Object>(error);
}

}  // namespace

// Search.

void VLNetManager::searchFor(const std::string& text, unsigned long long type, const std::optional<std::string>& folder,
                             pf::Range range, long long ordered, long long byCriteria, const pf::Value& userInfo) {
    // The answer carries the caller's own user info, and listingFailedAtOnce also cancels an
    // earlier search, so its result cannot arrive afterwards.
    if (!serviceUp()) return listingFailedAtOnce(Family::search, kSearchCode, ErrorRule::engine, userInfo);
    // A new search replaces the running one, so the latest query is the one answered.
    cancelFamily(Family::search);
    std::shared_ptr<VLSearchAPI> made = VLSearchAPI::create();
    made->setDelegate(asDelegate());
    made->setFolder(folder);
    made->setUserInfo(userInfo);
    // Registered before the search starts, because the callbacks read the user info from the
    // family's registered object.
    setAPI(Family::search, made);
    made->searchFor(text, type, folder, range, ordered, byCriteria);
}

// A page of search results goes out without a type code, while a failed search carries 13.
// Handlers must recognise the page by its user info or its contents.
void VLNetManager::searchAPIFinished(const pf::Dictionary& result, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, true, std::nullopt, result, count, takeUserInfo(Family::search));
}

void VLNetManager::searchAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::search, kSearchCode, ErrorRule::engine, error);
}

// Home summary and recently viewed items.

void VLNetManager::fetchMainSummaryOrdered(long long ordered, long long byCriteria, const pf::Value& userInfo) {
    // Service down is a failure, not an empty summary.
    if (!serviceUp()) return summaryFailed(defaultFilesAPIError(), userInfo, false);
    // Takes the same family as the recently viewed items, so both kinds of request share one place
    // and one user info.
    startFamily<VLGetMyPelloranContentsAPI>(Family::pelloranContents, userInfo)
        ->mainSummaryRequestOrdered(ordered, byCriteria);
}

// Answers a service that is down through the summary's failure notification, not through the one
// used by the listings.
void VLNetManager::getRecentlyViewedItemsForContentType(unsigned long long type, const pf::Value& userInfo) {
    if (!serviceUp()) return summaryFailed(defaultFilesAPIError(), userInfo, false);
    startFamily<VLGetMyPelloranContentsAPI>(Family::pelloranContents, userInfo)
        ->getRecentlyViewedItemsForContentType(type);
}

// The result is passed on whole under kVLFetchItems, without a total count as in the paged
// listings.
void VLNetManager::mainSummaryRequestFinished(const pf::Dictionary& result) {
    // Taken before the info is built, since the user info is held by the request object.
    const pf::Value userInfo = takeUserInfo(Family::pelloranContents);
    pf::Dictionary info{{kVLFetchContentTypeKey, kSummaryCode},
                        {kVLFetchContentSuccessKey, true},
                        {kVLFetchItems, result},
                        {kVLFetchContentUserInfoKey, userInfo}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLMainSummaryResponseNotification, std::static_pointer_cast<pf::Object>(shared_from_this()), info);
}

// Summary failures have their own form and notification, so they do not go through listingFailed,
// though the order of steps is the same.
void VLNetManager::mainSummaryRequestFailedWithError(const pf::ErrorPtr& error) {
    // The null test stands first so that the error is not dereferenced when missing. A missing
    // error and an engine error both become the default files error; others pass unchanged.
    const pf::ErrorPtr reported = !error || isRQEHTTPRequestError(*error) ? defaultFilesAPIError() : error;
    const auto live = api(Family::pelloranContents);
    // Read before takeUserInfo below, which may drop the object that holds the flag.
    const bool cancelled = live && live->cancelled();
    summaryFailed(reported, takeUserInfo(Family::pelloranContents), cancelled);
}

// A cancelled request posts nothing, since nobody waits for its answer, but the ping is woken in
// either case. The info has no type code, so handlers go by the response key and the success flag.
void VLNetManager::summaryFailed(const pf::ErrorPtr& error, const pf::Value& userInfo, bool cancelled) {
    if (!cancelled) {
        pf::Dictionary info{{kVLMainSummaryResponseKey, kSummaryFailed},
                            {kVLFetchContentSuccessKey, false},
                            {kVLFetchContentErrorKey, errorObject(error)},
                            {kVLFetchContentUserInfoKey, userInfo.hasValue() ? userInfo : pf::Dictionary{}}};
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLMainSummaryResponseNotification, std::static_pointer_cast<pf::Object>(shared_from_this()), info);
    }
    wakeUpPing();
}

// Folders.

void VLNetManager::fetchContentsOfFolderItem(const FolderItem& folder, const std::optional<std::string>& searchKeyword,
                                             pf::Range range, long long ordered, long long byCriteria, long type,
                                             bool withFolderOnly, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getFolderContents, kFolderCode, ErrorRule::engine, userInfo);
    // The caller's range, order and filter go on unchanged; the family object is kept after the
    // answer, see getFolderContentsAPIFinished.
    startFamily<VLGetFolderContentsAPI>(Family::getFolderContents, userInfo)
        ->fetchContentsOfFolderItem(folder, searchKeyword, range, ordered, byCriteria, type, withFolderOnly);
}

void VLNetManager::fetchDirectoryList(const FolderItem& folder, bool withFolderOnly, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getFolderContents, kFolderCode, ErrorRule::engine, userInfo);
    std::shared_ptr<VLGetFolderContentsAPI> made =
        startFamily<VLGetFolderContentsAPI>(Family::getFolderContents, userInfo);
    // The two-argument form is used just for folders only; otherwise the request's own
    // one-argument form decides what is listed.
    if (withFolderOnly) {
        made->fetchDirectoryList(folder, true);
    } else {
        made->fetchDirectoryList(folder);
    }
}

void VLNetManager::getFolderContentsAPIFinished(const pf::Dictionary& result, const pf::Value& count) {
    // The folder object stays in place: the next folder operation replaces it.
    const auto listing = std::dynamic_pointer_cast<VLGetFolderContentsAPI>(api(Family::getFolderContents));
    const std::string folder =
        listing && listing->currentFolder() ? *listing->currentFolder() : kNetManagerFoldersDataRoot;
    // The false leaves the request registered, so its current folder can still be read after this
    // page. The folder goes along as an extra entry for handlers to match the page with.
    postPage(kVLFetchPagesCompleteNotification, true, kFolderCode, result, count,
             takeUserInfo(Family::getFolderContents, false), pf::Dictionary{{kVLFetchCurrentFolderKey, folder}});
}

// Keeps the request registered after a failure too, in line with the success path.
void VLNetManager::getFolderContentsAPIFailed(const pf::ErrorPtr& error) {
    listingFailed(Family::getFolderContents, kFolderCode, ErrorRule::engine, error, false);
}

// Partitions.

void VLNetManager::fetchPartitionsForUserInfo(const pf::Value& userInfo) {
    // Service down: an unsuccessful, empty list rather than silence.
    if (!serviceUp()) return postPartitions(false, pf::Array{}, userInfo);
    if (VLPelloranConnectionManager::sharedInstance()->isDocumentSortAvailable()) {
        // Here the root folder's first page stands in for the partitions, so the answer comes as a
        // folder listing and not as kVLNetManPartitionFetchedNotification.
        fetchContentsOfFolderItem(nullptr, std::nullopt, pf::Range(0, kRootFolderPageLength), 1, 1, 1, false, userInfo);
        return;
    }
    startFamily<VLGetPartitionsAPI>(Family::getPartitions, userInfo)->fetchPartitionList();
}

// The list is used only if the result reports success and holds an array. A failed result gives an
// empty list even if it carries partitions; a successful one without an array gives success with
// count 0.
void VLNetManager::partitionListingFinishedWithResult(const pf::Dictionary& result) {
    const bool success = result[kVLPartitionListingAPIResultKey].boolValue();
    const pf::Value& list = result[kVLPartitionListingAPIPartitionKey];
    postPartitions(success, success && list.isArray() ? list : pf::Value(pf::Array{}),
                   takeUserInfo(Family::getPartitions));
    // Asked for after failed listings as well as successful ones.
    VLNeighbour<VLConnectionDeviceWork>()->getHDDStatistics();
}

// The total is the length of the list itself, as partitions are not paged: three partitions give a
// count of 3. Missing user info becomes an empty dictionary, so handlers can look into it without
// a check.
void VLNetManager::postPartitions(bool success, const pf::Value& partitions, const pf::Value& userInfo) {
    pf::Dictionary info{{kVLFetchContentTypeKey, kFolderCode},
                        {kVLFetchContentSuccessKey, success},
                        {kVLFetchItems, partitions},
                        {kVLFetchItemsAllCount, static_cast<long long>(partitions.count())},
                        {kVLFetchContentUserInfoKey, userInfo.hasValue() ? userInfo : pf::Dictionary{}}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLNetManPartitionFetchedNotification, std::static_pointer_cast<pf::Object>(shared_from_this()), info);
}
