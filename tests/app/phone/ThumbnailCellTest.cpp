// The thumbnail row and its tiles: layout, hiding ranges, lookups for the
// photo viewer, the tile view's aspect fit and progress band, the tap
// flicker and reports, incompatibility marks and the hosted-service
// download state.

#include <gtest/gtest.h>

#include "app/core/VLCellConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/phone/VLCellItemHelper.h"
#include "app/phone/VLThumbnailCell.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/app/phone/RowsTestSupport.h"

namespace {

using rowstest::RecordingScreen;

// Every row made here reports to the same recording screen, which lives as long as the fixture.
// Items come from photos() with numbered titles and URLs, so a tile can be matched to its list
// position.
class ThumbnailCellTest : public rowstest::RowsTest {
protected:
    std::shared_ptr<VLThumbnailCell> makeRow(long tiles = kVLThumbnailsPerRowPhone) {
        auto row = VLThumbnailCell::create(pf::TableViewCellStyle::Default, kVLThumbnailCellIdentifier);
        row->setFrame({0, 0, 320, kVLThumbnailRowHeightPhone});
        row->setNumberOfThumbnailsPerRow(static_cast<unsigned long>(tiles));
        row->setThumbanilCellDelegate(screen);
        return row;
    }
    // No two URLs in a list are alike, which the lookup by URL depends on.
    pf::Array photos(int count) {
        pf::Array items;
        for (int i = 0; i < count; ++i) {
            auto photo = VLPhotoItem::photoItem(main());
            photo->setTitle("Photo " + std::to_string(i));
            photo->setUrl("/photos/p" + std::to_string(i) + ".jpg");
            items.push_back(pf::Value(pf::ObjectPtr(photo)));
        }
        return items;
    }
    // Window coordinates and driver taps need the view under a shown root controller. The frame is
    // set after adding, and the idle run finishes the layout before the test goes on.
    void showOnScreen(const std::shared_ptr<pf::View>& view, const pf::Rect& frame) {
        auto root = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root);
        root->view()->addSubview(view);
        view->setFrame(frame);
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
};

TEST_F(ThumbnailCellTest, ThreeTilesOnAPhoneRow) {
    auto row = makeRow();
    row->updateWithItems(photos(3));
    // An ASSERT, because the loops below index three helpers.
    ASSERT_EQ(row->cellItemHelpers().size(), 3u);
    // Tiles are 102 wide with gaps of 2, so each starts 104 after the last: 6, 110, 214. The third
    // ends at 316, leaving 4 of the row's 320 points.
    const double xs[] = {6, 110, 214};
    for (std::size_t i = 0; i < 3; ++i) {
        const pf::Rect frame = row->cellItemHelpers()[i]->itemView()->frame();
        EXPECT_EQ(frame, (pf::Rect{xs[i], 2, 102, 144})) << i;
        EXPECT_FALSE(row->cellItemHelpers()[i]->itemView()->isHidden());
        EXPECT_EQ(row->cellItemHelpers()[i]->itemView()->titleLabel->text(), "Photo " + std::to_string(i));
    }
    // A shorter list fills the first tiles and hides and empties the rest.
    row->updateWithItems(photos(1));
    EXPECT_FALSE(row->cellItemHelpers()[0]->itemView()->isHidden());
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(row->cellItemHelpers()[i]->itemView()->isHidden());
        EXPECT_EQ(row->cellItemHelpers()[i]->representedItem(), nullptr);
        EXPECT_EQ(row->cellItemHelpers()[i]->itemView()->titleLabel->text(), "");
    }
    row->updateWithItems({});
    // The tiles are hidden, not removed: the helpers stay with the row for its next list.
    for (const auto& helper : row->cellItemHelpers()) EXPECT_TRUE(helper->itemView()->isHidden());
}

TEST_F(ThumbnailCellTest, TheLetterIndexsColumnStaysClearOfTheTilesAndTheirTitles) {
    auto row = makeRow();
    row->updateWithItems(photos(3));
    // The index strip stands in the last 30 points: the three tiles share what is left, as wide as each other.
    row->setTrailingInset(30);
    // A negative width marks the first tile, which has no neighbour to compare with.
    double width = -1;
    for (const auto& helper : row->cellItemHelpers()) {
        // Settles the title's place inside its tile before it is measured.
        helper->itemView()->layoutIfNeeded();
        const pf::Rect tile = helper->itemView()->frame();
        const pf::Rect title =
            helper->itemView()->convertRectToView(helper->itemView()->titleLabel->bounds(), row.get());
        // The limit is 320 - 30 = 290. The title was converted from its own coordinates to the
        // row's, so the same limit holds for it.
        EXPECT_LE(tile.maxX(), 290) << helper->itemView()->titleLabel->text();
        EXPECT_LE(title.maxX(), 290) << helper->itemView()->titleLabel->text();
        if (width >= 0) {
            EXPECT_DOUBLE_EQ(tile.width(), width);
        }
        width = tile.width();
    }
    // Tiles shrunk to nothing would also stay left of 290. This lower limit excludes them, and
    // also a row without tiles, where width would still be -1.
    EXPECT_GT(width, 80);
    // Without the strip the row is whole again.
    row->setTrailingInset(0);
    const pf::Rect whole = row->cellItemHelpers()[2]->itemView()->frame();
    EXPECT_NEAR(whole.minX(), 214, 1e-9);
    EXPECT_NEAR(whole.width(), 102, 1e-9);
}

TEST_F(ThumbnailCellTest, HideRangesAreClampedToTheTiles) {
    struct Case {
        // The range includes from and excludes to: {0, 2} hides tiles 0 and 1. Ends outside the
        // row are clamped, so {1, 10} hides 1 and 2 and {-3, 1} hides only 0. A range that runs
        // backwards, such as {2, 1}, hides nothing.
        long from, to;
        std::vector<bool> hidden;
    } cases[] = {
        {-1, -5, {false, false, false}}, {1, 10, {false, true, true}},  {2, 1, {false, false, false}},
        {0, 2, {true, true, false}},     {-3, 1, {true, false, false}},
    };
    for (const Case& c : cases) {
        // A new row for each case, because hiding also takes the item out of the tile and would
        // affect the next range.
        auto row = makeRow();
        row->updateWithItems(photos(3));
        row->hideItemsFromIndex(c.from, c.to);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& helper = row->cellItemHelpers()[i];
            EXPECT_EQ(helper->itemView()->isHidden(), c.hidden[i]) << c.from << ".." << c.to << " tile " << i;
            // A hidden tile must hold no item, and a visible one must still have its own.
            EXPECT_EQ(helper->representedItem() == nullptr, c.hidden[i]) << c.from << ".." << c.to << " tile " << i;
        }
    }
}

TEST_F(ThumbnailCellTest, LookupsAnswerOnlyForTilesThatShowAnItem) {
    auto row = makeRow();
    // Placed 64 points down, so row and window coordinates differ and a mix-up of the two would
    // show in the frames.
    showOnScreen(row, {0, 64, 320, kVLThumbnailRowHeightPhone});
    // Only two photos, which leaves the third tile hidden for the lookup at x = 250.
    row->updateWithItems(photos(2));
    const auto& first = row->cellItemHelpers()[0];

    // The point lies in the first tile, which spans x from 6 to 108. The frame returned by this
    // lookup is in the row's own coordinates.
    auto info = row->infoForImageViewContainingPoint({50, 60});
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["photoItem"].objectAs<VLBaseItem>(), first->representedItem());
    EXPECT_EQ((*info)["imageView"].objectAs<pf::ImageView>(), first->itemView()->placeholderImageView);
    EXPECT_EQ((*info)["frameValue"].objectAs<pf::GeometryValue>()->rectValue(), (pf::Rect{6, 2, 102, 144}));
    EXPECT_FALSE(row->infoForImageViewContainingPoint({3, 60}));    // margin
    // The first tile ends at 108 and the second starts at 110, so 109 hits neither.
    EXPECT_FALSE(row->infoForImageViewContainingPoint({109, 60}));  // gap
    EXPECT_FALSE(row->infoForImageViewContainingPoint({250, 60}));  // hidden tile without an item

    // Another object with the same URL finds the tile; its frame is the window's.
    auto twin = VLPhotoItem::photoItem(main());
    twin->setUrl(*row->cellItemHelpers()[1]->representedItem()->url());
    auto found = row->infoForPhotoItem(pf::Value(pf::ObjectPtr(twin)), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["photoItem"].objectAs<VLBaseItem>(), row->cellItemHelpers()[1]->representedItem());
    // The tile's y of 2 plus the row's offset of 64 gives 66; x stays 110 because the row starts
    // at the left edge.
    EXPECT_EQ((*found)["frameValue"].objectAs<pf::GeometryValue>()->rectValue(), (pf::Rect{110, 66, 102, 144}));
    auto stranger = VLPhotoItem::photoItem(main());
    stranger->setUrl("/photos/elsewhere.jpg");
    EXPECT_FALSE(row->infoForPhotoItem(pf::Value(pf::ObjectPtr(stranger)), 0));
    // A value that holds a string instead of an item gives no result.
    EXPECT_FALSE(row->infoForPhotoItem(pf::Value("not an item"), 0));
}

TEST_F(ThumbnailCellTest, TheTileKeepsItsAspectAndPlacesItsProgressBand) {
    auto view = VLCellItemView::create();
    ASSERT_EQ(view->frame().size, (pf::Size{102, 144}));
    view->setFrame({0, 0, 300, 144});  // wider: narrowed and centred
    // The tile keeps the 102 by 144 proportion: 300 - 102 leaves 198 points, half of them on each
    // side, so x is 99.
    EXPECT_EQ(view->frame(), (pf::Rect{99, 0, 102, 144}));
    view->setFrame({0, 0, 102, 300});  // taller: shortened and centred
    // The same for height: (300 - 144) / 2 = 78.
    EXPECT_EQ(view->frame(), (pf::Rect{0, 78, 102, 144}));

    view->progressView->setHidden(false);
    view->updateProgressDisplay();
    // Read from the view, so the expected band follows the title's real height. The band's lower
    // edge lies that height above 102.
    const double title = view->titleLabel->frame().size.height;
    EXPECT_EQ(view->progressView->frame(),
              (pf::Rect{0, 102 - kVLCellItemViewProgressHeight - title, 102, kVLCellItemViewProgressHeight}));
    // With this flag the progress view covers the whole picture instead of a band.
    view->downloadTypeWAN = true;
    view->updateProgressDisplay();
    // Compares with the placeholder's bounds, so the progress view is expected to start at 0, 0 in
    // its own parent.
    EXPECT_EQ(view->progressView->frame(), view->placeholderImageView->bounds());
}

TEST_F(ThumbnailCellTest, ATapFlickersTheBorderAndReportsTheItem) {
    auto row = makeRow();
    showOnScreen(row, {0, 64, 320, kVLThumbnailRowHeightPhone});
    row->updateWithItems(photos(3));
    const auto& tile = row->cellItemHelpers()[1];
    // An animation already on the layer. After the tap the flicker key must be the only one, so
    // starting the flicker has to clear what was there.
    tile->itemView()->borderLayer->addAnimation(pf::BasicAnimation::animationWithKeyPath("opacity"), "earlier");
    ASSERT_TRUE(pf::UITestDriver::tap(tile->itemView()));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(tile->itemView()->borderLayer->animationKeys(), std::vector<std::string>{kVLAnimationFlickrKey});
    // The size is asserted first, since the next lines read element 0 of the two parallel lists.
    ASSERT_EQ(screen->tapped.size(), 1u);
    EXPECT_EQ(screen->tapped[0], tile->representedItem());
    EXPECT_EQ(screen->tappedViews[0], tile->itemView());

    // A long press is reported once within its second.
    ASSERT_TRUE(pf::UITestDriver::longPress(tile->itemView(), 0.5));
    // Both presses last half a second and fall within one second, so the second adds no entry.
    ASSERT_TRUE(pf::UITestDriver::longPress(tile->itemView(), 0.5));
    EXPECT_EQ(screen->longPressed.size(), 1u);
    // The flicker from the tap is gone as well once a long press has been handled.
    EXPECT_TRUE(tile->itemView()->borderLayer->animationKeys().empty());
}

TEST_F(ThumbnailCellTest, IncompatibilityMarksOfTiles) {
    // SetUp removed all named images, so the marks have to be registered before a tile can show
    // them.
    images({kVLThumbnailViewUnsupportedPhotoNoThumbnailImage, kVLThumbnailViewUnsupportedPhotoImage,
            kVLThumbnailViewUnsupportedMusicNoThumbnailImage, kVLThumbnailViewUnsupportedVideoImage,
            kVLThumbnailViewUnsupportedDocumentImage});
    struct Case {
        std::shared_ptr<VLBaseItem> item;
        // Null stands for a compatible item, for which the mark must stay hidden.
        const char* image;
    };
    // Returns the base type, so photos, songs, videos and documents fit in one table. A thumbnail
    // of nullopt stays distinct from an empty or blank text.
    auto make = [&](std::shared_ptr<VLBaseItem> item, const char* url, std::optional<std::string> thumb) {
        item->setUrl(url);
        item->setThumbUrl(std::move(thumb));
        return item;
    };
    // The .xyz items are the incompatible ones, and each kind has its own mark. For photos the
    // thumbnail decides too: a blank text selects the no-thumbnail mark, while nullopt selects the
    // ordinary one.
    std::vector<Case> cases = {
        {make(VLPhotoItem::photoItem(main()), "/p/a.xyz", std::string(" ")),
         kVLThumbnailViewUnsupportedPhotoNoThumbnailImage},
        // Only an empty or blank text counts as no thumbnail.
        {make(VLPhotoItem::photoItem(main()), "/p/b.xyz", std::nullopt), kVLThumbnailViewUnsupportedPhotoImage},
        {make(VLMusicSongItem::musicSongItem(main()), "/m/c.xyz", std::string("")),
         kVLThumbnailViewUnsupportedMusicNoThumbnailImage},
        {make(VLVideoItem::videoItem(main()), "/v/d.xyz", std::string("/t/d.jpg")),
         kVLThumbnailViewUnsupportedVideoImage},
        {make(VLDocumentItem::documentItem(main()), "/d/e.xyz", std::nullopt),
         kVLThumbnailViewUnsupportedDocumentImage},
        {make(VLVideoItem::videoItem(main()), "/v/fine.mp4", std::nullopt), nullptr},
    };
    // One tile goes through all the cases, so the last one, a playable .mp4, also proves that the
    // mark of the document before it is taken away.
    auto tile = VLCellItemHelper::create();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        tile->setRepresentedItem(cases[i].item);
        const auto& mark = tile->itemView()->incompatibilityIndicatorView;
        EXPECT_EQ(!mark->isHidden(), cases[i].image != nullptr) << i;
        // The image is compared only where a mark is expected; the hidden case says nothing about
        // what the view still holds.
        if (cases[i].image) {
            EXPECT_EQ(mark->image(), pf::Image::imageNamed(cases[i].image)) << i;
        }
    }
}

TEST_F(ThumbnailCellTest, HostedServiceVideosTakeTheirDownloadStateFromTheRecords) {
    auto video = VLVideoItem::videoItem(main());
    video->setUrl("/v/remote.mp4");
    // Stays true throughout, so the hidden bar for state 0 below can't be explained by the item's
    // own flag: with an agent the queried state decides.
    video->setDownloading(true);
    auto tile = VLCellItemHelper::create();

    // Without a selected agent nothing is asked and the bar follows `downloading`.
    tile->setRepresentedItem(video);
    EXPECT_EQ(queries->stateQueries, 0);
    EXPECT_EQ(tile->itemView()->progressView->tableViewCellType(), 3);
    EXPECT_FALSE(tile->itemView()->progressView->isHidden());
    EXPECT_FALSE(tile->itemView()->downloadTypeWAN);
    // Empties the tile, so that setting the same video again counts as a new item and is evaluated
    // afresh.
    tile->setRepresentedItem(nullptr);

    env->agent = true;
    const auto& progress = tile->itemView()->progressView;
    struct Case {
        long state;
        std::optional<long> recordStatus;
        // What the tile must show: a state of 0 hides the bar, state 1 with record status 0 shows
        // the waiting button, and state 2 with record status 1 shows the resume button.
        bool visible, waiting, resume;
    } cases[] = {
        {0, std::nullopt, false, false, false},
        {1, 0, true, true, false},
        {2, 1, true, false, true},
    };
    for (const Case& c : cases) {
        queries->state = c.state;
        // Clears the record of the previous case, so that a case without a status really has none.
        queries->beingDownloaded.reset();
        if (c.recordStatus) queries->beingDownloaded = VLVorrelVideoDownloadRecord{*c.recordStatus, {}};
        tile->setRepresentedItem(video);
        EXPECT_TRUE(tile->itemView()->downloadTypeWAN);
        EXPECT_EQ(progress->tableViewCellType(), 2);
        EXPECT_EQ(!progress->isHidden(), c.visible) << c.state;
        // The buttons are checked only under a visible bar; inside a hidden one their state is
        // left open.
        if (c.visible) {
            EXPECT_EQ(!progress->talmetWatingDownloadButton()->isHidden(), c.waiting) << c.state;
            EXPECT_EQ(!progress->talmetDownloadButton()->isHidden(), c.resume) << c.state;
        }
        tile->setRepresentedItem(nullptr);
    }
    // One query for each of the three cases: neither the first showing without an agent nor the
    // clearing with null has asked.
    EXPECT_EQ(queries->stateQueries, 3);
}

}  // namespace

#include "app/phone/VLListStyleTableViewCell.h"
#include "platform/media/AssetsLibrary.h"

namespace {

// The assets library is shared by the whole process and works on its own thread, so it is reset on
// both sides of each test.
class LibraryThumbnailTest : public rowstest::RowsTest {
protected:
    void SetUp() override {
        rowstest::RowsTest::SetUp();
        pf::AssetsLibrary::reset();
    }
    void TearDown() override {
        // Waits before the reset, so no request still under way meets a library that is being
        // emptied or a fixture that is half torn down.
        pf::AssetsLibrary::waitUntilIdle();
        pf::AssetsLibrary::reset();
        rowstest::RowsTest::TearDown();
    }
    // Links the item to the asset through its URL. Each call makes a new item, so two calls for
    // one asset give two distinct items.
    std::shared_ptr<VLBaseItem> libraryPhoto(const pf::AssetPtr& asset) {
        auto photo = VLPhotoItem::photoItem(main());
        photo->setIsLibraryAsset(true);
        photo->setUrl(asset->assetURL()->absoluteString());
        return photo;
    }
};

// A library thumbnail arrives later, on the library's thread: it is shown only
// while the row or tile still shows the item it was asked for.
TEST_F(LibraryThumbnailTest, ALateLibraryThumbnailGoesOnlyToTheItemItWasAskedFor) {
    auto asset = pf::AssetsLibrary::addSavedPhoto(pf::Data(16, 7), std::string("IMG_1.JPG"));
    auto picture = pf::Image::create({40, 30});
    asset->setAspectRatioThumbnail(picture);
    auto local = VLPhotoItem::photoItem(main());
    local->setIsLocalContentItem(true);
    // No file is created at this path, so the image set below is the one this item has to show.
    local->setUrl(home_.path() + "/missing.jpg");
    auto own = pf::Image::create({5, 5});
    local->setThumbImage(own);

    auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                nullptr, true);
    auto tile = VLCellItemHelper::create();
    // Runs the same scenario on the row and on the tile: show sets the item, and image reads the
    // view that receives the thumbnail.
    struct Cell {
        const char* name;
        std::function<void(const std::shared_ptr<VLBaseItem>&)> show;
        std::function<pf::ImagePtr()> image;
    } cells[] = {
        {"row", [&](const std::shared_ptr<VLBaseItem>& item) { row->setRepresentedItem(item); },
         [&] { return row->listStyleCellView()->thumbnailImageView->image(); }},
        {"tile", [&](const std::shared_ptr<VLBaseItem>& item) { tile->setRepresentedItem(item); },
         [&] { return tile->itemView()->placeholderImageView->image(); }},
    };
    for (const Cell& cell : cells) {
        // Kept: the picture arrives.
        cell.show(libraryPhoto(asset));
        // The order matters: first the library's thread finishes, then the main loop delivers its
        // result. Run the other way round, the idle run could end before there was anything to
        // deliver.
        pf::AssetsLibrary::waitUntilIdle();
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(cell.image(), picture) << cell.name;

        // Reused before it arrived: the new item's image stays.
        cell.show(libraryPhoto(asset));
        // The main loop doesn't run between the two calls, so the first item's picture is still
        // undelivered when the second item takes over.
        cell.show(local);
        pf::AssetsLibrary::waitUntilIdle();
        pf::UITestDriver::runUntilIdle();
        // The late picture belongs to an item no longer shown and must not replace the current
        // image.
        EXPECT_NE(cell.image(), picture) << cell.name;
    }
}

}  // namespace
