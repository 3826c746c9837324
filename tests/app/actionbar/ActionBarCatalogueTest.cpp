// The button catalogue: every type's title and its images for the normal,
// disabled and selected states; the titles and images that follow live data;
// numbers outside the catalogue; and the language table's part.

#include "app/actionbar/VLActionBarButtonCatalogue.h"

#include <gtest/gtest.h>

#include "app/core/VLVideoItem.h"
#include "app/foundation/VLActionBarServices.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;

struct CatalogueRow {
    long type;
    const char* title;
    const char* normal;
    const char* selected;
    const char* disabled;
};

// As the catalogue lists them; "" is no image (or an empty name). The data
// titles of 10, 24, 26 and 51 and the images of 25 and 26 are as with nothing
// selected, no battery known, no service, no cast and no access point.
const CatalogueRow kCatalogue[] = {
    {1, "Play", "cast_on", "cast_on", "cast_off"},
    {2, "Add to queue", "cast_on", "cast_on", "cast_off"},
    {3, "Clear queue", "", "", ""},
    {4, "Edit", "", "", ""},
    {5, "Done", "", "", ""},
    {6, "", "arrow-back", "arrow-back-active", "arrow-back"},
    {7, "Browse", "icon-menu", "icon-menu-active", "icon-menu-disabled"},
    {8, "", "", "", ""},
    {9, "Display Options", "icon-dropdown", "icon-dropdown-active", "icon-dropdown-white"},
    {10, "Select Items - 0 selected", "icon-dropdown-editmode", "icon-dropdown-active", "icon-dropdown-white"},
    {11, "Cancel", "_action_bar_cancel", "_action_bar_cancel_selected", "_action_bar_cancel_disabled"},
    {12, "Actions", "icon-dropdown-editmode", "icon-dropdown-active-editmode", "icon-dropdown-editmode"},
    {13, "", "icon-more", "icon-more-active", "icon-more-disabled"},
    {14, "", "icon-notif-default", "icon-notif-default-a", "icon-notif-default"},
    {15, "Edit", "icon-select", "icon-select-active", "icon-select"},
    {16, "Now Playing", "icon-playing", "icon-playing-active", "icon-playing"},
    {17, "Search", "icon-search", "icon-search-active", "icon-search-disabled"},
    {18, "Open File", "_icon_open_file", "_icon_open_file", "_icon_open_file"},
    {19, "Create Folder", "icon-new-folder", "icon-new-folder", "icon-new-folder"},
    {20, "Sort by", "_icon_sort", "_icon_sort", "_icon_sort"},
    {21, "Filter", "_icon_filter", "_icon_filter", "_icon_filter"},
    {22, "", "", "", ""},
    {23, "Settings", "icon-settings-menu", "icon-settings-menu", "icon-settings-menu"},
    {24, "Unknown", "icon-battery", "icon-battery", "icon-battery"},
    {25, "Chromecast", "cast_off", "cast_off", "cast_off"},
    {26, "Not Connected", "Connectivity-Passthrough", "Connectivity-Passthrough_down", "Connectivity-Passthrough"},
    {27, "", "_action_bar_select_mode", "_action_bar_select_mode_selected", "_action_bar_select_mode_disabled"},
    {28, "Show", "_action_bar_filter_show_all", "_action_bar_filter_show_all_selected", ""},
    {29, "Order", "", "", "_action_bar_sort_by_title_disabled"},
    {30, "Select all", "_action_bar_select_all", "_action_bar_select_all_selected", "_action_bar_select_all_disabled"},
    {31, "Deselect all", "_action_bar_deselect_all", "_action_bar_deselect_all_selected",
     "_action_bar_deselect_all_disabled"},
    {32, "", "_action_bar_actions", "_action_bar_actions_selected", "_action_bar_actions_disabled"},
    {33, "Play", "_action_bar_play", "_action_bar_play_selected", "_action_bar_play_disabled"},
    {34, "Play locally", "_action_bar_play", "_action_bar_play_selected", "_action_bar_play_disabled"},
    {35, "Download", "ico_action_bar_download", "ico_action_bar_download", "ico_action_bar_download"},
    {36, "Upload", "_action_bar_upload", "_action_bar_upload_selected", "_action_bar_upload_disabled"},
    {37, "Save to Camera roll", "ico_action_bar_camera_roll", "ico_action_bar_camera_roll_selected",
     "ico_action_bar_camera_roll_disabled"},
    {38, "Add to playlist", "_action_bar_playlist", "_action_bar_playlist_selected", "_action_bar_playlist_disabled"},
    {39, "Add to slideshow", "_action_bar_playlist", "_action_bar_playlist_selected", "_action_bar_playlist_disabled"},
    {40, "Rename", "_action_button_rename", "_action_button_rename_down", "_action_button_rename_disabled"},
    {41, "Delete", "_action_bar_delete", "_action_bar_delete_selected", "_action_bar_delete_disabled"},
    {42, "Add to Favorites", "", "", ""},
    {43, "Remove", "", "", ""},
    {44, "Add View", "", "", ""},
    {45, "Copy", "_action_bar_copy", "_action_bar_copy_selected", "_action_bar_copy_disabled"},
    {46, "Move", "_action_bar_move", "_action_bar_move_selected", "_action_bar_move_disabled"},
    {47, "Edit", "_action_button_rename", "_action_button_rename_down", "_action_button_rename_disabled"},
    {48, "Share", "", "", ""},
    {49, "", "", "", ""},
    {50, "", "", "", ""},
    {51, "0 items selected", "", "", ""},
    {52, "Cancel", "_action_bar_cancel", "_action_bar_cancel_selected", "_action_bar_cancel_disabled"},
    {53, "", "_action_bar_confirm", "_action_bar_confirm_selected", "_action_bar_confirm_disabled"},
    {54, "Cancel", "", "", ""},
    {55, "Cancel all activity", "", "", ""},
    {56, "Cancel all similar", "", "", ""},
    {57, "Thumbnails", "", "", ""},
    {58, "List", "", "", ""},
    {59, "Title", "", "", ""},
    {60, "Date", "", "", ""},
    {61, "Size", "", "", ""},
    {62, "Type", "", "", ""},
    {63, "Track", "", "", ""},
    {64, "Date Taken", "", "", ""},
    {65, "Custom", "", "", ""},
    {66, "All", "_action_bar_filter_show_all", "_action_bar_filter_show_all_selected",
     "_action_bar_filter_show_all_disabled"},
    {67, "Videos", "_action_bar_filter_video", "_action_bar_filter_video_selected",
     "_action_bar_filter_video_disabled"},
    {68, "Photos", "_action_bar_filter_photos", "_action_bar_filter_photos_selected",
     "_action_bar_filter_photos_disabled"},
    {69, "Music", "_action_bar_filter_music", "_action_bar_filter_music_selected", "_action_bar_filter_music_disabled"},
    {70, "Documents", "_action_bar_filter_documents", "_action_bar_filter_documents_selected",
     "_action_bar_filter_documents_disabled"},
    {71, "Albums", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {72, "Albums", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {73, "Albums", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {74, "Playlists", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {75, "Artists", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {76, "Genres", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {77, "Years", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {78, "Date Taken", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {79, "Slideshows", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
    {80, "Albums", "_action_bar_filter_album", "_action_bar_filter_album_down", "_action_bar_filter_album"},
};

class ActionBarCatalogueTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        env->service = 0;
    }
};

TEST_F(ActionBarCatalogueTest, EveryTypeHasItsTitleAndStateImages) {
    ASSERT_EQ(std::size(kCatalogue), 80u);
    long expectedType = 1;
    for (const CatalogueRow& row : kCatalogue) {
        ASSERT_EQ(row.type, expectedType++);
        EXPECT_EQ(titleForActionBarButtonType(row.type), row.title) << row.type;
        EXPECT_EQ(imageNameForActionBarButtonType(row.type, pf::kControlStateNormal), row.normal) << row.type;
        EXPECT_EQ(imageNameForActionBarButtonType(row.type, pf::kControlStateHighlighted), row.normal) << row.type;
        EXPECT_EQ(imageNameForActionBarButtonType(row.type, pf::kControlStateSelected), row.selected) << row.type;
        EXPECT_EQ(imageNameForActionBarButtonType(row.type, pf::kControlStateDisabled), row.disabled) << row.type;
        // A combination of states takes the normal image.
        EXPECT_EQ(imageNameForActionBarButtonType(row.type, pf::kControlStateSelected | pf::kControlStateHighlighted),
                  row.normal)
            << row.type;
    }
}

TEST_F(ActionBarCatalogueTest, NumbersOutsideTheCatalogueGiveNothing) {
    for (long type : {0L, 81L, -1L, 1000L, -80L}) {
        EXPECT_EQ(titleForActionBarButtonType(type), "") << type;
        for (unsigned long state : {0UL, 1UL, 2UL, 4UL}) EXPECT_EQ(imageNameForActionBarButtonType(type, state), "");
    }
}

TEST_F(ActionBarCatalogueTest, DataTitlesReadTheSelectionAndTheDevice) {
    select({VLVideoItem::videoItem(main()), VLVideoItem::videoItem(main()), VLVideoItem::videoItem(main())});
    EXPECT_EQ(titleForActionBarButtonType(10), "Select Items - 3 selected");
    EXPECT_EQ(titleForActionBarButtonType(51), "3 items selected");
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    select({VLVideoItem::videoItem(main())});
    EXPECT_EQ(titleForActionBarButtonType(51), "1 item selected");

    struct {
        bool supported;
        long service;
        bool nas;
        long percentage;
        const char* expected;
    } battery[] = {{true, 1, false, 57, "57% Battery"}, {true, 1, false, 0, "0% Battery"},
                   {true, 1, true, 57, "Unknown"},      {true, 1, false, -1, "Unknown"},
                   {false, 1, false, 57, "Unknown"},    {true, 0, false, 57, "Unknown"}};
    for (const auto& c : battery) {
        env->gates = c.supported ? std::set<std::string>{"battery"} : std::set<std::string>{};
        env->service = c.service;
        env->nas = c.nas;
        env->percentage = c.percentage;
        EXPECT_EQ(titleForActionBarButtonType(24), c.expected)
            << c.supported << " " << c.service << " " << c.nas << " " << c.percentage;
    }
    env->service = 1;
    EXPECT_EQ(titleForActionBarButtonType(26), "Connected");
    env->service = 2;
    EXPECT_EQ(titleForActionBarButtonType(26), "Not Connected");
}

TEST_F(ActionBarCatalogueTest, CastAndConnectionImagesFollowTheirState) {
    const unsigned long states[] = {pf::kControlStateNormal, pf::kControlStateHighlighted, pf::kControlStateDisabled,
                                    pf::kControlStateSelected};
    for (unsigned long state : states) EXPECT_EQ(imageNameForActionBarButtonType(25, state), "cast_off");
    env->cast->connected = true;
    for (unsigned long state : states) EXPECT_EQ(imageNameForActionBarButtonType(25, state), "cast_on");

    env->apMode = true;
    for (unsigned long state : states) EXPECT_EQ(imageNameForActionBarButtonType(26, state), "icon-wifi-menu");
    env->selectionMode = true;  // wins over the access point
    EXPECT_EQ(imageNameForActionBarButtonType(26, pf::kControlStateNormal), "icon-wifi-menu");
    EXPECT_EQ(imageNameForActionBarButtonType(26, pf::kControlStateSelected), "icon-wifi-device");
    EXPECT_EQ(imageNameForActionBarButtonType(26, pf::kControlStateDisabled), "icon-device-wifi-disabled");
}

TEST_F(ActionBarCatalogueTest, TitlesAreLookedUpAsTheirFormatThenFilled) {
    select({VLVideoItem::videoItem(main()), VLVideoItem::videoItem(main())});
    // The filled sentence is no key of its own: only the format is translated.
    useLanguageTable("fr", {{"Select Items - %lu selected", "S\xC3\xA9lection : %lu \xC3\xA9l\xC3\xA9ments"},
                            {"Select Items - 2 selected", "not this one"},
                            {"%lu items selected", "%lu \xC3\xA9l\xC3\xA9ments choisis"},
                            {"Browse", "Parcourir"},
                            {"", "the table's header"}});
    EXPECT_EQ(titleForActionBarButtonType(10), "S\xC3\xA9lection : 2 \xC3\xA9l\xC3\xA9ments");
    EXPECT_EQ(titleForActionBarButtonType(51), "2 \xC3\xA9l\xC3\xA9ments choisis");
    EXPECT_EQ(titleForActionBarButtonType(7), "Parcourir");
    EXPECT_EQ(titleForActionBarButtonType(13), "") << "an empty title is not looked up";
    EXPECT_EQ(titleForActionBarButtonType(9), "Display Options") << "untranslated keys stand for themselves";
}

TEST_F(ActionBarCatalogueTest, TheInstalledCatalogueAnswersTheSortTitleSeam) {
    VLActionBarCatalogue::install();
    auto services = VLActionBarServicesProvider::current();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->actionBarButtonTypeLinkedToOrderCriteria(2), 60);
    EXPECT_EQ(services->titleForActionBarButtonType(services->actionBarButtonTypeLinkedToOrderCriteria(2)), "Date");
    EXPECT_EQ(services->imageNameForActionBarButtonType(7, pf::kControlStateDisabled), "icon-menu-disabled");
    VLActionBarServicesProvider::setCurrent(nullptr);
}

}  // namespace
