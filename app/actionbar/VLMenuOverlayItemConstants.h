/*
 * Supplies the menus with a shared set of image names and layout numbers, and declares one lookup
 * that turns a button type and control state into an image name. An entry has a constant in all
 * three runs, so adding an entry means adding three names. The layout numbers feed the handlers:
 * the default size is what they centre at setup, the row count shapes the grid, and the separator
 * heights become header heights in the cast-aware menu. Nothing here holds state, and because the
 * constants are inline, several source files can include them without duplicate definitions.
 */
#pragma once

// The menus' entry images and layout constants, and the image of a menu
// entry by button type and control state. The entry images come in three
// runs (default, selected, disabled); an empty name means the entry takes
// the action-bar image of its type.

#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

// Default images.
inline constexpr char kVLMenuOverlayButtonCopyImageDefault[] = "_action_button_copy";
// From Copy to Playlist the three runs follow one pattern: a stem here, the stem with _down in the
// selected run and with _disabled in the disabled run. Move gives _action_button_move,
// _action_button_move_down and _action_button_move_disabled.
inline constexpr char kVLMenuOverlayButtonMoveImageDefault[] = "_action_button_move";
inline constexpr char kVLMenuOverlayButtonDeleteImageDefault[] = "_action_button_delete";
inline constexpr char kVLMenuOverlayButtonDownloadImageDefault[] = "_action_button_download";
inline constexpr char kVLMenuOverlayButtonUploadImageDefault[] = "_action_button_upload";
inline constexpr char kVLMenuOverlayButtonSaveToCameraRollImageDefault[] = "_action_button_camera_roll_dl";
inline constexpr char kVLMenuOverlayButtonPlaylistImageDefault[] = "_action_button_playlist";
inline constexpr char kVLMenuOverlayButtonSlideshowImageDefault[] = "";
inline constexpr char kVLMenuOverlayButtonPlayImageDefault[] = "_action_button_play";
// Edit shows the rename picture. The same name is written out again for the rename entries further
// down, so replacing the picture for both means changing both constants.
inline constexpr char kVLMenuOverlayButtonEditImageDefault[] = "_action_button_rename";
inline constexpr char kVLMenuOverlayButtonCancelImageDefault[] = "ico_content_overlay_cancel_opaque";
// From all files to documents, each filter has a picture of its own for each of the three states,
// unlike the album-style filters below, which share one.
inline constexpr char kVLMenuOverlayButtonFilterAllFilesImageDefault[] = "_action_button_filter_show_all";
inline constexpr char kVLMenuOverlayButtonFilterVideosImageDefault[] = "_action_button_filter_video";
inline constexpr char kVLMenuOverlayButtonFilterPhotosImageDefault[] = "_action_button_filter_photos";
inline constexpr char kVLMenuOverlayButtonFilterMusicImageDefault[] = "_action_button_filter_music";
inline constexpr char kVLMenuOverlayButtonFilterDocumentsImageDefault[] = "_action_button_filter_documents";
inline constexpr char kVLMenuOverlayButtonFilterDocumentAlbumsImageDefault[] = "";
inline constexpr char kVLMenuOverlayButtonFilterVideosAlbumsImageDefault[] = "";
// Eight filters, from music albums to photo albums, name the same picture. Replacing that image
// resource changes all eight at once, while giving one filter its own picture means editing only
// that filter's constants in the three runs.
inline constexpr char kVLMenuOverlayButtonFilterMusicAlbumsImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPlaylistImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterArtistsImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterGenresImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterYearsImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterDayTakenImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterSlideShowsImageDefault[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPhotoAlbumsImageDefault[] = "_action_button_filter_album";

// Selected images.
inline constexpr char kVLMenuOverlayButtonCopyImageSelected[] = "_action_button_copy_down";
// A selected name here is the default name plus _down, so _action_button_move becomes
// _action_button_move_down. The filters further down use another suffix.
inline constexpr char kVLMenuOverlayButtonMoveImageSelected[] = "_action_button_move_down";
inline constexpr char kVLMenuOverlayButtonDeleteImageSelected[] = "_action_button_delete_down";
inline constexpr char kVLMenuOverlayButtonDownloadImageSelected[] = "_action_button_download_down";
inline constexpr char kVLMenuOverlayButtonUploadImageSelected[] = "_action_button_upload_down";
inline constexpr char kVLMenuOverlayButtonSaveToCameraRollImageSelected[] = "_action_button_camera_roll_dl_down";
inline constexpr char kVLMenuOverlayButtonPlaylistImageSelected[] = "_action_button_playlist_down";
inline constexpr char kVLMenuOverlayButtonSlideshowImageSelected[] = "";
inline constexpr char kVLMenuOverlayButtonPlayImageSelected[] = "_action_button_play_down";
// Must stay equal to the selected rename name below if Edit and Rename are to look alike while
// selected.
inline constexpr char kVLMenuOverlayButtonEditImageSelected[] = "_action_button_rename_down";
inline constexpr char kVLMenuOverlayButtonCancelImageSelected[] = "co_content_overlay_cancel_opaque_down";
// The file-kind filters end in _selected where the actions end in _down:
// _action_button_filter_show_all becomes _action_button_filter_show_all_selected. Code that built
// selected names by adding a single suffix would miss one of the two groups, which is why each
// name is spelled out.
inline constexpr char kVLMenuOverlayButtonFilterAllFilesImageSelected[] = "_action_button_filter_show_all_selected";
inline constexpr char kVLMenuOverlayButtonFilterVideosImageSelected[] = "_action_button_filter_video_selected";
inline constexpr char kVLMenuOverlayButtonFilterPhotosImageSelected[] = "_action_button_filter_photos_selected";
inline constexpr char kVLMenuOverlayButtonFilterMusicImageSelected[] = "_action_button_filter_music_selected";
inline constexpr char kVLMenuOverlayButtonFilterDocumentsImageSelected[] = "_action_button_filter_documents_selected";
inline constexpr char kVLMenuOverlayButtonFilterDocumentAlbumsImageSelected[] = "";
inline constexpr char kVLMenuOverlayButtonFilterVideosAlbumsImageSelected[] = "";
// The eight album-style filters repeat their default picture here, so the image name alone does
// not tell a selected entry from an unselected one.
inline constexpr char kVLMenuOverlayButtonFilterMusicAlbumsImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPlaylistImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterArtistsImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterGenresImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterYearsImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterDayTakenImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterSlideShowsImageSelected[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPhotoAlbumsImageSelected[] = "_action_button_filter_album";

// Disabled images.
inline constexpr char kVLMenuOverlayButtonCopyImageDisabled[] = "_action_button_copy_disabled";
// Here the actions and the file-kind filters share one suffix, _disabled, added to the default
// name.
inline constexpr char kVLMenuOverlayButtonMoveImageDisabled[] = "_action_button_move_disabled";
inline constexpr char kVLMenuOverlayButtonDeleteImageDisabled[] = "_action_button_delete_disabled";
inline constexpr char kVLMenuOverlayButtonDownloadImageDisabled[] = "_action_button_download_disabled";
inline constexpr char kVLMenuOverlayButtonUploadImageDisabled[] = "_action_button_upload_disabled";
inline constexpr char kVLMenuOverlayButtonSaveToCameraRollImageDisabled[] = "_action_button_camera_roll_dl_disabled";
inline constexpr char kVLMenuOverlayButtonPlaylistImageDisabled[] = "_action_button_playlist_disabled";
inline constexpr char kVLMenuOverlayButtonSlideshowImageDisabled[] = "";
inline constexpr char kVLMenuOverlayButtonPlayImageDisabled[] = "_action_button_play_disabled";
// The third of the Edit names that match the rename entries, again equal to the rename name for
// the same state.
inline constexpr char kVLMenuOverlayButtonEditImageDisabled[] = "_action_button_rename_disabled";
inline constexpr char kVLMenuOverlayButtonCancelImageDisabled[] = "co_content_overlay_cancel_opaque";
inline constexpr char kVLMenuOverlayButtonFilterAllFilesImageDisabled[] = "_action_button_filter_show_all_disabled";
inline constexpr char kVLMenuOverlayButtonFilterVideosImageDisabled[] = "_action_button_filter_video_disabled";
inline constexpr char kVLMenuOverlayButtonFilterPhotosImageDisabled[] = "_action_button_filter_photos_disabled";
inline constexpr char kVLMenuOverlayButtonFilterMusicImageDisabled[] = "_action_button_filter_music_disabled";
inline constexpr char kVLMenuOverlayButtonFilterDocumentsImageDisabled[] = "_action_button_filter_documents_disabled";
inline constexpr char kVLMenuOverlayButtonFilterDocumentAlbumsImageDisabled[] = "";
inline constexpr char kVLMenuOverlayButtonFilterVideosAlbumsImageDisabled[] = "";
// The same picture as in the default and selected runs, so for these eight entries the state does
// not change the image name.
inline constexpr char kVLMenuOverlayButtonFilterMusicAlbumsImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPlaylistImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterArtistsImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterGenresImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterYearsImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterDayTakenImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterSlideShowsImageDisabled[] = "_action_button_filter_album";
inline constexpr char kVLMenuOverlayButtonFilterPhotoAlbumsImageDisabled[] = "_action_button_filter_album";

// The rename entries (also the action bar's rename and edit images).
inline constexpr char kVLMenuOverlaButtonRenameImageDefault[] = "_action_button_rename";
// The three rename names equal Edit's names state by state, but they are separate constants: a
// change to one set does not reach the other.
inline constexpr char kVLMenuOverlaButtonRenameImageSelected[] = "_action_button_rename_down";
inline constexpr char kVLMenuOverlaButtonRenameImageDisabled[] = "_action_button_rename_disabled";

// No background image behind the entries.
inline constexpr char kVLMenuOverlayButtonBackgroundImageDefault[] = "";
inline constexpr char kVLMenuOverlayButtonBackgroundImageSelected[] = "";

// Layout of the menus.
inline constexpr pf::Size kDefaultOverlayViewSize{200, 480};
// Columns of a grid menu until setItemsPerRow changes them. At the default width of 200 the grid
// takes off 20 for margins and splits the rest, so three columns give cells of (200 - 20) / 3 =
// 60. Table menus replace this with 1 during setup.
inline constexpr long kDefaultOverlayItemsPerRow = 3;
// Header height above the second and later sections of the cast-aware menu. The plain table menu
// uses a smaller value of its own, so changing this one leaves that menu alone.
inline constexpr double kVLDefaultSectionSeparatorHeight = 20;
// Header height above section 0 of the cast-aware menu; at zero, its first row starts at the top
// without a gap.
inline constexpr double kVLDefaultTopSectionSeparatorHeight = 0;

/// The image of a menu entry of the button type for the control state (4
/// selected, 2 disabled, any other the default); the action-bar image of
/// the type for entries without one of their own.
std::string imageNameForMenuOverlayButtonType(long type, unsigned long state);
