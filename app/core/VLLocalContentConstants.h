#pragma once

// The local content store's layout on disk: folder and file names other
// subsystems share (uploads, listings, the logger's folder).

// The folders of unfinished downloads (kTemp*FolderName) are the application's constants.
#include "app/foundation/VLConstants.h"

// Under the caches directory.
inline constexpr char kVLLocalContentFolderName[] = "Local Content";
inline constexpr char kVLLocalContentMovieFolderName[] = "Videos";
inline constexpr char kVLLocalContentMusicFolderName[] = "Music";
inline constexpr char kVLLocalContentPictureFolderName[] = "Photos";
inline constexpr char kVLLocalContentDocumentFolderName[] = "Documents";
inline constexpr char kVLLocalContentOtherFolderName[] = "Other";

// Under the library directory.
inline constexpr char kVLLocalContentIndexFolderName[] = "index";
inline constexpr char kVLMovieIndexFileName[] = "videos.plist";
inline constexpr char kVLMusicIndexFileName[] = "music.plist";
inline constexpr char kVLPictureIndexFileName[] = "photos.plist";
inline constexpr char kVLDocumentIndexFileName[] = "documents.plist";
inline constexpr char kVLOtherIndexFileName[] = "other.plist";
inline constexpr char kVLLocalThumbnailsIndexFileName[] = "localThumbs-index.plist";

// Downloaded firmware images in the folder for other files.
inline constexpr char kVLFirmwareFilePrefix[] = "pelloran_firmware_xf_DVT";
inline constexpr char kVLFirmwareFileSuffix[] = ".bin";

// Files other apps hand over wait here, under the documents directory.
inline constexpr char kVLDocumentsInboxFolderName[] = "Inbox";
