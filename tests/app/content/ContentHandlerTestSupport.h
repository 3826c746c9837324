/*
 * Runs a content handler against canned replies. The handler's listing calls land in a recording
 * network, the test answers or fails the newest one, and the reply goes out as a notification
 * carrying that call's own user info. Completions gathers what the handler's completion block
 * receives, and its waitFor() turns the main loop until enough have come. A call must therefore be
 * recorded before it can be answered. The fixture gives each test a new network and drains queued
 * work before taking it away.
 */
#pragma once

// The content handlers' tests: a recording network that answers the way the
// network manager does (a result notification on the main thread echoing the
// caller's user info), items made like the device's, and waiting on the main
// loop for a completion.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLContentRequests.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace contenttest {

/// One listing call as the handler made it.
struct ListingCall {
    std::string name;
    pf::Range range;
    // Stays 0 for calls that take no order, such as getRecentlyViewedItemsForContentType, so a 0
    // alone doesn't prove that the handler asked for order 0.
    long ordered = 0;
    std::string letter;
    // A shared slot: searchFor puts its text here, while the sorted music, album and folder
    // listings put their `k` string here.
    std::string searchKey;
    unsigned long type = 0;
    // Set only by getDetailsForVideoYear. The artist and folder listings drop their item and leave
    // this null.
    std::shared_ptr<VLBaseItem> reference;
    pf::Dictionary userInfo;
};

class RecordingNetwork : public VLContentRequests {
public:
    std::vector<ListingCall> calls;
    // Kept apart from `calls`, so a cancel between a listing and its answer doesn't change what
    // last() returns.
    std::vector<std::string> cancels;
    bool recentlyViewed = false;
    bool streaming = false;

    bool isRecentlyViewedItemsSupported() const override { return recentlyViewed; }
    bool isStreamingConnected() const override { return streaming; }

    // The user info comes fourth here but last in ListingCall, which lets the rarer values have
    // defaults. The push_back fills the struct by position, so a field added or moved there must
    // be matched here.
    void record(std::string name, pf::Range r, long m, const pf::Dictionary& u, std::string letter = {},
                std::string search = {}, unsigned long type = 0, std::shared_ptr<VLBaseItem> ref = nullptr) {
        calls.push_back({std::move(name), r, m, std::move(letter), std::move(search), type, std::move(ref), u});
    }

    void searchFor(const std::string& text, unsigned long type, const std::string&, pf::Range r, long m, long,
                   const UserInfo& u) override {
        // The empty braces fill the letter's place so that the text lands in searchKey.
        record("searchFor", r, m, u, {}, text, type);
    }
    void cancelSearchAPI() override { cancels.push_back("cancelSearchAPI"); }
    void fetchVideosInRange(pf::Range r, const std::string& l, long m, long, const UserInfo& u) override {
        record("fetchVideosInRange", r, m, u, l);
    }
    void getVideoGenresInRange(pf::Range r, long m, const UserInfo& u) override {
        record("getVideoGenresInRange", r, m, u);
    }
    void getDetailsForVideoYear(const Category& c, pf::Range r, long m, long, const UserInfo& u) override {
        record("getDetailsForVideoYear", r, m, u, {}, {}, 0, c);
    }
    void cancelVideoRequestForContentType(unsigned long t) override {
        cancels.push_back("cancelVideoRequestForContentType " + std::to_string(t));
    }
    void fetchPicturesInRange(pf::Range r, long m, long, const UserInfo& u) override {
        record("fetchPicturesInRange", r, m, u);
    }
    void fetchDocumentsInRange(pf::Range r, const std::string& l, long m, long, const UserInfo& u) override {
        record("fetchDocumentsInRange", r, m, u, l);
    }
    void fetchMusicWithSortInRange(pf::Range r, const std::string& k, const std::string& l, long m, long,
                                   const UserInfo& u) override {
        // The order of `k` and `l` differs between this signature and fetchAlbumsInRange, but
        // record() wants the letter first in both cases.
        record("fetchMusicWithSortInRange", r, m, u, l, k);
    }
    void fetchMusicInRange(pf::Range r, long m, long, const UserInfo& u) override {
        record("fetchMusicInRange", r, m, u);
    }
    void fetchAlbumsInRange(pf::Range r, const std::string& l, const std::string& k, long m,
                            const UserInfo& u) override {
        record("fetchAlbumsInRange", r, m, u, l, k);
    }
    void fetchDetailsOfArtist(const std::shared_ptr<VLMusicArtistItem>&, pf::Range r, long m, long,
                              const UserInfo& u) override {
        record("fetchDetailsOfArtist", r, m, u);
    }
    void getRecentlyViewedItemsForContentType(unsigned long t, const UserInfo& u) override {
        record("getRecentlyViewedItemsForContentType", {}, 0, u, {}, {}, t);
    }
    void fetchMainSummaryOrdered(long m, long, const UserInfo& u) override {
        record("fetchMainSummaryOrdered", {}, m, u);
    }
    void fetchContentsOfFolderItem(const std::shared_ptr<VLFolderItem>&, const std::string& k, pf::Range r, long m,
                                   long, long type, bool, const UserInfo& u) override {
        // The cast turns a negative type into a very large unsigned one, so compare with the same
        // cast in a test.
        record("fetchContentsOfFolderItem", r, m, u, {}, k, static_cast<unsigned long>(type));
    }
    void fetchPartitionsForUserInfo(const UserInfo& u) override { record("fetchPartitionsForUserInfo", {}, 0, u); }

    // Needs at least one recorded call; on an empty list back() is undefined. answer() and fail()
    // have the same precondition through it.
    const ListingCall& last() const { return calls.back(); }

    /// Posts what the network manager posts for a finished listing, on the main thread.
    static void post(const std::string& notification, unsigned long type, bool success, const pf::Value& items,
                     long total, const pf::Dictionary& userInfo, pf::ErrorPtr error = nullptr) {
        pf::Dictionary info;
        info.set(kVLFetchContentTypeKey, static_cast<long long>(type));
        info.set(kVLFetchContentSuccessKey, success);
        // Without a value the key is left out altogether, which is how fail() reports a listing
        // that brought no items.
        if (items.hasValue()) info.set(kVLFetchItems, items);
        info.set(kVLFetchItemsAllCount, total);
        info.set(kVLFetchContentUserInfoKey, userInfo);
        if (error) info.set(kVLFetchContentErrorKey, pf::Value(pf::ObjectPtr(error)));
        // Nothing here changes threads, so the test has to call from the main thread to match the
        // manager.
        pf::NotificationCenter::defaultCenter()->postNotificationName(notification, nullptr, info);
    }
    /// Answers the last call with a page of items of the total.
    void answer(const pf::Value& items, long total, unsigned long type = 0,
                const std::string& notification = kVLFetchPagesCompleteNotification) const {
        // The total is independent of the page: answer(deviceItems(0, 50), 120) delivers 50 items
        // and announces 120. The type isn't taken from the recorded call either; it is 0 unless
        // passed.
        post(notification, type, true, items, total, last().userInfo);
    }
    void fail(pf::ErrorPtr error, unsigned long type = 0) const {
        post(kVLFetchPagesCompleteNotification, type, false, pf::Value::none(), 0, last().userInfo, std::move(error));
    }
};

/// Device dictionaries of `count` items titled "<prefix> NNNN" from `first` on.
inline pf::Array deviceItems(long first, long count, const std::string& prefix = "Video",
                             const std::string& extension = ".mp4") {
    // deviceItems(7, 2) gives "Video 0007" and "Video 0008" with sizes 1007 and 1008; the first
    // has the URL /static/Data/Videos/Video0007.mp4, without the title's space. A count of 0 gives
    // an empty array.
    pf::Array out;
    for (long i = first; i < first + count; ++i) {
        char number[32];
        // Padding to four digits keeps text order equal to number order up to 9999; without it
        // "Video 10" would sort before "Video 9".
        std::snprintf(number, sizeof number, "%04ld", i);
        std::string title = prefix + " " + number;
        out.emplace_back(pf::Dictionary{{"title", title},
                                        {"url", "/static/Data/Videos/" + prefix + number + extension},
                                        {"size", 1000 + i},
                                        {"contentType", 1}});
    }
    return out;
}

/// What one completion handed out.
struct Completion {
    pf::Value page;
    pf::Value all;
    pf::Value sections;
    unsigned long total = 0;
    pf::ErrorPtr error;

    std::vector<std::string> titles(bool ofAll = true) const {
        std::vector<std::string> out;
        // A value that isn't an array gives an empty list, the same as an empty array. "?" marks
        // an element that isn't a VLBaseItem, while an item without a title gives "".
        if (const pf::Array* list = (ofAll ? all : page).array()) {
            for (const auto& v : *list) {
                auto item = v.objectAs<VLBaseItem>();
                out.push_back(item ? item->title().value_or("") : "?");
            }
        }
        return out;
    }
    std::vector<std::string> sectionTitles() const {
        std::vector<std::string> out;
        if (const pf::Array* t = sections[VLAlphaSortSectionsKey].array()) {
            for (const auto& v : *t) out.push_back(v.stringValue());
        }
        return out;
    }
};

/// Records every completion of a handler.
struct Completions {
    std::vector<Completion> got;
    // The block holds a plain pointer to this object, so the Completions must stay in place and
    // outlive every handler that may still call it.
    VLContentFetchCompletionBlock block() {
        return [this](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                      const pf::ErrorPtr& error) {
            // `got` has no lock, so completions must arrive on the thread that runs waitFor().
            got.push_back({page, all, sections, total, error});
        };
    }
    /// Runs the main loop until `n` completions came (bounded, never spinning).
    bool waitFor(std::size_t n, double boundSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
        // `n` counts from the creation of this object, not from this call: after one completion,
        // waitFor(2) waits for one more. Extra completions also give true, so check got.size()
        // where the exact number matters.
        while (got.size() < n) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The half-second limit brings a silent loop back to the deadline check, so a failed
            // wait ends soon after the bound.
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        return true;
    }
    const Completion& last() const { return got.back(); }
};

/// Lets the main loop and the store's queue finish what is queued, to show nothing more comes.
inline void settle(const pf::ManagedObjectContextPtr& threaded) {
    // Main-loop work may queue more on the context and the other way round, hence several rounds.
    // A chain that changes sides more often than that can outlast it.
    for (int i = 0; i < 3; ++i) {
        threaded->performBlockAndWait([] {});
        while (pf::RunLoop::main().runReadyWork()) {
        }
    }
}

/// The content fixture with a recording network installed and the handler
/// context looked up afresh for this test's store.
class ContentHandlerTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        network = std::make_shared<RecordingNetwork>();
        VLContentRequestsProvider::setCurrent(network);
        // Comes after the base has set up the store, so the next lookup can't return a context
        // kept from an earlier test.
        VLContentHandler::resetContentHandlerManagedObjectContext();
    }
    void TearDown() override {
        // Late work must run while the network and the store still exist, so this comes before
        // anything is removed.
        settle(threaded());
        VLContentRequestsProvider::setCurrent(nullptr);
        VLContentHandler::resetContentHandlerManagedObjectContext();
        ContentTest::TearDown();
    }

    // The same object the provider holds, so a flag set here in mid-test applies to the handler's
    // next question.
    std::shared_ptr<RecordingNetwork> network;
};

}  // namespace contenttest
