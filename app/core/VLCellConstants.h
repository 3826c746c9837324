#pragma once

// Image names and sizes the item cells share: the list rows, the thumbnail
// tiles, the tablet's cells and the placeholder thumbnails of the item model.
// The ListView images serve the rows, the ThumbnailView images the tiles; a
// NoThumbnail image marks an unsupported item that has no thumbnail URL.

// Unsupported media.
inline constexpr char kVLListViewUnsupportedPhotoNoThumbnailImage[] = "unsupported-photo-list";
inline constexpr char kVLThumbnailViewUnsupportedPhotoNoThumbnailImage[] = "unsupported-photo-thumbnail";
inline constexpr char kVLListViewUnsupportedPhotoImage[] = "unsupported-photo-list-over";
inline constexpr char kVLThumbnailViewUnsupportedPhotoImage[] = "unsupported-photo-thumbnail-over";
inline constexpr char kVLThumbnailViewUnsupportedMusicImage[] = "unsupported-music-thumbnail";
inline constexpr char kVLThumbnailViewUnsupportedMusicNoThumbnailImage[] = "unsupported-music-nothumb-thumbnail";
inline constexpr char kVLListViewUnsupportedMusicImage[] = "unsupported-music-list";
inline constexpr char kVLListViewUnsupportedMusicNoThumbnailImage[] = "unsupported-music-nothumb-list";
inline constexpr char kVLThumbnailViewUnsupportedVideoImage[] = "unsupported-video-thumbnail";
inline constexpr char kVLThumbnailViewUnsupportedVideoNoThumbnailImage[] = "unsupported-video-nothumb-thumbnail";
inline constexpr char kVLListViewUnsupportedVideoImage[] = "unsupported-video-list";
inline constexpr char kVLListViewUnsupportedVideoNoThumbnailImage[] = "unsupported-video-nothumb-list";
inline constexpr char kVLThumbnailViewUnsupportedDocumentImage[] = "unsupported-document-thumbnail";
inline constexpr char kVLListViewUnsupportedDocumentImage[] = "unsupported-document-list";

// Defaults of the list rows.
inline constexpr char kVLListViewDefaultVideo[] = "default-video-sq";
inline constexpr char kVLListViewDefaultMusic[] = "default-music-sq";
inline constexpr char kVLListViewDefaultPhoto[] = "default-photo-sq";
inline constexpr char kVLListViewDefaultDocument[] = "default-document-list";
inline constexpr char kVLListViewDefaultFolder[] = "default-folder";
inline constexpr char kVLListViewSharedFolder[] = "shared-folder";
inline constexpr char kVLListViewDefaultFolderSquare[] = "default-folder-sq";
inline constexpr char kVLListViewSharedFolderSquare[] = "shared-folder-sq";
inline constexpr char kVLListViewDefaultMusicAlbums[] = "img_thumbnail_artwork_list_music_view_albums";
inline constexpr char kVLListViewDefaultMusicArtists[] = "img_thumbnail_artwork_list_music_view_artists";
inline constexpr char kVLListViewDefaultMusicGenres[] = "img_thumbnail_artwork_list_music_view_genres";
inline constexpr char kVLListViewDefaultMusicPlaylists[] = "img_thumbnail_artwork_list_music_view_playlists";
inline constexpr char kVLListViewDefaultPhotoAlbums[] = "img_thumbnail_artwork_list_photo_view_albums";
inline constexpr char kVLListViewDefaultPhotoDayTaken[] = "img_thumbnail_artwork_list_photo_view_dayTaken";
inline constexpr char kVLListViewDefaultPhotoPlaylists[] = "img_thumbnail_artwork_list_photo_view_playlists";
inline constexpr char kVLListViewDefaultVideoAlbums[] = "img_thumbnail_artwork_list_video_view_albums";
inline constexpr char kVLListViewDefaultVideoGenres[] = "img_thumbnail_artwork_list_video_view_genres";
inline constexpr char kVLListViewDefaultVideoYears[] = "img_thumbnail_artwork_list_video_view_years";

// Home videos.
inline constexpr char kVLThumbnailHomeVideoDefaultImage[] = "default-homevideos-thumbnail";
inline constexpr char kVLListHomeVideoDefaultImage[] = "default-homevideos-list";

/// The key of a tile's tap-flicker animation.
inline constexpr char kVLAnimationFlickrKey[] = "flickrAnimation";
/// The height (points) of a tile's progress band.
inline constexpr double kVLCellItemViewProgressHeight = 30.0;

// Cloud badges.
inline constexpr char kVLCloudBadgeDropboxImage[] = "ico_thumbnail_badge_dropbox";
inline constexpr char kVLCloudBadgeGoogleDriveImage[] = "ico_thumbnail_badge_google_drive";
