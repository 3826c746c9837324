#pragma once

// The action bar's availability rules, without state: which button types a
// bar state shows on a display, which the connected device's API allows,
// which menu holds which type, when a shown button is enabled or drawn
// selected; the link tables between filter, sort and layout buttons and
// content types, list styles and order criteria; and the factory of the
// bar's buttons. Out-of-range input is answered, never rejected: types
// outside 1 to 80 are never shown, never menu entries and never enabled.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "platform/foundation/Value.h"

class VLActionBarButton;
class VLBaseItem;

/// Action-bar states.
inline constexpr long kVLActionBarStateDefault = 0;
inline constexpr long kVLActionBarStateSelection = 1;
inline constexpr long kVLActionBarStateConfirmation = 2;

// ---- What the bar shows
/// Every type from 1 to 80, ascending, that passes the state, display and API rules.
pf::Array actionItems(unsigned long contentType, unsigned long filteringContentType, long state,
                      const std::shared_ptr<VLBaseItem>& referenceItem, bool smallDisplay,
                      bool inAddingItemsToExistingPlaylist, bool inSlideshowMusicSelection, bool isDuringSearch,
                      bool firstInNavigation);
bool actionItemAvailableOnActionBarForState(unsigned long type, long state, bool smallDisplay,
                                            bool inAddingItemsToExistingPlaylist, bool inSlideshowMusicSelection,
                                            bool isDuringSearch, bool firstInNavigation);
bool actionItemAvailableOnActionBarForDisplay(unsigned long type, bool smallDisplay);
bool actionItemAPIBasedAvailable(unsigned long type, unsigned long contentType, unsigned long filteringContentType,
                                 const std::shared_ptr<VLBaseItem>& referenceItem, bool isDuringSearch);

// ---- Menus
/// The type is an entry of the menu; `unused` is not read.
bool menuItemAssociatedToMenuType(long menuType, unsigned long type, unsigned long contentType, unsigned long unused,
                                  bool smallDisplay, bool inAddingItemsToExistingPlaylist,
                                  bool inSlideshowMusicSelection, bool isDuringSearch,
                                  const std::shared_ptr<VLBaseItem>& referenceItem);

// ---- Enabling
/// What the enabling rule reads of the listing, the selection and the shared
/// services, read once: a layout pass reads it once for all its buttons.
/// What only some buttons need is read when first asked, and only as far as
/// the answer needs: the folders among the selection (known beforehand when
/// the caller passes the selection's kinds, as the data manager keeps them
/// for its selection list), the Dropbox folder among the listing, a
/// downloaded copy among the selection. The arrays must outlive it and stay
/// unchanged meanwhile.
class VLActionBarEnablingInputs {
public:
    VLActionBarEnablingInputs(const pf::Array& dataItems, const pf::Array& selectedDataItems,
                              std::optional<VLItemKindCounts> selectedKinds = std::nullopt);
    /// The selection known by its size and kinds; the list itself is asked
    /// for only when a rule has to look at its items.
    VLActionBarEnablingInputs(const pf::Array& dataItems, std::size_t selectedCount, VLItemKindCounts selectedKinds,
                              std::function<pf::Array()> selectedDataItems);

    bool hasDataItems = false;      // I
    std::size_t selectedCount = 0;  // n
    bool scanning = false;          // X
    bool fileControl = false;       // FC
    bool rename = false;            // RN
    bool casting = false;
    bool queueInfoCapabilities = false;
    bool econoModeSupported = false;
    bool inPartitionScreen = false;
    bool sharingInProgress = false;
    // The data manager's selection list, from its kept counts.
    std::size_t selectionListCount = 0;
    bool selectionListOnlySongsVideosPhotos = false;
    bool selectionListOnlySongsVideos = false;
    bool selectionListHoldsVideo = false;

    bool someSelectedItemIsAFolder() const;
    bool someSelectedItemIsNotAFolder() const;
    bool dataItemsHoldDropboxFolder() const;
    bool someSelectedItemCompletelyDownloaded() const;

private:
    void readEnvironment();
    const pf::Array& selected() const;

    const pf::Array* dataItems_;
    const pf::Array* selectedDataItems_ = nullptr;
    std::function<pf::Array()> fetchSelected_;
    mutable std::optional<pf::Array> fetched_;
    std::optional<VLItemKindCounts> selectedKinds_;
    mutable std::optional<bool> folder_;
    mutable std::optional<bool> nonFolder_;
    mutable std::optional<bool> dropbox_;
    mutable std::optional<bool> downloaded_;
};

/// The enabling rule; order mode, order criteria and the search flag are not read.
bool shouldEnableActionButton(unsigned long type, unsigned long contentType, unsigned long filteringContentType,
                              long orderMode, long orderCriteria, const pf::Array& dataItems,
                              const pf::Array& selectedDataItems, long validSelectedItemsCount, bool deviceConnectionOK,
                              bool scanningNotComplete, bool isDuringSearch, bool proceedEnabled,
                              bool inAddingItemsToExistingPlaylist, bool inSlideshowMusicSelection,
                              bool firstInNavigation);
/// The same over inputs read beforehand.
bool shouldEnableActionButton(unsigned long type, unsigned long contentType, unsigned long filteringContentType,
                              long validSelectedItemsCount, bool deviceConnectionOK, bool scanningNotComplete,
                              bool proceedEnabled, bool inAddingItemsToExistingPlaylist, bool inSlideshowMusicSelection,
                              bool firstInNavigation, const VLActionBarEnablingInputs& inputs);

/// The button is drawn selected; list style, order criteria and order mode are not read.
bool shouldSelectActionButton(unsigned long type, unsigned long contentType, unsigned long filteringContentType,
                              long listStyle, long orderCriteria, long orderMode);
/// Types 35 to 50 except 49.
bool actionBarButtonIsLinkedToFileActions(unsigned long type);
/// The edit-by-others toggle's title for a shared-capable reference item; empty otherwise.
std::string titleForActionBarToggle(const std::shared_ptr<VLBaseItem>& referenceItem);

// ---- Link tables
/// The content type a filter button selects; any other type gives the content type unchanged.
unsigned long filterContentTypeForTuple(unsigned long type, unsigned long contentType);
/// The filter button (66 to 80) standing for a content type; 0 for none.
unsigned long actionBarButtonTypeLinkedToContentType(unsigned long contentType);
/// 57 for list style 1, 58 for 2, 22 for any other.
unsigned long actionBarButtonTypeLinkedToListStyle(long listStyle);
/// Sort button 59 to 65 for order criteria 1 to 7; 0 for any other.
long actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria);

// ---- Factory
/// A new button of the type, tagged with it: the battery button for 24, the
/// notifications button for 14, an action-bar button of the type otherwise.
std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type);
/// Buttons for the numbers of the array, in order; elements that are not
/// numbers or whose value is above 80 (as unsigned) are skipped. None for none.
std::optional<std::vector<std::shared_ptr<VLActionBarButton>>> actionBarButtonsForTypes(
    const std::optional<pf::Array>& types);
