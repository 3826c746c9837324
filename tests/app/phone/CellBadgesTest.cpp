// The cloud badge and sync overlay of an item, as the badge functions answer
// them and as a list row and a thumbnail tile showing the item draw them.

#include <gtest/gtest.h>

#include "app/core/VLCellBadges.h"
#include "app/core/VLCellConstants.h"
#include "app/core/VLPhotoItem.h"
#include "app/phone/VLCellItemHelper.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "tests/app/phone/RowsTestSupport.h"

namespace {

// The tests below set sync states on a photo item and compare the badge functions with what a list
// row and a thumbnail tile then show. The fixture adds nothing of its own to the base one.
class CellBadgesTest : public rowstest::RowsTest {};

// One row and one tile serve all the cases, so a case also checks that the drawing of the one
// before is undone: {0, 3} has to hide the overlay that {0, 1} showed, and {2, 2} has to hide both
// badge and overlay left by {3, 1}.
TEST_F(CellBadgesTest, BadgeImageAndSyncOverlayPerCloudKindAndState) {
    images({kVLCloudBadgeDropboxImage, kVLCloudBadgeGoogleDriveImage});
    struct Case {
        // State 1 gives badge and overlay, 3 the badge alone, 0 and 2 neither. The services
        // combine: in {3, 1} the badge is Dropbox's while the overlay comes from Google Drive's 1.
        long dropbox, drive;
        const char* badge;  // null: no badge
        bool overlay;
    } cases[] = {
        {0, 0, nullptr, false},
        {3, 0, kVLCloudBadgeDropboxImage, false},
        {1, 0, kVLCloudBadgeDropboxImage, true},
        {0, 1, kVLCloudBadgeGoogleDriveImage, true},
        {0, 3, kVLCloudBadgeGoogleDriveImage, false},
        {3, 1, kVLCloudBadgeDropboxImage, true},  // targeted by both: Dropbox first
        {2, 2, nullptr, false},                   // states that target nothing
    };
    auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                nullptr, true);
    auto tile = VLCellItemHelper::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dropbox " << c.dropbox << " drive " << c.drive);
        auto item = VLPhotoItem::photoItem(main());
        // The two states go into the path, as in "/photos/p31.jpg" for {3, 1}, so no two cases
        // share a url.
        item->setUrl("/photos/p" + std::to_string(c.dropbox) + std::to_string(c.drive) + ".jpg");
        item->setDropboxSyncStat(c.dropbox);
        item->setGoogleDriveSyncStat(c.drive);

        EXPECT_EQ(shouldShowCloudBadgeForItem(item.get()), c.badge != nullptr);
        EXPECT_EQ(shouldShowSyncOverlayforItem(item.get()), c.overlay);
        const char* name = cloudBadgeImageNameForItem(item.get());
        // A std::string must not be built from a null pointer, so a null name becomes "" on both
        // sides before comparing.
        EXPECT_EQ(name ? std::string(name) : "", c.badge ? std::string(c.badge) : "");
        EXPECT_EQ(cloudBadgeImageForItem(item.get()), c.badge ? pf::Image::imageNamed(c.badge) : nullptr);

        row->setRepresentedItem(item);
        const auto& view = *row->listStyleCellView();
        EXPECT_EQ(!view.cloudStorageSyncIndicatorImageView->isHidden(), c.badge != nullptr);
        // Without a badge just the hidden flag counts; whatever image the view still holds is left
        // open.
        if (c.badge) {
            EXPECT_EQ(view.cloudStorageSyncIndicatorImageView->image(), pf::Image::imageNamed(c.badge));
        }
        EXPECT_EQ(!view.marrowindProgressView->isHidden(), c.overlay);
        EXPECT_EQ(
            view.marrowindProgressView->marrowindOverlayType(),
            c.overlay ? VLMarrowindOverlayView::kVLOverlayTypeCloudSync : VLMarrowindOverlayView::kVLOverlayTypeNone);

        tile->setRepresentedItem(item);
        const auto& tileView = *tile->itemView();
        EXPECT_EQ(!tileView.cloudStorageBadgeImageView->isHidden(), c.badge != nullptr);
        if (c.badge) {
            EXPECT_EQ(tileView.cloudStorageBadgeImageView->image(), pf::Image::imageNamed(c.badge));
        }
        EXPECT_EQ(!tileView.marrowindProgressView->isHidden(), c.overlay);
    }
}

TEST_F(CellBadgesTest, NoItemShowsNeitherBadgeNorOverlay) {
    EXPECT_FALSE(shouldShowCloudBadgeForItem(nullptr));
    EXPECT_FALSE(shouldShowSyncOverlayforItem(nullptr));
    EXPECT_EQ(cloudBadgeImageForItem(nullptr), nullptr);
}

// The state changes after the row already has its item, and the row is not given the item again,
// so the redraw has to come from the change itself.
TEST_F(CellBadgesTest, AGoogleDriveStateChangeRedrawsTheRowsBadgeAndOverlay) {
    images({kVLCloudBadgeGoogleDriveImage});
    auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                nullptr, true);
    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/photos/sync.jpg");
    row->setRepresentedItem(item);
    const auto& view = *row->listStyleCellView();
    // Starting hidden proves that the overlay seen later was brought by the state change.
    ASSERT_TRUE(view.marrowindProgressView->isHidden());
    item->setGoogleDriveSyncStat(1);
    // Work queued by the change must run before the views are read.
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(view.marrowindProgressView->isHidden());
    EXPECT_FALSE(view.cloudStorageSyncIndicatorImageView->isHidden());
    EXPECT_EQ(view.cloudStorageSyncIndicatorImageView->image(), pf::Image::imageNamed(kVLCloudBadgeGoogleDriveImage));
}

}  // namespace
