/*
 * Shows name-asking alerts through one builder, which makes the field, the two buttons and their
 * handlers and then presents the result. File and folder alerts answer straight to the presenting
 * screen; playlist and slideshow alerts answer to the performer together with their tag. Each edit
 * goes to the screen, which is expected to call the confirm-action update at the end, and that
 * update picks its rule by the field's tag. The tag and the button order therefore tie the builder
 * and the update together.
 */
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"

#include <utility>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

std::string L(const std::string& key) {
    return localizedAlertText(key);
}

/// The name shown for an item: a folder's name, otherwise its title.
std::string currentName(const VLBaseItemPtr& item) {
    if (!item) return {};
    // The folder test comes first, so a folder shows its folder name even if it also has a title.
    // A missing name becomes an empty string.
    if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(item)) return folder->folderName().value_or("");
    return item->title().value_or("");
}

bool isFolder(const VLBaseItemPtr& item) {
    return std::dynamic_pointer_cast<VLFolderItem>(item) != nullptr;
}

/// Builds the alert with its field and two actions, the confirming one disabled, and presents it.
void presentTextFieldAlert(const std::shared_ptr<pf::ViewController>& screen, long tag, const std::string& title,
                           const std::string& message, const std::string& startingText, const std::string& confirmTitle,
                           std::function<void(const std::string& text)> onConfirm, std::function<void()> onCancel) {
    auto alert = pf::AlertController::alertControllerWithTitle(title, message, pf::AlertControllerStyle::Alert);
    std::weak_ptr<pf::ViewController> weakScreen = screen;
    // The handler captures this function's locals by reference, so it has to run before the
    // function returns. The confirming action below relies on that too, as it reads the field back
    // from the alert.
    alert->addTextFieldWithConfigurationHandler([&](const std::shared_ptr<pf::TextField>& field) {
        field->setText(startingText);
        // A screen that is no text field delegate leaves the field without one.
        field->setDelegate(std::dynamic_pointer_cast<pf::TextFieldDelegate>(screen));
        field->setTag(tag);
        std::weak_ptr<pf::TextField> weakField = field;
        // The field owns this closure, so a strong pointer to the field would be a cycle that
        // never frees it. The screen is weak for a similar reason, as it holds the presented
        // alert.
        field->addTarget(
            [weakScreen, weakField] {
                auto s = std::dynamic_pointer_cast<VLTextFieldAlertScreen>(weakScreen.lock());
                if (auto f = weakField.lock(); s && f) s->alertTextFieldDidChange(f);
            },
            pf::kControlEventEditingChanged);
    });
    // "Cancel" has to be added before the confirming action: the update function takes the last
    // action as the one to enable.
    alert->addAction(
        pf::AlertAction::actionWithTitle(L(kVLCancel), pf::AlertActionStyle::Cancel,
                                         [onCancel = std::move(onCancel)](const std::shared_ptr<pf::AlertAction>&) {
                                             if (onCancel) onCancel();
                                         }));
    // The alert is gone by the time the handler runs; its field is not.
    auto confirm =
        pf::AlertAction::actionWithTitle(confirmTitle, pf::AlertActionStyle::Default,
                                         [field = alert->textFields().front(),
                                          onConfirm = std::move(onConfirm)](const std::shared_ptr<pf::AlertAction>&) {
                                             if (onConfirm) onConfirm(field->text());
                                         });
    // Stays disabled until an edit makes the screen re-evaluate it. Filling in the starting text
    // is not an edit by the user, so an untouched name cannot be confirmed.
    confirm->setEnabled(false);
    alert->addAction(confirm);
    screen->presentViewController(alert, true, nullptr);
}

void presentPlaylistAlert(const std::shared_ptr<VLTextFieldAlertPerformer>& presenter, long tag, const char* title,
                          const char* message, const std::string& startingText, const char* confirmTitle) {
    // With no performer, or a performer without a screen, the request ends here silently, and
    // neither handler is ever called.
    if (!presenter) return;
    auto screen = presenter->operatorPerformerDelegate();
    if (!screen) return;
    // The handlers keep the performer alive until the alert goes.
    presentTextFieldAlert(
        screen, tag, L(title), L(message), startingText, L(confirmTitle),
        [presenter, tag](const std::string& text) { presenter->alertControllerClickedOKForTag(tag, text); },
        [presenter, tag] { presenter->alertControllerClickedCancelForTag(tag); });
}

}  // namespace

void fileOrFolderRenameAlertForItem(const VLBaseItemPtr& item, const std::shared_ptr<pf::ViewController>& presenter) {
    if (!presenter) return;
    const std::string name = currentName(item);
    // The extension is left out of the field: for a file "report.pdf" the message shows
    // "report.pdf" and the field starts with "report". A folder "v1.2" keeps its full name, since
    // cutting at the dot would leave "v1".
    const std::string startingText = isFolder(item) ? name : pf::stringByDeletingPathExtension(name);
    // Weak: the screen holds the alert it presents.
    std::weak_ptr<VLTextFieldAlertScreen> screen = std::dynamic_pointer_cast<VLTextFieldAlertScreen>(presenter);
    // The name is passed as an argument and not as the format, so a percent sign in it is shown as
    // it is. The confirm handler refreshes the screen if the rename reports success; the cancel
    // handler refreshes it in any case.
    presentTextFieldAlert(
        presenter, kVLTextFieldAlertTagRenameFileOrFolder, L(kVLRename),
        localizedStringWithFormat("%@", {pf::Value(name)}), startingText, L(kVLConfirm),
        [screen](const std::string& text) {
            if (auto s = screen.lock(); s && s->renameFolderOrFile(text)) s->refreshView();
        },
        [screen] {
            if (auto s = screen.lock()) s->refreshView();
        });
}

void createFolderAlertWithPresenter(const std::shared_ptr<pf::ViewController>& presenter) {
    if (!presenter) return;
    // Weak: the screen holds the alert it presents.
    std::weak_ptr<VLTextFieldAlertScreen> screen = std::dynamic_pointer_cast<VLTextFieldAlertScreen>(presenter);
    presentTextFieldAlert(
        presenter, kVLTextFieldAlertTagCreateFolder, L(kVLCreateFolder), L(kVLCreateFolderAlertViewMessage), "",
        L(kVLConfirm),
        [screen](const std::string& text) {
            // Joined with "/" between every two components, an empty first one (a path from the root) included.
            std::string path;
            // Read when the button is tapped, so the new folder goes where the user is then.
            // Components "", "a", "b" give "/a/b"; with no components, or no facts to ask, the
            // path stays empty.
            const auto facts = VLAlertNeighbour<VLAlertNetManagerFacts>();
            const auto components = facts ? facts->pathForCurrentFolderOnZRV() : std::vector<std::string>();
            for (std::size_t i = 0; i < components.size(); ++i) path += (i ? "/" : "") + components[i];
            if (auto s = screen.lock(); s && s->createFolderWithName(text, path)) s->refreshView();
        },
        nullptr);
}

void musicPlaylistRenameAlertForItem(const VLBaseItemPtr& item,
                                     const std::shared_ptr<VLTextFieldAlertPerformer>& presenter) {
    std::string name;
    // An item of another class leaves the name empty; the alert is still shown, with an empty
    // field.
    if (auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(item))
        name = playlist->friendlyName().value_or("");
    presentPlaylistAlert(presenter, kVLTextFieldAlertTagRenameMusicPlaylist, kVLRenamePlaylist,
                         kVLEnteraNewNameForThisPlaylist, name, kVLRename);
}

void photoSlideshowRenameAlertForItem(const VLBaseItemPtr& item,
                                      const std::shared_ptr<VLTextFieldAlertPerformer>& presenter) {
    std::string name;
    if (auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(item))
        name = slideshow->friendlyName().value_or("");
    presentPlaylistAlert(presenter, kVLTextFieldAlertTagRenamePhotoSlideshow, kVLRenameSlideshow,
                         kVLEnteraNewNameForThisPhotoPlaylist, name, kVLRename);
}

void createMusicPlaylistAlertWithPresenter(const std::shared_ptr<VLTextFieldAlertPerformer>& presenter) {
    presentPlaylistAlert(presenter, kVLTextFieldAlertTagCreateMusicPlaylist, kVLNewPlaylist,
                         kVLEnteraNameForThisPlaylist, "", kVLSave);
}

void createPhotoSlideshowAlertWithPresenter(const std::shared_ptr<VLTextFieldAlertPerformer>& presenter) {
    presentPlaylistAlert(presenter, kVLTextFieldAlertTagCreatePhotoSlideshow, kVLNewPhotoPlaylist,
                         kVLEnteraNameForThisPhotoPlaylist, "", kVLSave);
}

// The loop reads bytes as unsigned char on purpose. The bytes of "é" in UTF-8 lie above 0x7f and
// would be negative in a signed char, so the test below 0x20 would refuse every accented name.
bool isSafeFileOrFolderName(const std::string& name) {
    // A control character (a NUL above all, which cuts a path short) never
    // belongs in a file name that becomes a device or phone path.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return isValidFolderNameFormat(name) && isValidFolderNameLength(name);
}

void updateTextFieldAlertConfirmAction(const std::shared_ptr<pf::AlertController>& alert) {
    // Both lists must hold something, because front() and back() on an empty vector are undefined.
    if (!alert || alert->textFields().empty() || alert->actions().empty()) return;
    const auto& field = alert->textFields().front();
    const auto& confirm = alert->actions().back();
    const std::string text = field->text();
    const bool validName = isSafeFileOrFolderName(text);
    switch (field->tag()) {
        case kVLTextFieldAlertTagCreateFolder:
            confirm->setEnabled(validName);
            break;
        case kVLTextFieldAlertTagRenameFileOrFolder: {
            const auto selection = VLDataManager::sharedInstance()->localPlaylists();
            // With nothing selected there is no old name to compare, so the button keeps the state
            // it had.
            if (selection.empty()) return;
            const VLBaseItemPtr& first = selection.front();
            // Has to cut the extension exactly as the rename alert does for its starting text. For
            // "report.pdf" the old name is "report": typing "report" again disables the button,
            // "report2" enables it.
            const std::string oldName =
                isFolder(first) ? currentName(first) : pf::stringByDeletingPathExtension(currentName(first));
            confirm->setEnabled(selection.size() == 1 && validName && text != oldName);
            break;
        }
        default:
            // Playlist and slideshow names skip the file-name rules, as does an unknown tag: even
            // a single space enables the button.
            confirm->setEnabled(!text.empty());
    }
}
