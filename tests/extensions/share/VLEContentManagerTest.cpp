// The share extension's reader: what a host shares becomes local files with
// their paths, sizes and simplified types.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "extensions/share/VLEContentManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/ExtensionContext.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

pf::Data contentBytes(const std::string& text) {
    return pf::Data(text.begin(), text.end());
}

pf::ItemProviderPtr dataProvider(std::vector<std::string> types, const std::string& bytes, double delay = 0) {
    pf::ProvidedItem item;
    item.data = contentBytes(bytes);
    return pf::ItemProvider::scripted(std::move(types), item, nullptr, delay);
}

pf::ItemProviderPtr urlProvider(std::vector<std::string> types, const std::string& path) {
    pf::ProvidedItem item;
    item.url = pf::URL::fileURLWithPath(path);
    return pf::ItemProvider::scripted(std::move(types), item);
}

class ContentManagerTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::TimeZone::setDefaultTimeZone(pf::TimeZone::gmt());
        // 2026-12-19 15:04:05.25 UTC: an afternoon hour, which the names keep on the 24-hour clock.
        manager_->now = [this] { return pf::Date::dateWithTimeIntervalSince1970(1797692645.25 + 0.001 * names_++); };
    }
    void TearDown() override { pf::TimeZone::setDefaultTimeZone(std::nullopt); }

    struct Outcome {
        int calls = 0;
        VLEContentManager::Items items;
    };
    /// Reads the attachments and waits for the completion.
    std::shared_ptr<Outcome> read(std::vector<pf::ItemProviderPtr> attachments) {
        auto item = std::make_shared<pf::ExtensionItem>();
        item->attachments = std::move(attachments);
        pf::ExtensionContext context({item});
        auto outcome = std::make_shared<Outcome>();
        manager_->parseFileItemsForExtensionContext(context, [outcome](const VLEContentManager::Items& items) {
            ++outcome->calls;
            outcome->items = items;
        });
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return outcome->calls > 0; }, 30));
        pf::test::runUntilIdle();
        return outcome;
    }
    std::string hostFile(const std::string& name, const std::string& bytes) {
        const std::string path = pf::Home::root() + "/host/" + name;
        std::filesystem::create_directories(pf::Home::root() + "/host");
        pftest::writeFile(path, bytes);
        return path;
    }

    std::shared_ptr<VLEContentManager> manager_ = VLEContentManager::create();
    int names_ = 0;
};

TEST_F(ContentManagerTest, PhotosSharedAsDataBecomeNamedTemporaryFiles) {
    const auto outcome = read({dataProvider({"public.jpeg"}, "first photo"), dataProvider({"public.jpeg"}, "second"),
                               dataProvider({"public.png"}, "third photo!")});
    ASSERT_EQ(outcome->calls, 1);
    ASSERT_EQ(outcome->items.size(), 3u);
    std::set<std::string> paths;
    int plain = 0;
    for (const auto& item : outcome->items) {
        EXPECT_EQ(item->fileType, "PHOTO");
        ASSERT_TRUE(item->url);
        paths.insert(*item->url);
        EXPECT_EQ(item->url->rfind(pf::Home::temporaryDirectory(), 0), 0u) << *item->url;
        EXPECT_EQ(item->size, static_cast<long long>(pftest::readFile(*item->url).size()));
        // The first to arrive has no fraction; those after it carry one (the clock moves a millisecond a name).
        if (item->title.rfind("File 2026.12.19 15.04.05.", 0) == 0) {
            ++plain;
        } else {
            EXPECT_TRUE(item->title.rfind("File 2026.12.19 15.04.05_2", 0) == 0 && item->title[29] == '.')
                << item->title;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(outcome->items[0]->title.find('_'), std::string::npos) << "the first by arrival";
}

TEST_F(ContentManagerTest, ASharedFileIsUsedWhereItIsWithItsSize) {
    const std::string path = hostFile("Q3 report 50%.pdf", std::string(12345, 'q'));
    const auto outcome = read({urlProvider({"public.file-url", "com.adobe.pdf"}, path)});
    ASSERT_EQ(outcome->items.size(), 1u);
    const auto& item = outcome->items[0];
    EXPECT_EQ(item->url, path);
    EXPECT_EQ(item->size, 12345);
    EXPECT_EQ(item->title, "Q3 report 50%.pdf");
    EXPECT_EQ(item->fileType, "Uncategorised");
    EXPECT_TRUE(std::filesystem::is_empty(pf::Home::temporaryDirectory()));
}

TEST_F(ContentManagerTest, WhatCannotBeReadIsSkippedAndTheCompletionStillComesOnce) {
    pf::ProvidedItem image;
    image.image = std::make_shared<pf::Image>("shared", pf::Size{4, 4});
    const auto outcome = read({
        pf::ItemProvider::scripted({"public.url"}, pf::ProvidedItem{}),  // a web link
        dataProvider({"public.image"}, "no extension for this type"),
        pf::ItemProvider::scripted({"public.jpeg"}, image),  // an image object, not bytes
        pf::ItemProvider::scripted({"public.jpeg"}, pf::ProvidedItem{},
                                   pf::Error::create("HostDomain", 7)),  // a failed load
        dataProvider({"public.mp3"}, "a song", 0.05),
    });
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_EQ(outcome->items.size(), 1u);
    EXPECT_EQ(outcome->items[0]->fileType, "MUSIC");
}

TEST_F(ContentManagerTest, NothingToReadCallsNoCompletion) {
    int calls = 0;
    pf::ExtensionContext empty({});
    manager_->parseFileItemsForExtensionContext(empty, [&](const VLEContentManager::Items&) { ++calls; });
    pf::ExtensionContext noAttachments({std::make_shared<pf::ExtensionItem>()});
    manager_->parseFileItemsForExtensionContext(noAttachments, [&](const VLEContentManager::Items&) { ++calls; });
    pf::test::runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(ContentManagerTest, AManagerDroppedBeforeTheLoadsEndCallsNothing) {
    // The provider answers when the test says so.
    pf::ItemProvider::LoadCompletion held;
    auto provider = std::make_shared<pf::ItemProvider>(
        std::vector<std::string>{"public.jpeg"},
        [&held](const std::string&, pf::ItemProvider::LoadCompletion completion) { held = std::move(completion); });
    auto item = std::make_shared<pf::ExtensionItem>();
    item->attachments = {provider};
    pf::ExtensionContext context({item});
    int calls = 0;
    manager_->parseFileItemsForExtensionContext(context, [&](const VLEContentManager::Items&) { ++calls; });
    ASSERT_TRUE(held);
    manager_.reset();
    pf::ProvidedItem late;
    late.data = contentBytes("late");
    held(late, nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(std::filesystem::is_empty(pf::Home::temporaryDirectory()));
}

TEST_F(ContentManagerTest, AnExistingNameIsReplaced) {
    const auto provider = dataProvider({"public.jpeg"}, "new bytes");
    const std::string stale = pf::Home::temporaryDirectory() + "File 2026.12.19 15.04.05.jpeg";
    pftest::writeFile(stale, "an older, longer file at the same place");
    const pf::URLPtr written = manager_->createTemporaryFileForItemProvider(*provider, contentBytes("new bytes"), 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->path(), stale);
    EXPECT_EQ(pftest::readFile(stale), "new bytes");
}

TEST_F(ContentManagerTest, TypesAreTestedMovieThenAudioThenImage) {
    struct Case {
        const char* name;
        long type;
        const char* text;
    } cases[] = {
        {"clip.mov", VLESimplifiedFileTypeVideo, "VIDEO"},
        {"clip.mp4", VLESimplifiedFileTypeVideo, "VIDEO"},
        {"song.m4a", VLESimplifiedFileTypeMusic, "MUSIC"},
        {"photo.heic", VLESimplifiedFileTypePhoto, "PHOTO"},
        {"doc.pdf", VLESimplifiedFileTypeUncategorised, "Uncategorised"},
        {"no extension", VLESimplifiedFileTypeUncategorised, "Uncategorised"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager_->simplifiedFileTypeForFileName(c.name), c.type) << c.name;
        EXPECT_EQ(VLEContentManager::fileTypeStringForSimplifiedType(c.type), c.text);
    }
    EXPECT_EQ(VLEContentManager::fileTypeStringForSimplifiedType(4), std::nullopt);
}

TEST_F(ContentManagerTest, TheProviderGivesTheFirstKindItHasAndTheFirstExtension) {
    struct Case {
        std::vector<std::string> types;
        std::optional<std::string> identifier;
        std::optional<std::string> extension;
    } cases[] = {
        {{"public.file-url", "public.jpeg"}, "public.file-url", "jpeg"},
        {{"public.png", "public.jpeg"}, "public.image", "png"},
        {{"public.url", "public.mpeg-4"}, "public.movie", "mp4"},
        {{"public.mp3"}, "public.audio", "mp3"},
        {{"public.url"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto provider = pf::ItemProvider::scripted(c.types, pf::ProvidedItem{});
        EXPECT_EQ(VLEContentManager::identifierForItemProvider(*provider), c.identifier) << c.types[0];
        EXPECT_EQ(VLEContentManager::fileExtensionForItemProvider(*provider), c.extension) << c.types[0];
    }
}

}  // namespace
