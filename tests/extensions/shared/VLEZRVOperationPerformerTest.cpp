// The extensions' listing, new-folder, status and header-probe requests, against the simulated device.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLErrors.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

struct PerformerListing {
    bool done = false;
    bool onMain = false;
    std::string path;
    std::optional<VLEZRVOperationPerformer::Items> items;
    pf::ErrorPtr error;
};

struct PerformerHeaders {
    bool done = false;
    bool onMain = false;
    std::string path;
    std::optional<pf::Dictionary> fields;
    pf::ErrorPtr error;
};

struct PerformerReply {
    bool done = false;
    std::string path;
    pf::Value reply;
    pf::ErrorPtr error;
};

/// Status replies, which arrive on their session's queue.
class PerformerStatusReplies {
public:
    VLEZRVOperationPerformer::StatusCompletion completion() {
        return [this](const pf::Value& reply) {
            std::lock_guard lock(mutex_);
            replies_.push_back(reply);
            onMain_ = onMain_ || pf::RunLoop::isMainThread();
            arrived_.notify_all();
        };
    }
    std::vector<pf::Value> wait(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return replies_.size() >= count; });
        return replies_;
    }
    bool anyOnMain() {
        std::lock_guard lock(mutex_);
        return onMain_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<pf::Value> replies_;
    bool onMain_ = false;
};

class PerformerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These cases use the device alone, not the manager's reaction to it (its listing and API read).
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
        performer_->utiUtility = std::make_shared<VLEUTIUtilities>();
    }
    void TearDown() override {
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
    }

    PerformerListing list(const std::shared_ptr<VLEBaseItem>& item,
                          const VLEZRVOperationPerformer::Authentication& authentication = nullptr) {
        PerformerListing out;
        performer_->fetchFolderHierarchyForItem(
            item, authentication,
            [&out](const std::string& path, const std::optional<VLEZRVOperationPerformer::Items>& items,
                   const pf::ErrorPtr& error) {
                out = {true, pf::RunLoop::isMainThread(), path, items, error};
            });
        EXPECT_TRUE(pf::test::runUntil([&out] { return out.done; }, 30));
        return out;
    }
    PerformerReply createFolder(const std::string& path) {
        PerformerReply out;
        performer_->createNewfolderWithPath(
            path, nullptr, [&out](const std::string& p, const pf::Value& reply, const pf::ErrorPtr& error) {
                out = {true, p, reply, error};
            });
        EXPECT_TRUE(pf::test::runUntil([&out] { return out.done; }, 30));
        return out;
    }
    PerformerHeaders probe(const std::string& path,
                           const VLEZRVOperationPerformer::Authentication& authentication = nullptr) {
        PerformerHeaders out;
        int calls = 0;
        performer_->performHEADRequestForItem(
            path, authentication,
            [&out, &calls](const std::string& p, const std::optional<pf::Dictionary>& fields,
                           const pf::ErrorPtr& error) {
                ++calls;
                out = {true, pf::RunLoop::isMainThread(), p, fields, error};
            });
        EXPECT_TRUE(pf::test::runUntil([&out] { return out.done; }, 30));
        EXPECT_EQ(calls, 1);
        return out;
    }
    static std::shared_ptr<VLEBaseItem> folder(const std::string& url, std::optional<std::string> id) {
        auto item = std::make_shared<VLEFolderItem>();
        item->type = kVLEItemTypeFolder;
        item->url = url;
        item->itemID = std::move(id);
        return item;
    }
    static std::vector<std::string> titles(const PerformerListing& listing) {
        std::vector<std::string> out;
        if (!listing.items) return {"(no items)"};
        for (const auto& item : *listing.items)
            out.push_back((item->type == kVLEItemTypeFolder ? "folder " : "file ") + item->title);
        return out;
    }
    static pf::Dictionary named(const std::string& name) { return {{"name", name}, {"url", "/static/Data/" + name}}; }

    pftest::SimDevice device_;
    std::shared_ptr<VLEZRVOperationPerformer> performer_ = VLEZRVOperationPerformer::create();
};

TEST_F(PerformerRequestsTest, TheRootListsAllFilesOfTheDataFolder) {
    const PerformerListing root = list(nullptr);
    EXPECT_TRUE(root.onMain);
    EXPECT_EQ(root.path, "/static/Data");
    EXPECT_EQ(root.error, nullptr);
    ASSERT_TRUE(root.items);
    EXPECT_FALSE(root.items->empty());
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/folderViewAllFiles.psp?url=%2Fstatic%2FData");
    EXPECT_FALSE(requests[0].header("Authorization"));
    // Folders before files.
    bool seenFile = false;
    for (const auto& item : *root.items) {
        if (item->type == kVLEItemTypeFile) seenFile = true;
        EXPECT_FALSE(seenFile && item->type == kVLEItemTypeFolder) << item->title;
    }
}

TEST_F(PerformerRequestsTest, AFolderIsListedByItsPathAndItsIdWhenItHasOne) {
    struct Case {
        std::optional<std::string> id;
        const char* target;
    } cases[] = {
        {std::nullopt, "/directoryList.psp?url=%2Fstatic%2FData%2FMy%20Photos"},
        {"", "/directoryList.psp?url=%2Fstatic%2FData%2FMy%20Photos"},
        {"17", "/directoryList.psp?url=%2Fstatic%2FData%2FMy%20Photos&dirId=17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        device_.clearRequests();
        // The url as a listing gives it, still encoded: decoded once, encoded once.
        const PerformerListing listing = list(folder("/static/Data/My%20Photos", c.id));
        EXPECT_EQ(listing.path, "/static/Data/My%20Photos");
        const auto requests = device_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, c.target);
    }
}

TEST_F(PerformerRequestsTest, RepliesAreSortedFoldersFirstAndTheGroupedFormIsReadSafely) {
    struct Case {
        const char* what;
        pf::Dictionary data;
        std::vector<std::string> titles;
    } cases[] = {
        {"flat",
         {{"items", pf::Array{named("beta"), named("gamma"), named("Alpha")}},
          {"folders", pf::Array{named("zed"), named("Ant")}}},
         {"folder Ant", "folder zed", "file Alpha", "file beta", "file gamma"}},
        {"grouped",
         {{"items", pf::Dictionary{{"folder", pf::Array{named("b")}}, {"other", pf::Array{named("c.txt")}}}},
          {"folders", pf::Array{named("ignored")}}},
         {"folder b", "file c.txt"}},
        {"grouped, neither an array",
         {{"items", pf::Dictionary{{"folder", "x"}, {"other", pf::Dictionary{}}}},
          {"folders", pf::Array{named("kept")}}},
         {"folder kept"}},
        {"no lists", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.replaceData(kVLEFolderViewAllFilesAPI, c.data);
        const PerformerListing listing = list(nullptr);
        EXPECT_EQ(listing.error, nullptr);
        EXPECT_EQ(titles(listing), c.titles);
    }
    device_.replaceData(kVLEFolderViewAllFilesAPI, pf::Dictionary{{"items", pf::Array{named("report.pdf")}}});
    const PerformerListing typed = list(nullptr);
    ASSERT_TRUE(typed.items && typed.items->size() == 1);
    auto file = std::dynamic_pointer_cast<VLEFileItem>(typed.items->front());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->UTIType, "com.adobe.pdf");
}

TEST_F(PerformerRequestsTest, OnlyAnOKReplyLists) {
    device_.replyWithStat(kVLEFolderViewAllFilesAPI, "ok");
    EXPECT_TRUE(list(nullptr).items);
    const std::function<void()> failures[] = {
        [&] { device_.replyWithStat(kVLEFolderViewAllFilesAPI, "FAIL"); },
        [&] { device_.replyWithStat(kVLEFolderViewAllFilesAPI, std::nullopt); },
        [&] { device_.answerNonJSON(kVLEFolderViewAllFilesAPI); },
    };
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        failures[i]();
        const PerformerListing listing = list(nullptr);
        EXPECT_FALSE(listing.items);
        ASSERT_NE(listing.error, nullptr);
        EXPECT_EQ(listing.error->domain(), VLEListingErrorDomain);
        EXPECT_EQ(listing.path, "/static/Data");
    }
    device_.setRefusing(true);
    const PerformerListing refused = list(nullptr);
    EXPECT_FALSE(refused.items);
    ASSERT_NE(refused.error, nullptr);
    EXPECT_EQ(refused.error->domain(), pf::kURLErrorDomain);
}

TEST_F(PerformerRequestsTest, CredentialsGoAsBasicOnlyWithBothParts) {
    EXPECT_EQ(VLEZRVOperationPerformer::authorizationStringForUser("anna", "p:ss wörd"), "Basic YW5uYTpwOnNzIHfDtnJk");
    auto both = std::make_shared<VLEZRVAuthenticationInfo>();
    both->setUser("anna");
    both->setPassword("p:ss wörd");
    auto userOnly = std::make_shared<VLEZRVAuthenticationInfo>();
    userOnly->setUser("anna");
    list(nullptr, both);
    list(nullptr, userOnly);
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Basic YW5uYTpwOnNzIHfDtnJk");
    EXPECT_FALSE(requests[1].header("Authorization"));
}

TEST_F(PerformerRequestsTest, ADeviceThatAsksForCredentialsTakesTheBasicHeader) {
    device_.requireBasicAuth(std::make_pair(std::string("anna"), std::string("p:ss wörd")));
    auto right = std::make_shared<VLEZRVAuthenticationInfo>();
    right->setUser("anna");
    right->setPassword("p:ss wörd");
    auto wrong = std::make_shared<VLEZRVAuthenticationInfo>();
    wrong->setUser("anna");
    wrong->setPassword("p:ss word");

    const PerformerListing listed = list(nullptr, right);
    EXPECT_EQ(listed.error, nullptr);
    EXPECT_TRUE(listed.items);
    std::ofstream(device_.library()["folder"].stringValue() + "/Data/five.txt") << "12345";
    const PerformerHeaders heard = probe("/static/Data/five.txt", right);
    ASSERT_TRUE(heard.fields);
    EXPECT_EQ(pf::Value(*heard.fields)["Content-Length"].stringValue(), "5");
    for (const auto& refused : {list(nullptr, wrong), list(nullptr)}) {
        EXPECT_FALSE(refused.items);
        ASSERT_NE(refused.error, nullptr);
        EXPECT_EQ(refused.error->domain(), VLEListingErrorDomain);
    }
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Authorization"), "Basic YW5uYTpwOnNzIHfDtnJk");
    EXPECT_EQ(requests[1].header("Authorization"), "Basic YW5uYTpwOnNzIHfDtnJk");
}

TEST_F(PerformerRequestsTest, ANewFolderIsPostedAsAJSONListInAForm) {
    const PerformerReply made = createFolder("/static/Data/New%20Folder");
    EXPECT_EQ(made.error, nullptr);
    EXPECT_EQ(made.path, "/static/Data/New Folder");
    EXPECT_EQ(made.reply["data"]["failed"].integerValue(), 0);
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u);
    const pftest::SimDeviceRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/createFolder.psp");
    EXPECT_EQ(sent.body, "folders=%5B%22%2Fstatic%2FData%2FNew%20Folder%22%5D");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("Content-Length"), std::to_string(sent.body.size()));

    // A backslash and a quote stay inside the JSON string.
    device_.clearRequests();
    const PerformerReply odd = createFolder("/static/Data/a\\b\"c");
    EXPECT_EQ(odd.error, nullptr);
    const auto oddRequests = device_.requests();
    ASSERT_EQ(oddRequests.size(), 1u);
    const pftest::SimDeviceParam* folders = oddRequests[0].param("folders");
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(pf::JSON::JSONObjectWithString(folders->value)[0].stringValue(), "/static/Data/a\\b\"c");
}

TEST_F(PerformerRequestsTest, TheDeviceRefusalAndABrokenReplyAreFolderErrors) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::optional<long> code;
    } cases[] = {
        {"failed with codes",
         [&] {
             device_.replaceData(kVLECreateFolderAPI,
                                 pf::Dictionary{{"failed", 1},
                                                {"failedFolders", pf::Array{pf::Dictionary{{"failCode", 2}},
                                                                            pf::Dictionary{{"failCode", 4}}}}});
         },
         4},
        {"failed without a list",
         [&] {
             device_.replaceData(kVLECreateFolderAPI, pf::Dictionary{{"failed", 1}});
         },
         0},
        {"not failed, whatever the stat",
         [&] { device_.answerRaw(kVLECreateFolderAPI, R"({"stat":"FAIL","data":{"failed":0}})"); }, std::nullopt},
        {"not JSON", [&] { device_.answerNonJSON(kVLECreateFolderAPI); }, 0},
        {"a server error", [&] { device_.answerRaw(kVLECreateFolderAPI, R"({"stat":"OK","data":{"failed":0}})", 500); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        const PerformerReply reply = createFolder("/static/Data/Made");
        EXPECT_EQ(reply.path, "/static/Data/Made");
        if (!c.code) {
            EXPECT_EQ(reply.error, nullptr);
            continue;
        }
        ASSERT_NE(reply.error, nullptr);
        EXPECT_EQ(reply.error->domain(), VLECreateFolderErrorDomain);
        EXPECT_EQ(reply.error->code(), *c.code);
    }
}

TEST_F(PerformerRequestsTest, ASecondStatusRequestEndsTheFirstWithAnEmptyReply) {
    // Each request its own replies: the first one's empty reply and the second's answer may come in either order.
    PerformerStatusReplies first, second;
    device_.holdUnanswered(kVLEServiceStatusAPI);
    performer_->serviceStatusRequestWithIP(device_.baseURL(), nullptr, first.completion());
    device_.waitForRequests(1);
    ASSERT_NE(performer_->currentPingTask(), nullptr);
    performer_->serviceStatusRequestWithIP(device_.baseURL(), nullptr, second.completion());
    const auto ended = first.wait(1);
    const auto answered = second.wait(1);
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_EQ(answered.size(), 1u);
    ASSERT_TRUE(ended[0].dictionary());
    EXPECT_TRUE(ended[0].dictionary()->empty());
    EXPECT_EQ(answered[0]["stat"].stringValue(), "OK");
    EXPECT_TRUE(answered[0]["data"]["info"].dictionary());
    EXPECT_FALSE(first.anyOnMain());
    EXPECT_FALSE(second.anyOnMain());

    PerformerStatusReplies broken;
    device_.answerNonJSON(kVLEServiceStatusAPI);
    performer_->serviceStatusRequestWithIP(device_.baseURL(), nullptr, broken.completion());
    const auto brokenReplies = broken.wait(1);
    ASSERT_EQ(brokenReplies.size(), 1u);
    EXPECT_TRUE(brokenReplies[0].isNone());
    PerformerStatusReplies refused;
    device_.setRefusing(true);
    performer_->serviceStatusRequestWithIP(device_.baseURL(), nullptr, refused.completion());
    const auto refusedReplies = refused.wait(1);
    ASSERT_EQ(refusedReplies.size(), 1u);
    const pf::Value& none = refusedReplies[0];
    ASSERT_TRUE(none.dictionary());
    EXPECT_TRUE(none.dictionary()->empty());
}

TEST_F(PerformerRequestsTest, TheHeaderProbeOfAHugeFileGivesItsLengthWithoutItsBody) {
    const std::string folder = device_.library()["folder"].stringValue() + "/Data/Big Files";
    std::filesystem::create_directories(folder);
    const std::uintmax_t size = 1ull << 30;
    { std::ofstream(folder + "/huge file.bin"); }
    std::filesystem::resize_file(folder + "/huge file.bin", size);  // sparse: costs no disk
    // A probe that read a body would wait on the stall until its time-out.
    device_.impairFile("huge file.bin", pftest::SimDevice::FileImpairment::stalling(32 * 1024));
    auto credentials = std::make_shared<VLEZRVAuthenticationInfo>();
    credentials->setUser("anna");
    credentials->setPassword("p:ss");

    const PerformerHeaders heard = probe("/static/Data/Big%20Files/huge file.bin", credentials);
    EXPECT_TRUE(heard.onMain);
    EXPECT_EQ(heard.path, "/static/Data/Big%20Files/huge file.bin");
    EXPECT_EQ(heard.error, nullptr);
    ASSERT_TRUE(heard.fields);
    EXPECT_EQ(pf::Value(*heard.fields)["Content-Length"].stringValue(), std::to_string(size));
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].target, "/static/Data/Big%20Files/huge%20file.bin");
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + pf::Base64::encode("anna:p:ss"));
}

TEST_F(PerformerRequestsTest, TheHeaderProbeFailsOnlyWhenNoResponseCame) {
    // A missing file still answers with headers: the caller compares them.
    const PerformerHeaders missing = probe("/static/Data/none.bin");
    EXPECT_EQ(missing.error, nullptr);
    ASSERT_TRUE(missing.fields);
    EXPECT_FALSE(pf::Value(*missing.fields)["Content-Length"].stringValue().empty());

    device_.setRefusing(true);
    const PerformerHeaders refused = probe("/static/Data/none.bin");
    EXPECT_TRUE(refused.onMain);
    EXPECT_EQ(refused.path, "/static/Data/none.bin");
    EXPECT_FALSE(refused.fields);
    ASSERT_NE(refused.error, nullptr);
    EXPECT_EQ(refused.error->domain(), pf::kURLErrorDomain);
    EXPECT_NE(refused.error->code(), pf::kURLErrorCancelled);

    VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
    const PerformerHeaders nowhere = probe("/static/Data/none.bin");
    EXPECT_FALSE(nowhere.fields);
    ASSERT_NE(nowhere.error, nullptr);
    EXPECT_EQ(nowhere.error->code(), pf::kURLErrorBadURL);
}

}  // namespace
