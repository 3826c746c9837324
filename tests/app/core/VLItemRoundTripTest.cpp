// A device page read into items in the threaded context, saved to the file,
// fetched back through a second stack, turned into dictionaries and read
// back: per item kind, every stored field survives both trips.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/TimeZone.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

namespace {

using Builder = std::function<VLBaseItemPtr(const pf::Dictionary&, const pf::ManagedObjectContextPtr&)>;

template <class T>
Builder builder() {
    return [](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) -> VLBaseItemPtr {
        return T::itemWithDictionary(d, c);
    };
}

struct PageCase {
    const char* file;
    const char* key;
    const char* entity;
    Builder build;
    // Kinds with a fixed code answer it whatever code was stored.
    bool fixedContentType = true;
    // A field the dictionary does not carry back: a playlist writes its length
    // in whole minutes, and reads "duration" as the device's seconds.
    const char* notCopied = nullptr;
};

std::string caseName(const PageCase& c) {
    std::string name = c.file;
    name = name.substr(0, name.find('.'));
    return name + "_" + c.key;
}

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << caseName(c);
}

// Every stored attribute of the object, by name.
pf::Dictionary storedValues(const pf::ManagedObject& object) {
    pf::Dictionary values;
    for (const auto* attribute : object.entity().attributes())
        if (!attribute->isTransient()) values.set(attribute->name(), object.valueForKey(attribute->name()));
    return values;
}

void expectSameFields(const pf::Dictionary& expected, const pf::Dictionary& actual, bool fixedContentType,
                      const std::string& where, const char* notCopied = nullptr) {
    for (const auto& [name, value] : expected) {
        if (fixedContentType && name == "itemContentType") continue;
        if (notCopied && name == notCopied) continue;
        EXPECT_TRUE(value.isEqual(actual[name]))
            << where << ": " << name << " was " << value.description() << ", is " << actual[name].description();
    }
}

class PageRoundTrip : public itemtest::ItemStoreTest, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        // Local times of the fixtures read the same in every run.
        pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("Europe/Berlin"));
    }
    void TearDown() override {
        pf::TimeZone::setDefaultTimeZone(std::nullopt);
        itemtest::ItemStoreTest::TearDown();
    }
};

TEST_P(PageRoundTrip, LosesNothing) {
    const PageCase& c = GetParam();
    const std::string fetchIdentifier = std::string("page ") + caseName(c);
    pf::Array page = itemtest::devicePage(c.file, c.key);
    ASSERT_FALSE(page.empty());

    // Read in the threaded context as the content handlers do, then save
    // through the main context to the file.
    std::vector<pf::Dictionary> built;
    std::vector<std::string> identifiers;
    inThreaded([&] {
        for (std::size_t i = 0; i < page.size(); ++i) {
            auto item = c.build(*page[i].dictionary(), threaded());
            ASSERT_TRUE(item);
            item->setFetchIdentifier(fetchIdentifier);
            item->setIdx(static_cast<long>(i));
            built.push_back(storedValues(*item));
            identifiers.push_back(item->uniqueIdentifier().value_or("(none)"));
        }
        ASSERT_TRUE(threaded()->save());
    });
    pf::ErrorPtr error;
    ASSERT_TRUE(main()->save(&error)) << (error ? error->description() : "");

    // A second stack reads the file.
    itemtest::ItemStack second;
    ASSERT_FALSE(second.error);
    pf::FetchRequest request(c.entity);
    request.setPredicate(pf::key(kVLBaseItemFetchIdentifier) == pf::Value(fetchIdentifier));
    request.setSortDescriptors({pf::SortDescriptor("idx", true)});
    auto fetched = second.main->executeFetchRequest(request, &error);
    ASSERT_TRUE(fetched) << (error ? error->description() : "");
    ASSERT_EQ(fetched->size(), page.size());

    for (std::size_t i = 0; i < fetched->size(); ++i) {
        auto stored = std::dynamic_pointer_cast<VLBaseItem>((*fetched)[i]);
        ASSERT_TRUE(stored);
        const std::string where = caseName(c) + "[" + std::to_string(i) + "]";
        expectSameFields(built[i], storedValues(*stored), false, where + " stored");
        EXPECT_EQ(stored->uniqueIdentifier().value_or("(none)"), identifiers[i]) << where;

        pf::Dictionary dictionary = stored->convertToDictionary();
        auto copy = c.build(dictionary, second.main);
        ASSERT_TRUE(copy);
        expectSameFields(storedValues(*stored), storedValues(*copy), c.fixedContentType, where + " copied",
                         c.notCopied);
        EXPECT_EQ(copy->contentType(), stored->contentType()) << where;
        EXPECT_EQ(copy->uniqueIdentifier(), stored->uniqueIdentifier()) << where;
        // The copy writes the dictionary it was read from (an album read
        // from the store has no songs in memory; its copy has an empty list).
        pf::Dictionary again = copy->convertToDictionary();
        again.remove(kVLMusicItemSongs);
        dictionary.remove(kVLMusicItemSongs);
        if (c.notCopied) {
            again.remove(c.notCopied);
            dictionary.remove(c.notCopied);
        }
        EXPECT_TRUE(again.isEqual(dictionary)) << where << "\n"
                                               << pf::Value(again).description() << "\n"
                                               << pf::Value(dictionary).description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    DevicePages, PageRoundTrip,
    ::testing::Values(PageCase{"videos.json", "items", kVLVideoItemEntity, builder<VLVideoItem>()},
                      PageCase{"photos.json", "items", kVLPhotoItemEntity, builder<VLPhotoItem>()},
                      PageCase{"documents.json", "items", kVLDocumentItemEntity, builder<VLDocumentItem>()},
                      PageCase{"other.json", "items", kVLOtherItemEntity, builder<VLOtherItem>()},
                      PageCase{"folder.json", "folders", kVLFolderItemEntity, builder<VLFolderItem>()},
                      PageCase{"folder.json", "items", kVLBaseItemEntity, builder<VLBaseItem>(), false},
                      PageCase{"partitions.json", "items", kVLFolderItemEntity, builder<VLFolderItem>()},
                      PageCase{"songs.json", "items", kVLMusicSongItemEntity, builder<VLMusicSongItem>()},
                      PageCase{"albums.json", "items", kVLMusicAlbumItemEntity, builder<VLMusicAlbumItem>()},
                      PageCase{"artists.json", "items", kVLMusicArtistItemEntity, builder<VLMusicArtistItem>()},
                      PageCase{"genres.json", "items", kVLMusicGenreItemEntity, builder<VLMusicGenreItem>()},
                      PageCase{"playlists.json", "items", kVLMusicPlaylistItemEntity, builder<VLMusicPlaylistItem>(),
                               true, kVLBaseItemSubclassDuration},
                      PageCase{"categories.json", "items", kVLMediaCategoryItemEntity, builder<VLMediaCategoryItem>(),
                               false}),
    [](const auto& info) { return caseName(info.param); });

}  // namespace
