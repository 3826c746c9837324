#pragma once

// The six alerts that ask for a name (rename a file, folder, music playlist
// or photo slideshow; create a folder, playlist or slideshow): one text
// field, "Cancel" and a confirming button that starts disabled. The text
// field's tag names the alert. Nothing here checks the name: the screens do,
// on every edit, with `updateTextFieldAlertConfirmAction`.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

namespace pf {
class AlertController;
class TextField;
class ViewController;
}  // namespace pf

/// The content screen that presents the alerts, is the text field's delegate
/// and hears its edits. Each answer returns false when the screen does not answer it.
class VLTextFieldAlertScreen {
public:
    virtual ~VLTextFieldAlertScreen() = default;
    virtual bool renameFolderOrFile(const std::string& newName) {
        (void)newName;
        return false;
    }
    virtual bool createFolderWithName(const std::string& name, const std::string& path) {
        (void)name, (void)path;
        return false;
    }
    virtual void refreshView() {}
    /// Every edit of an alert's text field.
    virtual void alertTextFieldDidChange(const std::shared_ptr<pf::TextField>& textField) { (void)textField; }
};

/// The operation performer behind the playlist and slideshow alerts.
class VLTextFieldAlertPerformer {
public:
    virtual ~VLTextFieldAlertPerformer() = default;
    /// The screen (a view controller that is a VLTextFieldAlertScreen); none: no alert is shown.
    virtual std::shared_ptr<pf::ViewController> operatorPerformerDelegate() const { return nullptr; }
    virtual bool alertControllerClickedOKForTag(long tag, const std::string& text) {
        (void)tag, (void)text;
        return false;
    }
    virtual bool alertControllerClickedCancelForTag(long tag) {
        (void)tag;
        return false;
    }
};

/// The text field tags.
inline constexpr long kVLTextFieldAlertTagCreateMusicPlaylist = 1010;
inline constexpr long kVLTextFieldAlertTagRenameMusicPlaylist = 1011;
inline constexpr long kVLTextFieldAlertTagCreatePhotoSlideshow = 1013;
inline constexpr long kVLTextFieldAlertTagRenamePhotoSlideshow = 1014;
inline constexpr long kVLTextFieldAlertTagRenameFileOrFolder = 1015;
inline constexpr long kVLTextFieldAlertTagCreateFolder = 1016;

/// `presenter` is the screen (a view controller that is a VLTextFieldAlertScreen).
void fileOrFolderRenameAlertForItem(const VLBaseItemPtr& item, const std::shared_ptr<pf::ViewController>& presenter);
void createFolderAlertWithPresenter(const std::shared_ptr<pf::ViewController>& presenter);
void musicPlaylistRenameAlertForItem(const VLBaseItemPtr& item,
                                     const std::shared_ptr<VLTextFieldAlertPerformer>& presenter);
void photoSlideshowRenameAlertForItem(const VLBaseItemPtr& item,
                                      const std::shared_ptr<VLTextFieldAlertPerformer>& presenter);
void createMusicPlaylistAlertWithPresenter(const std::shared_ptr<VLTextFieldAlertPerformer>& presenter);
void createPhotoSlideshowAlertWithPresenter(const std::shared_ptr<VLTextFieldAlertPerformer>& presenter);

/// The folder-name format and length rules, and no control characters.
bool isSafeFileOrFolderName(const std::string& name);

/// The screens' rule for the confirming (last) action of their presented
/// alert, by its first text field's tag: folder names are checked, a rename
/// needs exactly one selected item and a changed name, other names any text.
void updateTextFieldAlertConfirmAction(const std::shared_ptr<pf::AlertController>& alert);
