#pragma once

// How the album-contents screen turns a photo-library asset into the
// dictionary of a stored photo or video item: the asset's library URL (the
// address the upload and the players read), its folder name and dates.

#include <string>

#include "platform/foundation/Value.h"
#include "platform/media/AssetsLibrary.h"

/// The folder name of items made from the whole library.
inline constexpr char kVLMediaLibraryAllMediaName[] = "All Media";

/// "assets-library://asset/asset.JPG?id=…&ext=JPG" for a photo, ".MOV" for
/// anything else; the id is the local identifier's part before the first "/".
std::string VLMediaLibraryAssetURLString(const pf::Asset& asset);

/// The item dictionary of an asset shown in a folder of that name.
pf::Dictionary VLMediaLibraryItemDictionaryForAsset(const pf::Asset& asset, const std::string& folderName);
