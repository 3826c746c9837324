#pragma once

// Placeholder images for items without a thumbnail of their own: by content
// type, by file kind, by the cloud service or partition of a folder, and for
// music and video genres by the genre family their name suggests. `list`
// true asks for the small image of a list row, false for the larger image
// of a grid tile, album header or now-playing screen. Images come from the
// cache manager's named-image cache; each may be none when the image set
// lacks the name.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/VLCellConstants.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

class VLBaseItem;

/// The family codes' "other": what a genre matching no keyword gets.
inline constexpr unsigned long kVLMusicGenreOther = 12;
inline constexpr unsigned long kVLMovieGenreOther = 16;

pf::ImagePtr defaultThumbnailImageForItem(VLBaseItem& item, bool list);
pf::ImagePtr defaultThumbnailImageForItemWithDictionaryRepresentation(const pf::Dictionary& dictionary, bool list);
pf::ImagePtr defaultThumbnailImageForContentType(unsigned long contentType, bool list);
pf::ImagePtr defaultThumbnailImageForFolderWithDictionaryRepresentation(const pf::Dictionary& dictionary, bool list);
pf::ImagePtr defaultThumbnailImageForMusicGenre(const std::optional<std::string>& genre, bool list);
pf::ImagePtr defaultThumbnailImageForVideoGenre(const std::optional<std::string>& genre, bool list);

/// The music genre family of a name: whole-name matches first (`exactMatch`),
/// then the keyword found nearest the start; 0 for no text.
unsigned long mostLikelyMusicGenreType(std::optional<std::string_view> genre, bool exactMatch);
/// The same for video genres (matched only as parts of names by the callers).
unsigned long mostLikelyMovieGenreType(std::optional<std::string_view> genre, bool exactMatch);

// File kinds: the extension does not change the image.
pf::ImagePtr videoSquareImageForExtension(std::string_view extension);
pf::ImagePtr musicSquareImageForExtension(std::string_view extension);
pf::ImagePtr photoSquareImageForExtension(std::string_view extension);
pf::ImagePtr documentSquareImageForExtension(std::string_view extension);
pf::ImagePtr videoImageForExtension(std::string_view extension);
pf::ImagePtr musicImageForExtension(std::string_view extension);
pf::ImagePtr photoImageForExtension(std::string_view extension);
pf::ImagePtr documentImageForExtension(std::string_view extension);
