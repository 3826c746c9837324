/*
 * Answers two questions about a button type: its title in the current language and its image name
 * for a control state. Most answers come from a constant table indexed by type, which holds text
 * keys and image names; a few types are worked out from the environment at the time of the call.
 * The free functions ask the installed services object first and fall back to the static
 * catalogue. The catalogue's own virtual methods go directly to the static functions, which keeps
 * the two paths from calling each other in a circle.
 */
#include "app/actionbar/VLActionBarButtonCatalogue.h"

#include <array>

#include "app/actionbar/VLActionBarConstants.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Control.h"

namespace {

// The table has one slot more than this number because slot 0 stays empty, so a type is its own
// index. `inCatalogue` uses the same limit, and both have to grow together when a type is added.
constexpr long kLastButtonType = 80;

// A null pointer means that the type has no image for that state; `catalogueImageName` turns it
// into an empty string.
struct CatalogueImages {
    const char* normal = nullptr;
    const char* selected = nullptr;
    const char* disabled = nullptr;
};

// The title is a text key, not the text itself. It defaults to an empty string rather than null
// because `localisedCatalogueText` reads its first character without a null test.
struct CatalogueEntry {
    const char* title = "";
    CatalogueImages images;
};

// Pastes the stem into three constant names, so `VL_IMAGES(Browse)` reads
// `kVLActionBarButtonTypeBrowseImageDefault` and its Selected and Disabled companions. All three
// constants must exist or the table does not compile.
#define VL_IMAGES(stem)                                                                          \
    CatalogueImages {                                                                            \
        kVLActionBarButtonType##stem##ImageDefault, kVLActionBarButtonType##stem##ImageSelected, \
            kVLActionBarButtonType##stem##ImageDisabled                                          \
    }
// For types with a single picture: the default image stands in all three states, so selecting or
// disabling such a button does not change its image.
#define VL_ONE_IMAGE(stem)                                                                      \
    CatalogueImages {                                                                           \
        kVLActionBarButtonType##stem##ImageDefault, kVLActionBarButtonType##stem##ImageDefault, \
            kVLActionBarButtonType##stem##ImageDefault                                          \
    }
#define VL_TITLE(stem) kVLActionBarButtonType##stem

// Index = button type; types 24, 26 and 51 (and 10's count) are composed at the call.
const std::array<CatalogueEntry, kLastButtonType + 1>& catalogue() {
    // Built on the first call and constant from then on; C++ guarantees that concurrent first
    // calls build it once. Since it holds keys and not translated text, a language change needs no
    // rebuilding.
    static const std::array<CatalogueEntry, kLastButtonType + 1> table = [] {
        // Slots that get no assignment below (0, 8, 26, 49, 50 and 51) keep an empty title and
        // null images.
        std::array<CatalogueEntry, kLastButtonType + 1> t{};
        // Shared by types 1 and 2, with the default picture used for the selected state too.
        const CatalogueImages streamingPlay{kVLActionBarButtonTypeStreamingPlayImageDefault,
                                            kVLActionBarButtonTypeStreamingPlayImageDefault,
                                            kVLActionBarButtonTypeStreamingPlayImageDisabled};
        // Shared by types 40 and 47, which differ in their title alone.
        const CatalogueImages rename{kVLMenuOverlaButtonRenameImageDefault, kVLMenuOverlaButtonRenameImageSelected,
                                     kVLMenuOverlaButtonRenameImageDisabled};
        t[1] = {VL_TITLE(PlayButtonTitle), streamingPlay};
        t[2] = {VL_TITLE(StreamingAddToQueueButtonTitle), streamingPlay};
        t[3] = {VL_TITLE(StreamingClearTitle), {}};
        t[4] = {VL_TITLE(StreamingEditTitle), {}};
        t[5] = {VL_TITLE(StreamingDoneTitle), {}};
        t[6] = {"",
                {kActionBarReturnButtonImageDefault, kActionBarReturnButtonImageSelected,
                 kActionBarReturnButtonImageDefault}};
        t[7] = {VL_TITLE(BrowseTitle), VL_IMAGES(Browse)};
        t[9] = {VL_TITLE(DisplayOptionsTitle), VL_IMAGES(DisplayOptions)};
        // The title in this row is not the one shown: `catalogueTitle` handles type 10 before it
        // reaches the table, because the text needs a count. The images are read from here.
        t[10] = {VL_TITLE(SelectionOptionsTitle), VL_IMAGES(SelectionOptions)};
        t[11] = {VL_TITLE(DoneTitle), VL_IMAGES(Done)};
        t[12] = {VL_TITLE(EditOptionsTitle), VL_IMAGES(EditOptions)};
        t[13] = {VL_TITLE(SettingsOptionsTitle), VL_IMAGES(SettingsOptions)};
        t[14] = {VL_TITLE(NotificationOptionsTitle), VL_IMAGES(NotificationOptions)};
        t[15] = {VL_TITLE(EditContentButtonTitle), VL_IMAGES(EditContent)};
        t[16] = {VL_TITLE(NowPlayingButtonTitle), VL_IMAGES(NowPlaying)};
        t[17] = {VL_TITLE(SearchButtonTitle), VL_IMAGES(Search)};
        t[18] = {VL_TITLE(OpenFileButtonTitle), VL_ONE_IMAGE(OpenFile)};
        t[19] = {VL_TITLE(CreateFolderTitle), VL_IMAGES(CreateFolder)};
        t[20] = {VL_TITLE(SortTitle), VL_ONE_IMAGE(SortMoreMenu)};
        t[21] = {VL_TITLE(FilterButtonTitle), VL_ONE_IMAGE(Filter)};
        t[22] = {VL_TITLE(SwitchLayoutTitle), {}};
        t[23] = {VL_TITLE(SettingsButtonTitle), VL_IMAGES(Settings)};
        // The title is empty here because `batteryTitle` supplies it.
        t[24] = {"", VL_IMAGES(BatteryStatus)};
        // The images are left out because `catalogueImageName` picks one by the cast connection
        // before it looks at the table.
        t[25] = {VL_TITLE(ChromecastButtonTitle), {}};
        t[27] = {"", VL_IMAGES(SelectOptions)};
        t[28] = {VL_TITLE(GroupsTitle), VL_IMAGES(Groups)};
        t[29] = {VL_TITLE(OrderTitle), VL_IMAGES(Order)};
        t[30] = {VL_TITLE(SelectAllTitle), VL_IMAGES(SelectAll)};
        t[31] = {VL_TITLE(SelectNoneTitle), VL_IMAGES(SelectNone)};
        t[32] = {"", VL_IMAGES(MenuOverlay)};
        t[33] = {VL_TITLE(PlayButtonTitle), VL_IMAGES(Play)};
        t[34] = {VL_TITLE(PlayLocallyButtonTitle), VL_IMAGES(Play)};
        t[35] = {VL_TITLE(DownloadButtonTitle), VL_IMAGES(Download)};
        t[36] = {VL_TITLE(UploadButtonTitle), VL_IMAGES(Upload)};
        t[37] = {VL_TITLE(SaveToCameraRollButtonTitle), VL_IMAGES(SaveToCameraRoll)};
        t[38] = {VL_TITLE(NewPLaylistButtonTitle), VL_IMAGES(NewPlaylist)};
        t[39] = {VL_TITLE(NewSlideshowButtonTitle), VL_IMAGES(NewSlideshow)};
        t[40] = {VL_TITLE(RenameButtonTitle), rename};
        t[41] = {VL_TITLE(DeleteButtonTitle), VL_IMAGES(Delete)};
        t[42] = {VL_TITLE(FavoriteButtonTitle), {}};
        t[43] = {VL_TITLE(FavoriteRemoveButtonTitle), {}};
        t[44] = {VL_TITLE(FavoriteAddViewButtonTitle), {}};
        t[45] = {VL_TITLE(CopyButtonTitle), VL_IMAGES(Copy)};
        t[46] = {VL_TITLE(MoveButtonTitle), VL_IMAGES(Move)};
        t[47] = {VL_TITLE(EditButtonTitle), rename};
        t[48] = {VL_TITLE(ShareButtonTitle), {}};
        t[52] = {VL_TITLE(CancelTitle), VL_IMAGES(Cancel)};
        t[53] = {"", VL_IMAGES(Proceed)};
        t[54] = {VL_TITLE(CancelIndividualItemsButtonTitle), {}};
        t[55] = {VL_TITLE(CancelAllItemsButtonTitle), {}};
        t[56] = {VL_TITLE(CancelOperationButtonTitle), {}};
        t[57] = {VL_TITLE(LayoutThumbnailTitle), {}};
        t[58] = {VL_TITLE(LayoutListTitle), {}};
        t[59] = {VL_TITLE(SheetActionSortByTitleTitle), {}};
        t[60] = {VL_TITLE(SheetActionSortByDateTitle), {}};
        t[61] = {VL_TITLE(SheetActionSortBySizeTitle), {}};
        t[62] = {VL_TITLE(SheetActionSortByTypeTitle), {}};
        t[63] = {VL_TITLE(SheetActionSortByTrackTitle), {}};
        // This constant and the next are written out in full because their names lack the leading
        // k that `VL_TITLE` pastes on.
        t[64] = {VLActionBarButtonTypeSheetActionSortByDateTimeTitle, {}};
        t[65] = {VLActionBarButtonTypeSheetActionSortByCustomTitle, {}};
        t[66] = {VL_TITLE(FilterAllFilesTitle), VL_IMAGES(FilterAllFiles)};
        t[67] = {VL_TITLE(FilterVideosTitle), VL_IMAGES(FilterVideos)};
        t[68] = {VL_TITLE(FilterPhotosTitle), VL_IMAGES(FilterPhotos)};
        t[69] = {VL_TITLE(FilterMusicTitle), VL_IMAGES(FilterMusic)};
        t[70] = {VL_TITLE(FilterDocumentsTitle), VL_IMAGES(FilterDocuments)};
        t[71] = {VL_TITLE(FilterDocumentAlbumsTitle), VL_IMAGES(FilterDocumentAlbums)};
        t[72] = {VL_TITLE(FilterVideoAlbumsTitle), VL_IMAGES(FilterVideosAlbums)};
        t[73] = {VL_TITLE(FilterMusicAlbumsTitle), VL_IMAGES(FilterMusicAlbums)};
        t[74] = {VL_TITLE(FilterPlaylistTitle), VL_IMAGES(FilterPlaylist)};
        t[75] = {VL_TITLE(FilterArtistsTitle), VL_IMAGES(FilterArtists)};
        t[76] = {VL_TITLE(FilterGenresTitle), VL_IMAGES(FilterGenres)};
        t[77] = {VL_TITLE(FilterYearsTitle), VL_IMAGES(FilterYears)};
        t[78] = {VL_TITLE(FilterDayTakenTitle), VL_IMAGES(FilterDayTaken)};
        t[79] = {VL_TITLE(FilterSlideShowsTitle), VL_IMAGES(FilterSlideShows)};
        t[80] = {VL_TITLE(FilterPhotoAlbumsTitle), VL_IMAGES(FilterPhotoAlbums)};
        return t;
    }();
    return table;
}

#undef VL_IMAGES
#undef VL_ONE_IMAGE
#undef VL_TITLE

// The empty key is never looked up: its translation would be the table's header.
std::string localisedCatalogueText(const char* key) {
    return key[0] ? VLLocalizedString(key) : std::string();
}

// Compares whole values and does not test bits. A combined state such as selected with disabled, 4
// + 2 = 6, matches neither test and gets the normal image, as does the highlighted state.
const char* imageForState(const CatalogueImages& images, unsigned long state) {
    if (state == pf::kControlStateSelected) return images.selected;
    if (state == pf::kControlStateDisabled) return images.disabled;
    return images.normal;
}

// The percentage appears when the battery status is supported, the service is up, no NAS device is
// connected and the reading is not negative. If one of these fails, the title for an unknown
// status is used. The sign is tested before the cast, since -1 as an unsigned number would print
// as a huge value; a reading of 0 is shown as 0.
std::string batteryTitle() {
    auto env = VLActionBarEnvironment::current();
    const long percentage = env->batteryStatusChargedPercentage();
    if (env->isBaterryStatusSupported() && env->serviceOK() == 1 && !env->isConnectedToNASDevice() && percentage >= 0)
        return pf::format(VLLocalizedString(kVLActionBarButtonTypeBatteryStatusButtonTitle),
                          static_cast<unsigned long>(percentage));
    return VLLocalizedString(kVLActionBarButtonTypeBatteryUnknownStatusButtonTitle);
}

// Device selection mode wins over AP mode, and AP mode over the concurrent images. In AP mode one
// image serves all control states, so `state` is ignored there.
std::string wifiImage(unsigned long state) {
    auto env = VLActionBarEnvironment::current();
    if (env->deviceSelectionMode()) {
        const CatalogueImages images{kVLActionBarButtonTypeWiFiConnectionDeviceSelectionImageDefault,
                                     kVLActionBarButtonTypeWiFiConnectionDeviceSelectionImageSelected,
                                     kVLActionBarButtonTypeWiFiConnectionDeviceSelectionImageDisabled};
        return imageForState(images, state);
    }
    if (env->isAPMode()) return kVLActionBarButtonTypeWiFiConnectionImageDefault;
    const CatalogueImages images{kVLActionBarButtonTypeWiFiConnectionConcurentModeImageDefault,
                                 kVLActionBarButtonTypeWiFiConnectionConcurentModeImageSelected,
                                 kVLActionBarButtonTypeWiFiConnectionConcurentModeImageDisabled};
    return imageForState(images, state);
}

// Guards the array access in both lookups: 0, 81 and negative numbers get an empty string instead
// of reading outside the table.
bool inCatalogue(long type) {
    return type >= 1 && type <= kLastButtonType;
}

}  // namespace

std::string VLActionBarCatalogue::catalogueTitle(long type) {
    if (!inCatalogue(type)) return {};
    auto env = VLActionBarEnvironment::current();
    switch (type) {
        case 10:
            return pf::format(VLLocalizedString(kVLActionBarButtonTypeSelectionOptionsTitle),
                              static_cast<unsigned long>(env->localPlaylistsCount()));
        case 24:
            return batteryTitle();
        case 26:
            return VLLocalizedString(env->serviceOK() == 1 ? kVLActionBarButtonTypeWiFiConnectionButtonTitle
                                                           : kVLActionBarButtonTypeWiFiNotConnectionButtonTitle);
        // The singular text is for exactly 1; a count of 0 takes the plural one. The count is read
        // once, so the wording and the number shown agree.
        case 51: {
            const auto n = static_cast<unsigned long>(env->localPlaylistsCount());
            return pf::format(VLLocalizedString(n == 1 ? kVLActionBarButtonTypeProceedSingleDetailsTitle
                                                       : kVLActionBarButtonTypeProceedDetailsTitle),
                              n);
        }
        default:
            return localisedCatalogueText(catalogue()[type].title);
    }
}

std::string VLActionBarCatalogue::catalogueImageName(long type, unsigned long state) {
    if (!inCatalogue(type)) return {};
    // Follows the cast connection and not the control state. With no casting service the default
    // image is returned.
    if (type == 25) {
        auto casting = VLActionBarEnvironment::current()->casting();
        return casting && casting->isConnected() ? kVLActionBarButtonTypeChromecastImageSelected
                                                 : kVLActionBarButtonTypeChromecastImageDefault;
    }
    if (type == 26) return wifiImage(state);
    const char* name = imageForState(catalogue()[type].images, state);
    // A `std::string` must not be built from a null pointer, so a missing image becomes the empty
    // name, on which the button skips its image lookup.
    return name ? name : "";
}

// The leading `::` reaches the global function; without it the name would find this method again
// and recurse without end.
long VLActionBarCatalogue::actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria) const {
    return ::actionBarButtonTypeLinkedToOrderCriteria(orderCriteria);
}

// Goes to the static function on purpose. The free `titleForActionBarButtonType` asks the
// installed services, and with this catalogue installed that would lead back here.
std::string VLActionBarCatalogue::titleForActionBarButtonType(long buttonType) const {
    return catalogueTitle(buttonType);
}

std::string VLActionBarCatalogue::imageNameForActionBarButtonType(long buttonType, unsigned long state) const {
    return catalogueImageName(buttonType, state);
}

// Replaces whatever services object was current, and from then on the free functions below reach
// the table through it.
void VLActionBarCatalogue::install() {
    VLActionBarServicesProvider::setCurrent(std::make_shared<VLActionBarCatalogue>());
}

// The fallback makes titles available before `install` has run.
std::string titleForActionBarButtonType(long type) {
    if (auto services = VLActionBarServicesProvider::current()) return services->titleForActionBarButtonType(type);
    return VLActionBarCatalogue::catalogueTitle(type);
}

// Takes the same route as the title lookup, so an installed services object can replace image
// names as well.
std::string imageNameForActionBarButtonType(long type, unsigned long state) {
    if (auto services = VLActionBarServicesProvider::current())
        return services->imageNameForActionBarButtonType(type, state);
    return VLActionBarCatalogue::catalogueImageName(type, state);
}
