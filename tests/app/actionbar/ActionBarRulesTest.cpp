// The availability rules: what the bar shows by state, display and API; when
// a shown button is enabled; the filter, list-style and order link tables;
// and the button factory.

#include "app/actionbar/VLActionBarUtilities.h"

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLBatteryButton.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;

// Flattens the boxed numbers into a plain vector so that a failed comparison prints both lists.
// The order is kept, so the expectations built on it pin the order of the buttons as well as their
// presence.
std::vector<unsigned long> typesOf(const pf::Array& items) {
    std::vector<unsigned long> types;
    for (const pf::Value& v : items) types.push_back(static_cast<unsigned long>(v.integerValue()));
    return types;
}

class ActionBarRulesTest : public ActionBarTest {
protected:
    // Sets nothing but the absolute URL, because the rules under test tell folders apart by their
    // path. The default is an ordinary folder; tests that need the Dropbox folder or one in the
    // phone's local content pass their own path.
    std::shared_ptr<VLFolderItem> folder(const std::string& absUrl = "/static/Data/1/Photos") {
        auto item = VLFolderItem::folderItem(main());
        item->setFolderAbsUrl(absUrl);
        return item;
    }
};

// One row of the listing table, filled by position, so the order of the fields must match the
// rows. withReference chooses between passing a real folder and passing null.
struct BarCase {
    const char* name;
    long state;
    bool small, adding, search, first, withReference, castButton;
    std::vector<unsigned long> expected;
};

// Content type and filter stay at 7 throughout, so the rows differ only in state, display and
// flags. Types 7 and 6 replace each other: 7 stands on the first screen outside a search, 6 as
// soon as the screen is pushed deeper or a search runs.
TEST_F(ActionBarRulesTest, WhatAFolderListingShowsByStateDisplayAndSearch) {
    const BarCase cases[] = {
        {"small display, first screen", 0, true, false, false, true, false, false, {7, 8, 9, 13, 14}},
        {"with the cast button", 0, true, false, false, true, false, true, {7, 8, 9, 13, 14, 25}},
        {"pushed deeper: back, no Browse", 0, true, false, false, false, false, false, {6, 8, 9, 13, 14}},
        {"during a search", 0, true, false, true, true, false, false, {6, 8, 9, 13, 14}},
        {"large display adds Edit, Search, count",
         0,
         false,
         false,
         false,
         true,
         true,
         false,
         {7, 8, 9, 13, 14, 15, 17, 49}},
        {"large display without a folder: no Edit",
         0,
         false,
         false,
         false,
         true,
         false,
         false,
         {7, 8, 9, 13, 14, 17, 49}},
        {"selection", 1, true, false, false, true, true, false, {10, 11, 12}},
        {"selection while adding to a playlist", 1, true, true, false, true, true, false, {11}},
        {"confirmation shows only count, cancel, confirm", 2, true, false, false, true, true, true, {51, 52, 53}},
    };
    // Granted once for every row, so a type missing from one row but present in another is missing
    // because of the row's own flags and not because a feature is off.
    env->gates = {"fileControl", "rename", "upload", "createFolder", "sorting", "ordering"};
    auto reference = folder();
    for (const BarCase& c : cases) {
        // The cast button is read from the environment, not from an argument, so each row sets it
        // again and none inherits the previous row's value. The confirmation row turns it on and
        // still expects no 25.
        env->cast->showButton = c.castButton;
        const auto shown = typesOf(actionItems(7, 7, c.state, c.withReference ? reference : nullptr, c.small, c.adding,
                                               false, c.search, c.first));
        EXPECT_EQ(shown, c.expected) << c.name;
    }
}

// A type stands on the bar only when the state rule and the display rule both accept it. Types 54
// to 56 pass the first and fail the second on either display, which shows that neither rule may be
// used alone.
TEST_F(ActionBarRulesTest, MenuOnlyTypesPassTheStateRuleButNeverTheDisplayRule) {
    // 54 to 56 pass in every state, yet stand on no bar.
    for (long state : {0L, 1L, 2L}) {
        for (unsigned long type : {54UL, 55UL, 56UL}) {
            EXPECT_TRUE(actionItemAvailableOnActionBarForState(type, state, true, false, false, false, true));
            EXPECT_FALSE(actionItemAvailableOnActionBarForDisplay(type, true));
            EXPECT_FALSE(actionItemAvailableOnActionBarForDisplay(type, false));
        }
    }
    // Only 6 to 15, 17, 25 and 49 to 53 ever stand on the bar.
    for (unsigned long type = 0; type <= 82; ++type) {
        const bool onBar = (type >= 6 && type <= 15) || type == 17 || type == 25 || (type >= 49 && type <= 53);
        bool somewhere = false;
        // Tries each type in three states, on both displays and with two flag settings: first
        // screen without a search, then a search on a deeper screen. Both settings are needed
        // because 6 and 7 exclude each other, so a single one would leave one of them unseen.
        for (long state : {0L, 1L, 2L})
            for (bool small : {false, true})
                somewhere = somewhere ||
                            (actionItemAvailableOnActionBarForState(type, state, small, false, false, false, true) &&
                             actionItemAvailableOnActionBarForDisplay(type, small)) ||
                            (actionItemAvailableOnActionBarForState(type, state, small, false, false, true, false) &&
                             actionItemAvailableOnActionBarForDisplay(type, small));
        EXPECT_EQ(somewhere, onBar) << "type " << type;
    }
    // Valid types run from 1 to 80. Zero, the first value past the end and one far beyond it must
    // be refused by both rules, without a reference and on the large display.
    for (unsigned long type : {0UL, 81UL, 200UL}) {
        EXPECT_FALSE(actionItemAPIBasedAvailable(type, 7, 7, nullptr, false)) << type;
        EXPECT_FALSE(actionItemAvailableOnActionBarForState(type, 0, false, false, false, false, true)) << type;
    }
}

// The environment builds up from step to step and is not reset, so the order of the statements
// matters. Where an answer flips between two like calls, the setting changed between them is the
// cause.
TEST_F(ActionBarRulesTest, TheDeviceGatesWhatTheApiRuleOffers) {
    auto reference = folder();
    // Edit on the phone's media library needs a device other than the first-generation drive.
    env->model = "Durnix Pelloran";
    EXPECT_FALSE(actionItemAPIBasedAvailable(15, 10, 10, nullptr, false));
    // The service is still up here, so only the model name can account for the change from false
    // to true. The next step then takes the service away with the model unchanged.
    env->model = "Marrowind";
    EXPECT_TRUE(actionItemAPIBasedAvailable(15, 10, 10, nullptr, false));
    env->service = 0;
    EXPECT_FALSE(actionItemAPIBasedAvailable(15, 10, 10, nullptr, false));
    // Put back because the battery check below also needs the service; left at 0, its expected
    // true would fail.
    env->service = 1;
    // Battery: supported, service up and no NAS.
    EXPECT_FALSE(actionItemAPIBasedAvailable(24, 1, 1, nullptr, false));
    env->gates.insert("battery");
    EXPECT_TRUE(actionItemAPIBasedAvailable(24, 1, 1, nullptr, false));
    // Stays set for the rest of the test, so the Now Playing, play and share checks below all run
    // with a NAS.
    env->nas = true;
    EXPECT_FALSE(actionItemAPIBasedAvailable(24, 1, 1, nullptr, false));
    // Now Playing follows the cast receiver while casting, the phone's player otherwise.
    EXPECT_FALSE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false));
    env->playback = true;
    EXPECT_TRUE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false));
    env->cast->connected = env->cast->queue = true;
    // The phone's playback flag is still true here. The refusal therefore shows that a connected
    // receiver takes over the answer completely, and that an idle one is not outvoted by the
    // phone's player.
    env->cast->state = 5;
    EXPECT_FALSE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false)) << "idle receiver";
    env->cast->state = 3;
    EXPECT_TRUE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false));
    env->cast->queue = false;
    EXPECT_FALSE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false)) << "no media info";
    // The state is still 3 and the queue still missing, so the video flag alone is enough to stand
    // in for the queue.
    env->cast->video = true;
    EXPECT_TRUE(actionItemAPIBasedAvailable(16, 1, 1, nullptr, false));
    // Play locally on a phone folder under the documents is unavailable, whatever the filter.
    auto documents = folder("/var/Local Content/Documents/Letters");
    auto photos = folder("/var/Local Content/Photos");
    EXPECT_FALSE(actionItemAPIBasedAvailable(34, 8, 10, documents, false));
    EXPECT_TRUE(actionItemAPIBasedAvailable(34, 8, 0, photos, false));
    EXPECT_FALSE(actionItemAPIBasedAvailable(33, 7, 1, nullptr, false)) << "a folder listing needs its folder";
    // Same type, content and filter as the line above; only the reference folder is added, and it
    // turns the answer round.
    EXPECT_TRUE(actionItemAPIBasedAvailable(33, 7, 1, reference, false));
    // Share: no aggregate row as reference, no group listing without one.
    EXPECT_FALSE(actionItemAPIBasedAvailable(48, 14, 14, nullptr, false));
    EXPECT_TRUE(actionItemAPIBasedAvailable(48, 1, 1, nullptr, false));
    EXPECT_TRUE(actionItemAPIBasedAvailable(48, 7, 7, reference, false));
}

// One row for the enabling rule. selected is how many of the test's two songs are chosen, counted
// from the front, so a row must not ask for more than 2.
struct EnableCase {
    const char* name;
    unsigned long type, contentType, filtering;
    std::size_t selected;
    bool scanning, fileControl, expected;
};

// Delete (41) works the opposite way round in a playlist: content type 15 wants an empty
// selection, while the other listings want at least one item. On the phone, content type 8, it
// ignores both the scanner and the file control gate, so that row expects true with scanning on
// and the gate off.
TEST_F(ActionBarRulesTest, DeleteCopyAndMoveByPlaylistAndScanner) {
    const EnableCase cases[] = {
        {"delete in a playlist, nothing selected", 41, 15, 15, 0, false, true, true},
        {"delete in a playlist, one selected", 41, 15, 15, 1, false, true, false},
        {"delete in a playlist while scanning", 41, 15, 15, 0, true, true, false},
        {"delete of videos", 41, 1, 1, 2, false, true, true},
        {"delete of videos while scanning", 41, 1, 1, 2, true, true, false},
        {"delete of videos without file control", 41, 1, 1, 2, false, false, false},
        {"delete on the phone while scanning", 41, 8, 8, 2, true, false, true},
        {"delete with nothing selected", 41, 1, 1, 0, false, true, false},
        {"copy while scanning", 45, 7, 7, 2, true, true, false},
        {"move", 46, 7, 7, 2, false, true, true},
        {"move without file control", 46, 7, 7, 2, false, false, false},
        {"out of range", 81, 7, 7, 2, false, true, false},
        {"no type", 0, 7, 7, 2, false, true, false},
    };
    std::vector<VLBaseItemPtr> songs;
    for (int i = 0; i < 2; ++i) songs.push_back(VLMusicSongItem::musicSongItem(main()));
    for (const EnableCase& c : cases) {
        // Scanning reaches the rule by two routes, the environment and an argument in the call
        // below. Both take the row's value so that they cannot contradict each other.
        env->scanning = c.scanning;
        // Replaces the whole set instead of inserting, so a gate granted for one row is gone in
        // the next.
        env->gates = c.fileControl ? std::set<std::string>{"fileControl"} : std::set<std::string>{};
        const pf::Array data = arrayOf(songs);
        const pf::Array chosen =
            arrayOf(std::vector<VLBaseItemPtr>(songs.begin(), songs.begin() + static_cast<long>(c.selected)));
        EXPECT_EQ(shouldEnableActionButton(c.type, c.contentType, c.filtering, 1, 1, data, chosen, 2, true, c.scanning,
                                           false, false, false, false, true),
                  c.expected)
            << c.name;
    }
}

// The selection is measured against the count of 10 passed in, not against the list, which holds
// eleven entries. A Dropbox folder lowers that limit by one: with it 8 is below 9 and 9 is not,
// without it 9 is below 10 and 10 is not.
TEST_F(ActionBarRulesTest, SelectAllLeavesOutTheDropboxFolder) {
    // Both lists start with one folder followed by ten videos. Only the folder's path differs, so
    // any difference in the answers comes from the Dropbox folder.
    std::vector<VLBaseItemPtr> withDropbox{folder("/static/Data/1/Dropbox")};
    std::vector<VLBaseItemPtr> without{folder()};
    for (int i = 0; i < 10; ++i) {
        withDropbox.push_back(VLVideoItem::videoItem(main()));
        without.push_back(VLVideoItem::videoItem(main()));
    }
    struct {
        const std::vector<VLBaseItemPtr>* data;
        long selected;
        bool expected;
    } cases[] = {{&withDropbox, 8, true}, {&withDropbox, 9, false}, {&without, 9, true}, {&without, 10, false}};
    for (const auto& c : cases) {
        const pf::Array data = arrayOf(*c.data);
        // Starts after the folder, so only videos are ever chosen. With the largest row, 10, the
        // range ends exactly at the end of the list; a larger number would run past it.
        const pf::Array chosen =
            arrayOf(std::vector<VLBaseItemPtr>(c.data->begin() + 1, c.data->begin() + 1 + c.selected));
        EXPECT_EQ(
            shouldEnableActionButton(30, 7, 7, 1, 1, data, chosen, 10, true, false, false, false, false, false, true),
            c.expected)
            << (c.data == &withDropbox ? "with" : "without") << " Dropbox, " << c.selected << " selected";
    }
    // Never on the phone's media library, nor while adding to a playlist.
    const pf::Array data = arrayOf(without);
    // Nothing is selected in these two calls, so the selection has not reached its limit. The
    // refusals come from content type 10 in the first and from the adding flag in the second.
    EXPECT_FALSE(
        shouldEnableActionButton(30, 10, 10, 1, 1, data, {}, 10, true, false, false, false, false, false, true));
    EXPECT_FALSE(shouldEnableActionButton(30, 7, 7, 1, 1, data, {}, 10, true, false, false, false, true, false, true));
}

TEST_F(ActionBarRulesTest, PlayWithAVideoWhileCastingSeveralItems) {
    auto video = VLVideoItem::videoItem(main());
    auto song = VLMusicSongItem::musicSongItem(main());
    auto photo = VLPhotoItem::photoItem(main());
    // The selection goes in twice, through the shared data manager and as an argument, and the two
    // must agree. Clearing the manager first keeps the items of the previous call from being
    // counted with the new ones.
    auto enabled = [&](unsigned long type, const std::vector<VLBaseItemPtr>& selection) {
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        select(selection);
        const pf::Array chosen = arrayOf(selection);
        return shouldEnableActionButton(type, 1, 1, 1, 1, chosen, chosen, 5, true, false, false, false, false, false,
                                        true);
    };
    EXPECT_TRUE(enabled(33, {video, song}));
    // Stays connected to the end of the test. The same pair was accepted just before, so casting
    // alone turns Play (33) off; it takes both a video and a second item to do so.
    env->cast->connected = true;
    EXPECT_FALSE(enabled(33, {video, song})) << "two with a video, casting";
    EXPECT_TRUE(enabled(33, {video})) << "one video, casting";
    EXPECT_TRUE(enabled(33, {song, photo})) << "no video";
    // Cast play takes songs, videos and photos; cast queueing songs and videos, with queue info.
    EXPECT_TRUE(enabled(1, {song, photo, video}));
    // One item of the wrong kind is enough to refuse the whole selection.
    EXPECT_FALSE(enabled(1, {song, folder()}));
    EXPECT_FALSE(enabled(2, {song, video}));
    // The same song and video were refused one line earlier, so the queue information is what cast
    // queueing (2) was waiting for. A photo is still refused below, although cast play (1) accepts
    // it.
    env->cast->queueInfo = true;
    EXPECT_TRUE(enabled(2, {song, video}));
    EXPECT_FALSE(enabled(2, {song, photo}));
    EXPECT_FALSE(enabled(1, {}));
}

// The inputs can be built from the list alone, from the list with its counts by kind, or from a
// size, the counts and a callback that hands over the list on demand. All three must give the same
// answer to every question, or a button's state would depend on which caller asked.
TEST_F(ActionBarRulesTest, TheSelectionsKindsGivenBeforehandAnswerAsTheWalkDoes) {
    env->gates = {"fileControl", "rename"};
    auto video = VLVideoItem::videoItem(main());
    auto other = VLVideoItem::videoItem(main());
    auto dir = folder();
    // Covers no item, a single file, a single folder, one of each, two folders and two files, so
    // the counts by kind are tried at none, some and all.
    const std::vector<std::vector<VLBaseItemPtr>> selections{{},           {video},         {dir},
                                                             {video, dir}, {dir, folder()}, {video, other}};
    for (const auto& selection : selections) {
        // The counts below are taken from the data manager, so it must hold exactly this
        // selection; leftovers from the last round would make the counts and the list disagree.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        select(selection);
        const pf::Array chosen = arrayOf(selection);
        const pf::Array listed = arrayOf({video, other, dir});
        const VLActionBarEnablingInputs walked(listed, chosen);
        const VLActionBarEnablingInputs given(listed, chosen, VLDataManager::sharedInstance()->localPlaylistsKinds());
        int fetches = 0;
        // Receives the size now and the list only if a question needs it. The callback captures
        // local variables by reference, so the object must not outlive this round of the loop.
        const VLActionBarEnablingInputs asked(listed, chosen.size(),
                                              VLDataManager::sharedInstance()->localPlaylistsKinds(), [&] {
                                                  ++fetches;
                                                  return chosen;
                                              });
        for (unsigned long type = 1; type <= 80; ++type)
            for (unsigned long content : {1UL, 7UL, 8UL, 11UL}) {
                // The walk over the real list serves as the yardstick, and the other two are
                // compared with it.
                const bool expected =
                    shouldEnableActionButton(type, content, content, 3, true, false, false, false, false, true, walked);
                EXPECT_EQ(expected, shouldEnableActionButton(type, content, content, 3, true, false, false, false,
                                                             false, true, given))
                    << "type " << type << ", content " << content << ", " << selection.size() << " selected";
                EXPECT_EQ(expected, shouldEnableActionButton(type, content, content, 3, true, false, false, false,
                                                             false, true, asked))
                    << "type " << type << ", content " << content << ", " << selection.size() << " asked for";
            }
        // One object has answered 320 questions by now, 80 types on 4 content types, so a fetched
        // list has to be kept and reused.
        EXPECT_LE(fetches, 1) << "the list is asked for once at most";
    }
    // Sized and kinded: the folder questions never ask for the list.
    int asks = 0;
    const pf::Array none;
    // The callback returns an empty list although the size says 2. The two true answers below can
    // therefore come only from the counts: one folder among two items leaves one that is not a
    // folder.
    const VLActionBarEnablingInputs sized(none, 2, VLItemKindCounts{1, 1, 0, 0}, [&] {
        ++asks;
        return pf::Array();
    });
    EXPECT_EQ(sized.selectedCount, 2u);
    EXPECT_TRUE(sized.someSelectedItemIsAFolder());
    EXPECT_TRUE(sized.someSelectedItemIsNotAFolder());
    EXPECT_EQ(asks, 0);
    // The counts cannot tell whether an item is downloaded, so this is the first question to ask
    // for the list. The second call must not ask again even though the list came back empty: an
    // empty result still counts as fetched.
    EXPECT_FALSE(sized.someSelectedItemCompletelyDownloaded());
    EXPECT_FALSE(sized.someSelectedItemCompletelyDownloaded());
    EXPECT_EQ(asks, 1);
    // Move: files only.
    const pf::Array listed = arrayOf({video, dir});
    EXPECT_TRUE(VLActionBarEnablingInputs(listed, arrayOf({video})).someSelectedItemIsNotAFolder());
    EXPECT_FALSE(VLActionBarEnablingInputs(listed, arrayOf({video})).someSelectedItemIsAFolder());
    // The first of the four counts is the folders. One folder in a selection of one answers yes
    // here and leaves nothing over for the opposite question below.
    EXPECT_TRUE(
        VLActionBarEnablingInputs(listed, arrayOf({dir}), VLItemKindCounts{1, 0, 0, 0}).someSelectedItemIsAFolder());
    EXPECT_FALSE(
        VLActionBarEnablingInputs(listed, arrayOf({dir}), VLItemKindCounts{1, 0, 0, 0}).someSelectedItemIsNotAFolder());
}

TEST_F(ActionBarRulesTest, ShareNeedsOneFileAndNoShareRunning) {
    auto video = VLVideoItem::videoItem(main());
    auto other = VLVideoItem::videoItem(main());
    // Passes the selection only as an argument and leaves the data manager alone, unlike the
    // helpers for play and rename.
    auto share = [&](const std::vector<VLBaseItemPtr>& selection, bool adding = false) {
        const pf::Array chosen = arrayOf(selection);
        return shouldEnableActionButton(48, 1, 1, 1, 1, chosen, chosen, 5, true, false, false, false, adding, false,
                                        true);
    };
    EXPECT_TRUE(share({video}));
    EXPECT_FALSE(share({video, other}));
    EXPECT_FALSE(share({folder()}));
    EXPECT_FALSE(share({video}, true));
    // Set last because it blocks every later share. The same single video was accepted at the
    // start, so only the running share can explain the refusal.
    env->sharing = true;
    EXPECT_FALSE(share({video})) << "a share is running";
}

TEST_F(ActionBarRulesTest, RenameAndEditByListing) {
    auto a = VLVideoItem::videoItem(main());
    auto b = VLVideoItem::videoItem(main());
    // Takes content type and filter separately and refreshes the data manager before each call, so
    // that it holds the same items as the argument.
    auto rename = [&](unsigned long c, unsigned long f, const std::vector<VLBaseItemPtr>& selection) {
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        select(selection);
        const pf::Array chosen = arrayOf(selection);
        return shouldEnableActionButton(40, c, f, 1, 1, chosen, chosen, 5, true, false, false, false, false, false,
                                        true);
    };
    EXPECT_FALSE(rename(1, 1, {a})) << "no rename support";
    env->gates.insert("rename");
    // The gate stays granted from here on, so the later refusals come from the selection: two
    // items are too many for a rename.
    EXPECT_TRUE(rename(1, 1, {a}));
    EXPECT_FALSE(rename(1, 1, {a, b}));
    EXPECT_TRUE(rename(8, 8, {a}));
    // Content type 42 reverses the usual demand. An empty selection enables the button because the
    // listing itself is what gets renamed, and choosing an item disables it.
    EXPECT_TRUE(rename(42, 42, {})) << "a slideshow's contents rename the slideshow";
    EXPECT_FALSE(rename(42, 42, {a})) << "not while items are selected";
    // Edit (47) lists a playlist's or slideshow's contents, with items.
    const pf::Array data = arrayOf({a});
    // The three calls change one thing at a time: the playlist with an item is accepted, then the
    // content type is changed to 1, then the list is emptied, and each change is enough to refuse.
    EXPECT_TRUE(shouldEnableActionButton(47, 15, 15, 1, 1, data, {}, 1, true, false, false, false, false, false, true));
    EXPECT_FALSE(shouldEnableActionButton(47, 1, 1, 1, 1, data, {}, 1, true, false, false, false, false, false, true));
    EXPECT_FALSE(shouldEnableActionButton(47, 15, 15, 1, 1, {}, {}, 1, true, false, false, false, false, false, true));
}

// Type 76 is the one whose result depends on the listing it is pressed in: from 1, 33, 34 or 35 it
// selects 33, from the other listings tried it selects 20. Types 0, 20 and 81 are not filters and
// hand the content type back unchanged, as with 20 on 12 giving 12.
TEST_F(ActionBarRulesTest, GenresSelectVideoOrMusicGenres) {
    const struct {
        unsigned long type, contentType, expected;
    } cases[] = {{76, 1, 33}, {76, 33, 33}, {76, 34, 33}, {76, 35, 33}, {76, 2, 20}, {76, 20, 20},
                 {76, 0, 20}, {66, 1, 7},   {80, 3, 31},  {20, 12, 12}, {0, 5, 5},   {81, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(filterContentTypeForTuple(c.type, c.contentType), c.expected) << c.type << " on " << c.contentType;
}

TEST_F(ActionBarRulesTest, FilterButtonsAndContentTypesLinkBothWays) {
    for (unsigned long type = 66; type <= 80; ++type) {
        // Two listings are needed for type 76, which selects 33 from listing 1 and 20 from listing
        // 2. Both must lead back to 76, so the reverse table maps two content types to one button.
        for (unsigned long listing : {1UL, 2UL}) {
            const unsigned long selects = filterContentTypeForTuple(type, listing);
            EXPECT_EQ(actionBarButtonTypeLinkedToContentType(selects), type) << type << " selects " << selects;
            EXPECT_TRUE(shouldSelectActionButton(type, selects, selects, 1, 1, 1)) << type;
        }
    }
    EXPECT_FALSE(shouldSelectActionButton(67, 3, 3, 1, 1, 1));
    EXPECT_FALSE(shouldSelectActionButton(30, 7, 7, 1, 1, 1));
    for (unsigned long unlinked : {0UL, 5UL, 6UL, 8UL, 13UL, 25UL, 36UL, 45UL, 99UL})
        EXPECT_EQ(actionBarButtonTypeLinkedToContentType(unlinked), 0UL) << unlinked;
    EXPECT_EQ(actionBarButtonTypeLinkedToListStyle(1), 57UL);
    EXPECT_EQ(actionBarButtonTypeLinkedToListStyle(2), 58UL);
    // Type 22 is the fallback for list styles other than 1 and 2, whereas unknown order criteria
    // and unlinked content types give 0.
    EXPECT_EQ(actionBarButtonTypeLinkedToListStyle(0), 22UL);
    EXPECT_EQ(actionBarButtonTypeLinkedToListStyle(3), 22UL);
    // Criteria 1 to 7 map onto types 59 to 65 by adding 58. The values just outside must give 0,
    // since the plain sum would name unrelated buttons, such as 66 for criterion 8.
    for (long criteria = 1; criteria <= 7; ++criteria)
        EXPECT_EQ(actionBarButtonTypeLinkedToOrderCriteria(criteria), criteria + 58);
    EXPECT_EQ(actionBarButtonTypeLinkedToOrderCriteria(0), 0);
    EXPECT_EQ(actionBarButtonTypeLinkedToOrderCriteria(8), 0);
    EXPECT_EQ(actionBarButtonTypeLinkedToOrderCriteria(-1), 0);
    for (unsigned long type = 0; type <= 81; ++type)
        EXPECT_EQ(actionBarButtonIsLinkedToFileActions(type), type >= 35 && type <= 50 && type != 49) << type;
}

TEST_F(ActionBarRulesTest, TheToggleTitleFollowsTheSharedFlag) {
    auto playlist = VLMusicPlaylistItem::playlistItem(main());
    EXPECT_EQ(titleForActionBarToggle(playlist), "Edit by others: Off");
    playlist->setIsShared(true);
    EXPECT_EQ(titleForActionBarToggle(playlist), "Edit by others: On");
    EXPECT_EQ(titleForActionBarToggle(folder()), "");
    EXPECT_EQ(titleForActionBarToggle(nullptr), "");
    // The label and the On or Off word are looked up separately and joined by a space, so a
    // translation needs an entry for each. The same playlist now gives a French title, so the text
    // is worked out on each call and not stored.
    useLanguageTable("fr", {{"Edit by others:", "Modifiable par d'autres :"}, {"On", "Oui"}});
    EXPECT_EQ(titleForActionBarToggle(playlist), "Modifiable par d'autres : Oui");
}

TEST_F(ActionBarRulesTest, TheFactorySkipsWhatIsNoTypeAndKeepsTheOrder) {
    auto buttons = actionBarButtonsForTypes(pf::Array{pf::Value(24), pf::Value(14), pf::Value(81), pf::Value(3)});
    ASSERT_TRUE(buttons);
    // An assertion that stops the test, because the lines below index the first three buttons and
    // would read past the end of a shorter list.
    ASSERT_EQ(buttons->size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLBatteryButton>((*buttons)[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNotificationsButton>((*buttons)[1]));
    EXPECT_EQ((*buttons)[2]->actionBarButtonType(), 3);
    std::vector<long> tags;
    for (const auto& button : *buttons) tags.push_back(button->tag());
    // Each button carries its type as its tag. Dropping 81 closes the gap without reordering the
    // rest.
    EXPECT_EQ(tags, (std::vector<long>{24, 14, 3}));

    // The text "7" is not converted to a number, and 0 still yields a button although the
    // availability rules refuse it. The factory's range is therefore 0 to 80, wider by one than
    // the range those rules accept.
    auto mixed = actionBarButtonsForTypes(
        pf::Array{pf::Value("7"), pf::Value(-1), pf::Value(80), pf::Value::null(), pf::Value(0), pf::Value(12)});
    ASSERT_TRUE(mixed);
    tags.clear();
    for (const auto& button : *mixed) tags.push_back(button->tag());
    EXPECT_EQ(tags, (std::vector<long>{80, 0, 12})) << "strings, nulls and negatives are skipped; 0 is kept";
    // No list at all gives no result, while an empty list gives an empty one, so callers can tell
    // the two apart and must check before dereferencing.
    EXPECT_FALSE(actionBarButtonsForTypes(std::nullopt));
    EXPECT_TRUE(actionBarButtonsForTypes(pf::Array{})->empty());
}

}  // namespace
