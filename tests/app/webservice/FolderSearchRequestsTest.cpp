// Partitions, folder listings and directory lists, the home summary and
// recent items, search and the host name over a fake link: what each sends,
// in which order, and what it makes of the device's replies.

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/StatusTestSupport.h"

namespace {

using wstest::FakeFolder;
using wstest::transportError;

class FolderTest : public wstest::StatusTest {
protected:
    std::shared_ptr<FakeFolder> sub = std::make_shared<FakeFolder>("/static/Data/My Films", "77");
};

TEST_F(FolderTest, FolderListingsSendTheirParametersInOrder) {
    const struct {
        const char* name;
        bool documentSort;
        bool subFolder;
        const char* search;  // null: none
        long type;
        bool folderOnly;
        const char* endpoint;
        std::vector<std::string> wire;
    } cases[] = {
        {"root, document sort",
         true,
         false,
         "x",
         1,
         false,
         "folderViewAllFiles.psp",
         {"url=%2Fstatic%2FData%2F", "format=json"}},
        {"sub-folder, type and search",
         true,
         true,
         "a&b",
         1,
         false,
         "folderViewSpecific.psp",
         {"url=%2Fstatic%2FData%2FMy%20Films", "format=json", "type=VIDEO", "dirId=77", "folderOnly=False", "start=20",
          "count=40", "ordered=DESC", "orderby=DATE", "url=/static/Data/My Films", "name=a%26b"}},
        {"sub-folder, folders only",
         true,
         true,
         nullptr,
         1,
         true,
         "folderViewAllFiles.psp",
         {"url=%2Fstatic%2FData%2FMy%20Films", "format=json", "dirId=77", "folderOnly=True", "start=20", "count=40",
          "ordered=DESC", "orderby=DATE", "url=/static/Data/My Films"}},
        {"sub-folder, no type code",
         true,
         true,
         nullptr,
         0,
         false,
         "folderViewAllFiles.psp",
         {"url=%2Fstatic%2FData%2FMy%20Films", "format=json", "dirId=77", "folderOnly=False", "start=20", "count=40",
          "ordered=DESC", "orderby=DATE", "url=/static/Data/My Films"}},
        {"sub-folder, type -1",
         true,
         true,
         nullptr,
         -1,
         false,
         "folderViewAllFiles.psp",
         {"url=%2Fstatic%2FData%2FMy%20Films", "format=json", "dirId=77", "folderOnly=False", "start=20", "count=40",
          "ordered=DESC", "orderby=DATE", "url=/static/Data/My Films"}},
        {"older firmware, sub-folder",
         false,
         true,
         "ignored",
         2,
         true,
         "folderbrowse.psp",
         {"start=20", "count=40", "ordered=DESC", "orderby=DATE", "url=/static/Data/My Films"}},
        {"older firmware, root",
         false,
         false,
         nullptr,
         2,
         false,
         "folderbrowse.psp",
         {"start=20", "count=40", "ordered=DESC", "orderby=DATE"}},
    };
    for (const auto& c : cases) {
        status->documentSort = c.documentSort;
        auto api = made<VLGetFolderContentsAPI>();
        api->fetchContentsOfFolderItem(c.subFolder ? sub : nullptr,
                                       c.search ? std::optional<std::string>(c.search) : std::nullopt,
                                       pf::Range(20, 40), 2, 2, c.type, c.folderOnly);
        const VLWebServiceCall& call = links().back()->call();
        EXPECT_EQ(call.endpoint, c.endpoint) << c.name;
        EXPECT_EQ(call.wireParameters(), c.wire) << c.name;
        EXPECT_FALSE(call.postForm) << c.name;
        EXPECT_FALSE(call.tag) << c.name;
        EXPECT_EQ(api->contentType(), 7u) << c.name;
    }
    auto root = made<VLGetFolderContentsAPI>();
    status->documentSort = true;
    root->fetchContentsOfFolderItem(nullptr, std::nullopt, pf::Range(0, 60), 1, 1, 0, false);
    EXPECT_EQ(root->currentFolder(), std::optional<std::string>("/static/Data/"));
}

TEST_F(FolderTest, DirectoryListsNameTheFolderEncodedOnce) {
    auto root = made<VLGetFolderContentsAPI>();
    root->fetchDirectoryList(nullptr);
    EXPECT_EQ(link(0).call().endpoint, "directoryList.psp");
    EXPECT_EQ(link(0).call().wireParameters(), (std::vector<std::string>{"url=%2Fstatic%2FData", "folderOnly=False"}));
    EXPECT_EQ(root->currentFolder(), std::nullopt);

    auto encoded = std::make_shared<FakeFolder>("/static/Data/My%20Films", "1");
    auto api = made<VLGetFolderContentsAPI>();
    api->fetchDirectoryList(encoded, true);
    EXPECT_EQ(link(1).call().wireParameters(),
              (std::vector<std::string>{"url=%2Fstatic%2FData%2FMy%20Films", "folderOnly=True"}));
}

TEST_F(FolderTest, WhileTheDeviceScansTheNetManagerTakesOverWithADirectoryList) {
    status->scanning = true;
    auto api = made<VLGetFolderContentsAPI>();
    api->setUserInfo(pf::Value(pf::Dictionary{{"screen", pf::Value("browse")}}));
    api->fetchContentsOfFolderItem(sub, std::string("q"), pf::Range(0, 60), 1, 1, 1, true);
    EXPECT_TRUE(links().empty());
    ASSERT_EQ(netManager->handOvers.size(), 1u);
    EXPECT_EQ(netManager->handOvers[0].folder, sub);
    EXPECT_TRUE(netManager->handOvers[0].folderOnly);
    EXPECT_EQ(netManager->handOvers[0].userInfo["screen"].stringValue(), "browse");
}

TEST_F(FolderTest, FolderRepliesComeInTwoShapes) {
    const struct {
        const char* name;
        const char* data;
        std::size_t files, folders;
        long long count;
    } cases[] = {
        {"items array", R"({"items": [{}, {}], "folders": [{}], "count": 3})", 2, 1, 3},
        {"items object", R"({"items": {"other": [{}], "folder": [{}, {}, {}]}, "folders": [{}], "count": "4"})", 1, 3,
         4},
        {"other not an array", R"({"items": {"other": "none"}, "folders": [{}, {}]})", 0, 2, 0},
        {"no data", "null", 0, 0, 0},
    };
    for (const auto& c : cases) {
        delegate->calls.clear();
        auto api = made<VLGetFolderContentsAPI>();
        api->fetchContentsOfFolderItem(sub, std::nullopt, pf::Range(0, 60), 1, 1, 0, false);
        links().back()->finish(std::string(R"({"stat": "OK", "data": )") + c.data + "}");
        const wstest::StatusCallback& cb = delegate->only();
        EXPECT_EQ(cb.selector, "getFolderContentsAPIFinished:allItemCount:") << c.name;
        EXPECT_EQ(cb.result[kVLFetchContentFileItemsKey].count(), c.files) << c.name;
        EXPECT_TRUE(cb.result[kVLFetchContentFileItemsKey].isArray()) << c.name;
        EXPECT_EQ(cb.result[kVLFetchContenFolderItemsKey].count(), c.folders) << c.name;
        EXPECT_EQ(cb.count.integerValue(), c.count) << c.name;
    }
}

TEST_F(FolderTest, FolderRefusalsAndFailuresShareTheRetries) {
    auto api = made<VLGetFolderContentsAPI>();
    api->fetchContentsOfFolderItem(sub, std::nullopt, pf::Range(0, 60), 1, 1, 0, false);
    link().finish(R"({"stat": "FAIL", "code": 12})");
    link().fail(transportError());
    link().finish(R"({"stat": "FAIL", "code": 12})");
    EXPECT_TRUE(delegate->calls.empty());
    link().finish(R"({"stat": "FAIL", "code": 12, "message": "gone"})");
    EXPECT_EQ(link().attempts(), 4);
    EXPECT_EQ(delegate->only().selector, "getFolderContentsAPIFailed:");
    EXPECT_EQ(delegate->only().error->code(), 12);
    EXPECT_EQ(delegate->only().error->domain(), "QuillonError");
}

TEST_F(FolderTest, FolderItemsThatAreNeitherAListNorADictionaryAreMalformed) {
    auto api = made<VLGetFolderContentsAPI>();
    api->fetchContentsOfFolderItem(sub, std::nullopt, pf::Range(0, 60), 1, 1, 0, false);
    for (int i = 0; i < 4; ++i) link().finish(R"({"stat": "OK", "data": {"items": "not a list", "count": 3}})");
    EXPECT_EQ(link().attempts(), 4);
    EXPECT_EQ(delegate->only().selector, "getFolderContentsAPIFailed:");
    EXPECT_EQ(delegate->only().error->domain(), pf::kCocoaErrorDomain);
    EXPECT_EQ(delegate->only().error->code(), pf::kPropertyListReadCorruptError);
}

TEST_F(FolderTest, PartitionsAreOneUnencodedRequest) {
    auto api = made<VLGetPartitionsAPI>();
    api->fetchPartitionList();
    EXPECT_EQ(link().call().endpoint, "folderbrowse.psp");
    EXPECT_EQ(link().call().wireParameters(), std::vector<std::string>{"url=/static/Data"});
    link().finish(R"({"stat": "ok", "data": {"folders": [{"name": "A"}, {"name": "B"}]}})");
    const pf::Dictionary& r = delegate->only().result;
    EXPECT_TRUE(r[kVLPartitionListingAPIResultKey].boolValue());
    EXPECT_EQ(r[kVLPartitionListingAPIPartitionKey].count(), 2u);

    delegate->calls.clear();
    auto bare = made<VLGetPartitionsAPI>();
    bare->fetchPartitionList();
    link(1).finish(R"({"stat": "OK"})");
    EXPECT_TRUE(delegate->only().result[kVLPartitionListingAPIResultKey].boolValue());
    EXPECT_FALSE(delegate->only().result.contains(kVLPartitionListingAPIPartitionKey));
}

TEST_F(FolderTest, APartitionTransportFailureIsReportedAtOnceWithOneEvent) {
    auto api = made<VLGetPartitionsAPI>();
    api->fetchPartitionList();
    link().fail(transportError());
    EXPECT_EQ(link().attempts(), 1);
    EXPECT_FALSE(delegate->only().result[kVLPartitionListingAPIResultKey].boolValue());
    EXPECT_EQ(delegate->only().result.size(), 1u);
    ASSERT_EQ(analytics->failures.size(), 1u);
    EXPECT_EQ(analytics->failures[0].rfind("Partition listing (folderbrowse.psp) - failed with message ", 0), 0u);

    // Refusals are retried first.
    delegate->calls.clear();
    auto refused = made<VLGetPartitionsAPI>();
    refused->fetchPartitionList();
    for (int i = 0; i < 4; ++i) link(1).finish(R"({"stat": "FAIL"})");
    EXPECT_EQ(link(1).attempts(), 4);
    EXPECT_FALSE(delegate->only().result[kVLPartitionListingAPIResultKey].boolValue());
    EXPECT_EQ(analytics->failures.size(), 1u);
}

class HomeTest : public wstest::StatusTest {};

TEST_F(HomeTest, RequestsOfTheHomeScreen) {
    auto summary = made<VLGetMyPelloranContentsAPI>();
    summary->mainSummaryRequest();
    EXPECT_EQ(link(0).call().endpoint, "getList.psp");
    EXPECT_EQ(link(0).call().wireParameters(),
              (std::vector<std::string>{"type=Media", "count=21", "ordered=ASC", "orderby=ALPHA"}));
    EXPECT_EQ(link(0).call().tag, 1041);

    const struct {
        unsigned long long type;
        const char* name;
    } recents[] = {{1, "VIDEO"}, {2, "MUSIC"}, {3, "PHOTO"}, {4, "DOC"}, {0, "MISC"}, {5, "MISC"}, {7, "MISC"}};
    for (const auto& r : recents) {
        auto api = made<VLGetMyPelloranContentsAPI>();
        api->getRecentlyViewedItemsForContentType(r.type);
        EXPECT_EQ(links().back()->call().endpoint, "getRecentItems.psp");
        EXPECT_EQ(links().back()->call().wireParameters(),
                  (std::vector<std::string>{std::string("type=") + r.name, "count=21"}))
            << r.type;
        EXPECT_EQ(links().back()->call().tag, 1040);
    }
}

TEST_F(HomeTest, TheSummaryAlwaysHasItsFourArrays) {
    auto summary = made<VLGetMyPelloranContentsAPI>();
    summary->mainSummaryRequest();
    link().finish(
        R"({"stat": "OK", "data": {"VIDEO": {"items": [{}, {}]}, "PHOTO": {"items": [{}]}, "DOC": {"items": [{}]}}})");
    const pf::Dictionary& r = delegate->only().result;
    EXPECT_EQ(r.size(), 4u);
    EXPECT_EQ(r["1"].count(), 2u);
    EXPECT_EQ(r["3"].count(), 1u);
    EXPECT_TRUE(r["2"].isArray());
    EXPECT_EQ(r["2"].count(), 0u);
    EXPECT_TRUE(r["4"].isArray());
    EXPECT_EQ(r["4"].count(), 0u);

    for (unsigned long long type : {4ull, 9ull}) {
        delegate->calls.clear();
        auto recent = made<VLGetMyPelloranContentsAPI>();
        recent->getRecentlyViewedItemsForContentType(type);
        links().back()->finish(R"({"stat": "OK", "data": {"items": [{}, {}, {}]}})");
        const pf::Dictionary& rr = delegate->only().result;
        EXPECT_EQ(rr["4"].count(), type == 4 ? 3u : 0u);
        EXPECT_EQ(rr["1"].count() + rr["2"].count() + rr["3"].count(), 0u);
    }
}

TEST_F(HomeTest, WithoutTheCallbackTheSummaryIsAnnounced) {
    delegate->declined.insert(VLGetMyPelloranContentsAPIDelegate::kFinished);
    pf::Dictionary info;
    int posts = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(kVLMainSummaryResponseNotification,
                                                                             nullptr, [&](const pf::Notification& n) {
                                                                                 ++posts;
                                                                                 info = n.userInfo();
                                                                             });
    auto recent = made<VLGetMyPelloranContentsAPI>();
    recent->getRecentlyViewedItemsForContentType(3);
    link().finish(R"({"stat": "OK", "data": {"items": [{}]}})");
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(info[kVLMainSummaryResponseKey].stringValue(), "MAIN_SUMMARY_SUCCEDED");
    EXPECT_EQ(info[kVLReceivedContentType].integerValue(), 3);
    EXPECT_EQ(info.size(), 2u);
}

TEST_F(HomeTest, FailuresEndInTheDevicesErrorAfterSharedRetries) {
    auto summary = made<VLGetMyPelloranContentsAPI>();
    summary->mainSummaryRequest();
    link().finish(R"({"stat": "FAIL", "code": 5})");
    link().fail(transportError());
    link().finish(R"({"stat": "FAIL", "code": 5})");
    link().finish(R"({"stat": "FAIL", "code": 5, "message": "busy"})");
    EXPECT_EQ(link().attempts(), 4);
    EXPECT_EQ(delegate->only().selector, "mainSummaryRequestFailedWithError:");
    EXPECT_EQ(delegate->only().error->code(), 5);
    EXPECT_EQ(delegate->only().error->userInfo()["message"].stringValue(), "busy");

    // A transport failure ends in a device error of code 0, even for a delegate that declines.
    delegate->calls.clear();
    delegate->declined.insert(VLGetMyPelloranContentsAPIDelegate::kFailed);
    auto failing = made<VLGetMyPelloranContentsAPI>();
    failing->mainSummaryRequest();
    for (int i = 0; i < 4; ++i) link(1).fail(transportError());
    EXPECT_EQ(delegate->only().error->domain(), "QuillonError");
    EXPECT_EQ(delegate->only().error->code(), 0);
}

class SearchTest : public wstest::StatusTest {};

TEST_F(SearchTest, EndpointGateAndOrderNameByContentType) {
    struct Case {
        const char* name;
        unsigned long long type;
        std::function<void(wstest::StatusConnection&, wstest::StatusGates&)> setUp;
        const char* endpoint;
        std::vector<std::string> wire;
    };
    const auto none = [](wstest::StatusConnection&, wstest::StatusGates&) {};
    const std::vector<Case> cases = {
        {"videos", 1, none, "getVideo.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"videos, no gate",
         1,
         [](auto&, auto& g) { g.videos = false; },
         "search.psp",
         {"type=VIDEO", "start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"songs, no gate",
         2,
         [](auto&, auto& g) { g.songs = false; },
         "search.psp",
         {"type=MUSIC", "start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"photos on first-generation firmware",
         3,
         [](auto& c, auto&) { c.equalToQiullon = true; },
         "getPhoto.psp",
         {"start=0", "count=30", "ordered=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"photos, older firmware, no gate",
         3,
         [](auto& c, auto& g) {
             c.firmware2 = false;
             g.photos = false;
         },
         "search.psp",
         {"type=PHOTO", "start=0", "count=30", "ordered=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"documents on a NAS",
         4,
         [](auto& c, auto&) { c.nas = true; },
         "getDoc.psp",
         {"start=0", "count=30", "ordered=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"documents on the second NAS kind",
         4,
         [](auto& c, auto&) {
             c.nas = true;
             c.brisola = true;
         },
         "getDoc.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"documents, no gate",
         4,
         [](auto&, auto& g) { g.documents = false; },
         "search.psp",
         {"type=DOC", "start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"playlists on a NAS",
         14,
         [](auto& c, auto&) { c.nas = true; },
         "getPlaylist.psp",
         {"start=0", "count=30", "ordered=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"artists", 16, none, "getArtist.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"albums", 18, none, "getAlbum.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"genres", 20, none, "getGenre.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"photo playlists, no gate",
         30,
         [](auto&, auto& g) { g.photoPlaylists = false; },
         "search.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"photo dates with the name argument",
         32,
         none,
         "getPhotoDatesQuery.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"photo dates without it",
         32,
         [](auto&, auto& g) { g.photoDateName = false; },
         "getPhotoDatesQuery.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "date=a%20b"}},
        {"video albums, no gate",
         35,
         [](auto&, auto& g) { g.videoAlbums = false; },
         "search.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"document albums",
         37,
         none,
         "getDocAlbums.psp",
         {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"type 5", 5, none, "search.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
        {"type 12", 12, none, "search.psp", {"start=0", "count=30", "order=ASC", "orderby=ALPHA", "name=a%20b"}},
    };
    for (const Case& c : cases) {
        *status = wstest::StatusConnection();
        *statusGates = wstest::StatusGates();
        c.setUp(*status, *statusGates);
        auto api = made<VLSearchAPI>();
        api->searchFor("a b", c.type, std::nullopt, pf::Range(0, 30), 1, 1);
        EXPECT_EQ(links().back()->call().endpoint, c.endpoint) << c.name;
        EXPECT_EQ(links().back()->call().wireParameters(), c.wire) << c.name;
        EXPECT_EQ(links().back()->call().tag, static_cast<long>(c.type)) << c.name;
    }
}

TEST_F(SearchTest, AFolderGoesLastAndUnencoded) {
    auto api = made<VLSearchAPI>();
    api->searchFor("x&y", 1, std::string("/static/Data/My Films"), pf::Range(10, 5), 2, 2);
    EXPECT_EQ(link().call().wireParameters(),
              (std::vector<std::string>{"start=10", "count=5", "order=DESC", "orderby=DATE", "name=x%26y",
                                        "url=/static/Data/My Films"}));
    auto noFolder = made<VLSearchAPI>();
    noFolder->searchFor("x", 1, std::string(), pf::Range(0, 5), 1, 1);
    EXPECT_EQ(link(1).call().parameter("url"), nullptr);
}

TEST_F(SearchTest, RepliesAndTheWorkAroundForAnArrayAsData) {
    auto api = made<VLSearchAPI>();
    api->searchFor("x", 1, std::nullopt, pf::Range(0, 5), 1, 1);
    link().finish(R"({"stat": "OK", "data": {"items": [{}, {}], "folders": "no", "count": "12"}})");
    EXPECT_EQ(delegate->only().selector, "searchAPIFinished:allItemCount:");
    EXPECT_EQ(delegate->only().result[kVLFetchContentFileItemsKey].count(), 2u);
    EXPECT_TRUE(delegate->only().result[kVLFetchContenFolderItemsKey].isArray());
    EXPECT_EQ(delegate->only().count.integerValue(), 12);

    delegate->calls.clear();
    auto odd = made<VLSearchAPI>();
    odd->searchFor("x", 1, std::nullopt, pf::Range(0, 5), 1, 1);
    for (int i = 0; i < 4; ++i) link(1).finish(R"({"stat": "OK", "data": []})");
    EXPECT_EQ(link(1).attempts(), 4);
    EXPECT_EQ(delegate->only().selector, "searchAPIFailedWithError:");
    EXPECT_EQ(delegate->only().error, nullptr);
    EXPECT_EQ(logsEndingWith("Search - Work Around - retry 3"), 1);
}

class HostnameTest : public wstest::StatusTest {};

TEST_F(HostnameTest, RepliesTable) {
    const struct {
        const char* name;
        std::vector<std::string> replies;  // "" for a transport failure
        std::vector<std::string> stored;
        bool failed;
        int attempts;
    } cases[] = {
        {"a host name", {R"({"stat": "ok", "data": {"hostName": "cellar"}})"}, {"cellar"}, false, 1},
        {"stat as a number",
         {R"({"stat": 1, "data": {"hostName": "x"}})", R"({"stat": "OK", "data": {"hostName": "y"}})"},
         {"y"},
         false,
         2},
        {"host name as a number", {R"({"stat": "OK", "data": {"hostName": 7}})"}, {}, false, 1},
        {"data as a list", {R"({"stat": "OK", "data": ["cellar"]})"}, {}, false, 1},
        {"four transport failures", {"", "", "", ""}, {}, true, 4},
        {"refusals and failures", {R"({"stat": "FAIL"})", "", R"({"stat": "FAIL"})", ""}, {}, true, 4},
    };
    for (const auto& c : cases) {
        delegate->calls.clear();
        status->hostnames.clear();
        auto api = made<VLGetHostnameAPI>();
        api->getHostname();
        auto& l = *links().back();
        EXPECT_EQ(l.call().endpoint, "getHostName.psp");
        EXPECT_TRUE(l.call().parameters.empty());
        for (const std::string& r : c.replies) {
            if (r.empty()) {
                l.fail(transportError());
            } else {
                l.finish(r);
            }
        }
        EXPECT_EQ(status->hostnames, c.stored) << c.name;
        EXPECT_EQ(l.attempts(), c.attempts) << c.name;
        EXPECT_EQ(delegate->calls.size(), c.failed ? 1u : 0u) << c.name;
        if (c.failed) {
            EXPECT_EQ(delegate->only().selector, "getHostnameAPIFailed");
        }
    }
}

}  // namespace
