#pragma once

// The small alert in which the user names a new device folder: it refuses
// the characters a device folder name may not hold, keeps Save disabled until
// the name is usable, tells when a name already exists, lifts itself above
// the keyboard and hands the name to its delegate. It creates nothing itself.

#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEConstants.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewController.h"

namespace pf {
class Button;
class Label;
class LayoutConstraint;
class NotificationToken;
class Notification;
class View;
}  // namespace pf

inline constexpr char kVLENewFolderAlertNibName[] = "VLENewFolderAlertController";

inline constexpr char kVLENewFolderAlertTitle[] = "New Folder";
inline constexpr char kVLENewFolderAlertMessage[] = "Enter folder name.";
inline constexpr char kVLENewFolderAlertTextPlaceholder[] = "Folder name";
inline constexpr char kVLENewFolderAlertSaveButton[] = "Save";
inline constexpr char kVLENewFolderDuplicateNameMessage[] = "Folder name already exists";

/// The characters a device folder name may not hold.
inline constexpr char kVLENewFolderRefusedCharacters[] = "/?%*:;|\"<>{}.";

class VLENewFolderAlertControllerDelegate {
public:
    virtual ~VLENewFolderAlertControllerDelegate() = default;
    virtual void controllerDidCancel() = 0;
    virtual void controllerDidSaveWithFolderName(const std::string& name) = 0;
};

class VLENewFolderAlertController : public pf::ViewController, public pf::TextFieldDelegate {
public:
    /// The first top-level object of the alert's nib (registered on first use).
    static std::shared_ptr<VLENewFolderAlertController> loadFromNib();
    /// Registers the nib "VLENewFolderAlertController" (again after a registry reset).
    static void registerNib();
    /// The nib's views and outlets, made for `controller` (a subclass's nib uses it too).
    static void buildAlertViews(const std::shared_ptr<VLENewFolderAlertController>& controller);

    VLENewFolderAlertController();
    ~VLENewFolderAlertController() override;

    std::weak_ptr<VLENewFolderAlertControllerDelegate> delegate;

    const std::optional<std::string>& duplicateFolderName() const { return duplicateFolderName_; }
    /// Stores the name and applies it at once.
    void setDuplicateFolderName(std::optional<std::string> name);
    /// The message with the red duplicate line, made on first need.
    const pf::AttributedString& duplicateMessage();

    void cancelAction();
    void saveAction();

    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    void awakeFromNib() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;

    // Outlets.
    std::shared_ptr<pf::TextField> folderNameTextField;
    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Label> messageLabel;
    std::shared_ptr<pf::Button> cancelButton;
    std::shared_ptr<pf::Button> saveButton;
    std::shared_ptr<pf::View> alertContainer;
    std::shared_ptr<pf::LayoutConstraint> centerConstraint;

    std::string className() const override { return "VLENewFolderAlertController"; }

private:
    void configureForDuplicateFolder(const std::optional<std::string>& name);
    void textDidChange();
    void keyboardWillChangeFrame(const pf::Notification& notification);

    std::optional<std::string> duplicateFolderName_;
    std::optional<pf::AttributedString> duplicateMessage_;
    std::shared_ptr<pf::NotificationToken> textObserver_;
    std::shared_ptr<pf::NotificationToken> keyboardObserver_;
};
