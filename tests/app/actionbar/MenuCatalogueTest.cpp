// The menu catalogue: the entry lists in their dictionary and plain-number
// forms, entries that open menus of their own, titles by content, the links
// between bar buttons and menus, and the menu entries' images.

#include "app/actionbar/VLMenuCatalogue.h"

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;

// A catalogue entry reduced to the values these tests compare. `hasItems` records only that the
// entry has the subitems key, not what is stored under it.
struct MenuEntry {
    unsigned long type;
    long menu;
    bool hasItems;
    // Compares all three fields, so comparing two vectors of entries checks their order and length
    // as well as their types.
    bool operator==(const MenuEntry&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It has to stay in the same
// namespace as `MenuEntry` to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const MenuEntry& e) {
    return out << "{" << e.type << " in " << e.menu << (e.hasItems ? " with items" : "") << "}";
}

// Turns a catalogue list into comparable entries, in list order. An element that is not a
// dictionary fails the running test but is skipped rather than ending the loop, so the result is
// then shorter than the list. `ADD_FAILURE` is used because the fatal macros can't return from a
// function with a result.
std::vector<MenuEntry> entriesOf(const pf::Array& list) {
    std::vector<MenuEntry> entries;
    for (const pf::Value& v : list) {
        const pf::Dictionary* d = v.dictionary();
        if (!d) {
            ADD_FAILURE() << "not a dictionary: " << v.description();
            continue;
        }
        entries.push_back({static_cast<unsigned long>((*d)[kVLActionBarMenuItemTypeKey].integerValue()),
                           static_cast<long>((*d)[kVLActionBarMenuTypeKey].integerValue()),
                           d->find(kVLActionBarMenuItemSubitemsKey) != nullptr});
    }
    return entries;
}

class MenuCatalogueTest : public ActionBarTest {};

TEST_F(MenuCatalogueTest, TheSelectionMenuHoldsSelectAllAndDeselectAll) {
    auto folder = VLFolderItem::folderItem(main());
    EXPECT_TRUE(menuItems(9, 7, 7, true, true, false, false, folder).empty()) << "while adding to a playlist";
    // The parentheses around the expected vector keep the preprocessor from taking the commas
    // inside its braces as further macro arguments.
    EXPECT_EQ(entriesOf(menuItems(9, 7, 7, true, false, false, false, folder)),
              (std::vector<MenuEntry>{{30, 9, false}, {31, 9, false}}));
}

TEST_F(MenuCatalogueTest, TheActionsMenuOffersCastPlayWhileCasting) {
    // The assignment replaces the whole set of gates, so the lists expected below hold with just
    // these two open.
    env->gates = {"fileControl", "photoPlaylist"};
    // Keeps only the types, in order. The menu number is checked separately at the end of the
    // test, because menus 11 and 1 share entry types.
    auto types = [](const pf::Array& list) {
        std::vector<unsigned long> out;
        for (const MenuEntry& e : entriesOf(list)) out.push_back(e.type);
        return out;
    };
    // A photo listing: play, download, save to the camera roll, slideshow, delete, share.
    EXPECT_EQ(types(menuItems(11, 3, 3, true, false, false, false, nullptr)),
              (std::vector<unsigned long>{33, 35, 37, 39, 41, 48}));
    // Casting swaps the single play entry for two: 33 at the head becomes 1 and 2, while 35, 37,
    // 39, 41 and 48 keep their places.
    env->cast->connected = true;
    EXPECT_EQ(types(menuItems(11, 3, 3, true, false, false, false, nullptr)),
              (std::vector<unsigned long>{1, 2, 35, 37, 39, 41, 48}));
    // The more menu is the same without the favourites' entries; searching drops Share.
    EXPECT_EQ(types(menuItems(1, 3, 3, true, false, false, true, nullptr)),
              (std::vector<unsigned long>{1, 2, 35, 37, 39, 41}));
    // Entries carry the number of the menu that was asked for, so types also listed under menu 11
    // come back here marked 1.
    for (const MenuEntry& e : entriesOf(menuItems(1, 3, 3, true, false, false, false, nullptr))) EXPECT_EQ(e.menu, 1);
}

TEST_F(MenuCatalogueTest, TheShowAndCastQueueMenusArePlainNumbers) {
    const pf::Array show = menuItems(6, 7, 7, true, false, false, false, nullptr);
    std::vector<long> numbers;
    for (const pf::Value& v : show) {
        // A non-fatal check, so a wrong element is reported and the loop goes on to compare the
        // whole sequence.
        EXPECT_TRUE(v.isNumber());
        numbers.push_back(static_cast<long>(v.integerValue()));
    }
    EXPECT_EQ(numbers, (std::vector<long>{66, 67, 68, 69, 70}));
    for (long menu : {12L, 13L}) {
        const pf::Array queue = menuItems(menu, 0, 0, false, false, false, false, nullptr);
        // Fatal, because the next lines index both elements and a shorter list would be read past
        // its end.
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_TRUE(queue[0].isNumber() && queue[1].isNumber());
        EXPECT_EQ(queue[0].integerValue(), 3);
        // The first number is the same for both menus and the second tells them apart: menu 12
        // gives 3, 5 and menu 13 gives 3, 4.
        EXPECT_EQ(queue[1].integerValue(), menu == 12 ? 5 : 4);
    }
    EXPECT_TRUE(menuItems(6, 8, 8, true, false, false, false, nullptr).empty()) << "no groups on the phone";
}

TEST_F(MenuCatalogueTest, AnEntryCarriesItemsOnlyForANonEmptyMenuOfItsOwn) {
    // Create Folder (19) opens menu 5, which holds nothing: its entry has no "items".
    env->gates = {"createFolder", "sorting"};
    auto folder = VLFolderItem::folderItem(main());
    const auto settings = entriesOf(menuItems(8, 7, 7, true, false, false, false, folder));
    // The loop below would pass without checking anything if the list were empty.
    ASSERT_FALSE(settings.empty());
    // The 8 is the menu that lists the entry, not menu 5 which the entry opens.
    EXPECT_NE(std::find(settings.begin(), settings.end(), MenuEntry{19, 8, false}), settings.end());
    for (const MenuEntry& e : settings) {
        EXPECT_EQ(e.menu, 8);
        EXPECT_FALSE(e.hasItems) << e;
        EXPECT_GE(e.type, 15u);
        EXPECT_LE(e.type, 24u);
    }
    // Confirms the premise of the `false` expected above: menu 5 is empty with the same gates and
    // folder.
    EXPECT_TRUE(menuItems(5, 7, 7, true, false, false, false, folder).empty());
}

TEST_F(MenuCatalogueTest, UnknownMenusHoldNothing) {
    // Having a title and having entries are separate matters: menus 2, 3 and 4 are empty here, yet
    // the next test expects titles for them once ordering is supported.
    for (long menu : {0L, 2L, 3L, 4L, 14L, -1L, 99L})
        EXPECT_TRUE(menuItems(menu, 7, 7, true, false, false, false, nullptr).empty()) << menu;
}

TEST_F(MenuCatalogueTest, TitlesByMenuAndContent) {
    EXPECT_EQ(titleForMenuType(1), "Tap to start an action");
    EXPECT_EQ(titleForMenuType(2), "View");
    EXPECT_EQ(titleForMenuType(6), "Show");
    EXPECT_EQ(titleForMenuType(3), "") << "ordering unsupported";
    EXPECT_EQ(titleForMenuTypeAndContent(4, 1), "");
    // The gate's name ends in a content number. With no content given, the title call is satisfied
    // by 25, while asking for content 1 needs "ordering1", so opening one leaves the other closed.
    env->gates = {"ordering25"};
    EXPECT_EQ(titleForMenuType(3), "Order");
    EXPECT_EQ(titleForMenuType(4), "Tap selected item to reverse order.");
    EXPECT_EQ(titleForMenuTypeAndContent(3, 1), "") << "ordering is asked for the content type given";
    env->gates = {"ordering1"};
    EXPECT_EQ(titleForMenuTypeAndContent(3, 1), "Order");
    EXPECT_EQ(titleForMenuTypeAndContent(6, 1), "Show");
    for (long menu : {0L, 5L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, -3L}) EXPECT_EQ(titleForMenuType(menu), "") << menu;
    // The table is keyed by the English title. It is installed last because the expectations above
    // are for the English texts.
    useLanguageTable("fr", {{"Show", "Afficher"}});
    EXPECT_EQ(titleForMenuType(6), "Afficher");
}

TEST_F(MenuCatalogueTest, ButtonsAndMenusLinkBothWays) {
    // Each pair is checked in both directions. Buttons 9 and 10 cross over: button 9 opens menu 10
    // and button 10 opens menu 9.
    const std::pair<long, long> opens[] = {{9, 10}, {10, 9}, {12, 11}, {13, 8}, {19, 5}, {28, 6}, {29, 3}, {32, 1}};
    for (auto [button, menu] : opens) {
        EXPECT_EQ(menuTypeLinkedToActionBarButtonType(button), menu) << button;
        EXPECT_EQ(actionBarButtonTypeLinkedToMenuType(menu), button) << menu;
    }
    // Sort by opens no menu, yet the sort menu names it.
    EXPECT_EQ(menuTypeLinkedToActionBarButtonType(20), 0);
    EXPECT_EQ(actionBarButtonTypeLinkedToMenuType(4), 20);
    // Zero is the answer for "no link" in both directions, so it can't serve as a real button or
    // menu number.
    for (long menu : {0L, 2L, 7L, 12L, 13L, 14L}) EXPECT_EQ(actionBarButtonTypeLinkedToMenuType(menu), 0) << menu;
    for (long button : {0L, 1L, 8L, 11L, 14L, 30L, 81L, -9L})
        EXPECT_EQ(menuTypeLinkedToActionBarButtonType(button), 0) << button;
}

TEST_F(MenuCatalogueTest, EntryImagesFallBackToTheBarImages) {
    EXPECT_EQ(imageNameForMenuOverlayButtonType(33, pf::kControlStateNormal), "_action_button_play");
    EXPECT_EQ(imageNameForMenuOverlayButtonType(34, pf::kControlStateSelected), "_action_button_play_down");
    EXPECT_EQ(imageNameForMenuOverlayButtonType(47, pf::kControlStateDisabled), "_action_button_rename_disabled");
    // The selected suffix depends on the entry: 34 and 55 end in "_down", 67 in "_selected". Entry
    // 76 has no disabled variant and keeps its plain name.
    EXPECT_EQ(imageNameForMenuOverlayButtonType(55, pf::kControlStateSelected),
              "co_content_overlay_cancel_opaque_down");
    EXPECT_EQ(imageNameForMenuOverlayButtonType(67, pf::kControlStateSelected), "_action_button_filter_video_selected");
    EXPECT_EQ(imageNameForMenuOverlayButtonType(76, pf::kControlStateDisabled), "_action_button_filter_album");
    for (long type : {39L, 71L, 72L, 53L, 7L}) {
        for (unsigned long state : {0UL, 2UL, 4UL})
            EXPECT_EQ(imageNameForMenuOverlayButtonType(type, state), imageNameForActionBarButtonType(type, state))
                << type << " state " << state;
    }
    // A literal name, so the comparison above can't be satisfied for this type by both catalogues
    // returning an empty string.
    EXPECT_EQ(imageNameForMenuOverlayButtonType(39, 0), "_action_bar_playlist");
    EXPECT_EQ(imageNameForMenuOverlayButtonType(81, 0), "");
}

}  // namespace
