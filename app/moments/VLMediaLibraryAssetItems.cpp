/*
 * Builds a library asset's URL from its local identifier, then stores it in an item dictionary
 * under photo or video keys.
 */
#include "app/moments/VLMediaLibraryAssetItems.h"

namespace {

constexpr char kMediaLibraryAssetScheme[] = "assets-library://";

bool mediaLibraryAssetIsPhoto(const pf::Asset& asset) {
    return asset.mediaType() == pf::AssetMediaType::Image;
}

}  // namespace

std::string VLMediaLibraryAssetURLString(const pf::Asset& asset) {
    const std::string identifier = asset.localIdentifier();
    // Without a "/" find gives npos, and substr keeps the whole identifier. A video "AB12/L0/001"
    // gives the id AB12, with MOV in both places.
    const std::string id = identifier.substr(0, identifier.find('/'));
    const char* ext = mediaLibraryAssetIsPhoto(asset) ? "JPG" : "MOV";
    return std::string(kMediaLibraryAssetScheme) + "asset/asset." + ext + "?id=" + id + "&ext=" + ext;
}

pf::Dictionary VLMediaLibraryItemDictionaryForAsset(const pf::Asset& asset, const std::string& folderName) {
    const bool photo = mediaLibraryAssetIsPhoto(asset);
    pf::Dictionary d;
    d.set("entity", photo ? "VLPhotoItem" : "VLVideoItem");
    d.set("size", 0LL);
    d.set("isLibraryAsset", true);
    d.set("containingFolderName", folderName);
    d.set(photo ? "name" : "title", kMediaLibraryAssetScheme);
    d.set("url", VLMediaLibraryAssetURLString(asset));
    // The modification date fills both date keys; an asset without one gets neither.
    if (const auto& modified = asset.modificationDate()) {
        d.set("fileCreationDate", *modified);
        d.set("lastModifiedDate", *modified);
    }
    if (!photo) {
        // An absent or zero duration leaves the key out.
        if (const auto& duration = asset.duration(); duration && *duration != 0) d.set("duration", *duration);
    }
    return d;
}
