/*
 * Chooses the image name for a menu entry from its button type and control state. A switch maps
 * the type to a set of three names, and the state picks one of them; a type without a set, or a
 * name that is empty, falls through to the image lookup of the action bar.
 */
#include "app/actionbar/VLMenuOverlayItemConstants.h"

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "platform/ui/Control.h"

namespace {

struct EntryImages {
    const char* normal;
    const char* selected;
    const char* disabled;
};

// Pastes the stem into three constant names, so VL_ENTRY(Play) reads
// kVLMenuOverlayButtonPlayImageDefault and its Selected and Disabled partners. A new stem needs
// all three constants to compile.
#define VL_ENTRY(stem)                                                                       \
    EntryImages {                                                                            \
        kVLMenuOverlayButton##stem##ImageDefault, kVLMenuOverlayButton##stem##ImageSelected, \
            kVLMenuOverlayButton##stem##ImageDisabled                                        \
    }

// The entry images of a type; none for types that show their action-bar image.
std::optional<EntryImages> entryImages(long type) {
    switch (type) {
        case 33:
        case 34:
            return VL_ENTRY(Play);
        case 35:
            return VL_ENTRY(Download);
        case 36:
            return VL_ENTRY(Upload);
        case 37:
            return VL_ENTRY(SaveToCameraRoll);
        case 38:
            return VL_ENTRY(Playlist);
        case 39:
            return VL_ENTRY(Slideshow);
        case 40:
            // Written out because these constants begin with kVLMenuOverlaButton, which the
            // macro's prefix does not match.
            return EntryImages{kVLMenuOverlaButtonRenameImageDefault, kVLMenuOverlaButtonRenameImageSelected,
                               kVLMenuOverlaButtonRenameImageDisabled};
        case 41:
            return VL_ENTRY(Delete);
        case 45:
            return VL_ENTRY(Copy);
        case 46:
            return VL_ENTRY(Move);
        case 47:
            return VL_ENTRY(Edit);
        case 54:
        case 55:
        case 56:
            return VL_ENTRY(Cancel);
        case 66:
            return VL_ENTRY(FilterAllFiles);
        case 67:
            return VL_ENTRY(FilterVideos);
        case 68:
            return VL_ENTRY(FilterPhotos);
        case 69:
            return VL_ENTRY(FilterMusic);
        case 70:
            return VL_ENTRY(FilterDocuments);
        case 71:
            return VL_ENTRY(FilterDocumentAlbums);
        case 72:
            return VL_ENTRY(FilterVideosAlbums);
        case 73:
            return VL_ENTRY(FilterMusicAlbums);
        case 74:
            return VL_ENTRY(FilterPlaylist);
        case 75:
            return VL_ENTRY(FilterArtists);
        case 76:
            return VL_ENTRY(FilterGenres);
        case 77:
            return VL_ENTRY(FilterYears);
        case 78:
            return VL_ENTRY(FilterDayTaken);
        case 79:
            return VL_ENTRY(FilterSlideShows);
        case 80:
            return VL_ENTRY(FilterPhotoAlbums);
        default:
            return std::nullopt;
    }
}

#undef VL_ENTRY

}  // namespace

std::string imageNameForMenuOverlayButtonType(long type, unsigned long state) {
    if (auto images = entryImages(type)) {
        // States are compared for equality, so a value other than exactly selected or disabled, a
        // combination of the two included, takes the normal name.
        const char* name = state == pf::kControlStateSelected   ? images->selected
                           : state == pf::kControlStateDisabled ? images->disabled
                                                                : images->normal;
        // The fallback works per state: a type with a normal name but an empty selected one shows
        // its own image normally and the action bar's selected image when selected.
        if (name[0]) return name;
    }
    return imageNameForActionBarButtonType(type, state);
}
