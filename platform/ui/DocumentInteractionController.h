#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace pf {

class BarButtonItem;
class DocumentInteractionController;
class PreviewController;
class View;
class ViewController;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    /// Where the preview is presented from; null: no preview.
    virtual std::shared_ptr<ViewController> documentInteractionControllerViewControllerForPreview(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
        return nullptr;
    }
    virtual std::shared_ptr<View> documentInteractionControllerViewForPreview(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
        return nullptr;
    }
    virtual std::optional<Rect> documentInteractionControllerRectForPreview(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
        return std::nullopt;
    }
    virtual void documentInteractionControllerWillBeginPreview(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void documentInteractionControllerDidEndPreview(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void documentInteractionControllerWillPresentOptionsMenu(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void documentInteractionControllerDidDismissOptionsMenu(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void documentInteractionControllerWillPresentOpenInMenu(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void documentInteractionControllerDidDismissOpenInMenu(
        const std::shared_ptr<DocumentInteractionController>& controller) {
        (void)controller;
    }
    virtual void willBeginSendingToApplication(const std::shared_ptr<DocumentInteractionController>& controller,
                                               const std::string& application) {
        (void)controller;
        (void)application;
    }
    virtual void didEndSendingToApplication(const std::shared_ptr<DocumentInteractionController>& controller,
                                            const std::string& application) {
        (void)controller;
        (void)application;
    }
};

/// The system's open-in and options menus and preview for one file, as an
/// in-memory model. Which applications are installed, and which types each
/// takes, is a stand-in setting; a menu is shown (and its present call
/// answers true) only when one of them takes the file. The user's part (pick
/// an application, pick the preview, dismiss) comes from tests. One menu is
/// on screen at a time: showing another dismisses the first.
class DocumentInteractionController : public Object,
                                      public std::enable_shared_from_this<DocumentInteractionController> {
public:
    /// The type that takes every file.
    static constexpr const char* kAnyDataType = "public.data";

    enum class Menu { None, OpenIn, Options };

    DocumentInteractionController() = default;
    explicit DocumentInteractionController(URLPtr url);
    ~DocumentInteractionController() override;
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(URLPtr url);
    /// One with no file yet.
    static std::shared_ptr<DocumentInteractionController> create();

    const URLPtr& URL() const { return url_; }
    void setURL(URLPtr url);
    /// The file's name: set, else the URL's last path component.
    std::string name() const;
    void setName(std::string name) { name_ = std::move(name); }
    /// The type: set, else the one of the file's extension, else public.data.
    std::string UTI() const;
    void setUTI(std::string uti) { uti_ = std::move(uti); }
    const Value& annotation() const { return annotation_; }
    void setAnnotation(Value a) { annotation_ = std::move(a); }
    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DocumentInteractionControllerDelegate>& d) { delegate_ = d; }

    /// False (and nothing shown) when no installed application takes the file or the view is not on screen.
    bool presentOpenInMenuFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    bool presentOpenInMenuFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    bool presentOptionsMenuFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    bool presentOptionsMenuFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    /// Tells the delegate the menu was dismissed.
    void dismissMenuAnimated(bool animated);
    /// Presents the preview from the delegate's controller; false when it gives none.
    bool presentPreviewAnimated(bool animated);
    void dismissPreviewAnimated(bool animated);

    Menu visibleMenu() const { return menu_; }
    /// Where the menu points, in its view's coordinates.
    Rect menuRect() const { return menuRect_; }
    std::shared_ptr<View> menuView() const { return menuView_.lock(); }
    /// The installed applications that take this file, in the order registered.
    std::vector<std::string> availableApplications() const;
    const std::shared_ptr<PreviewController>& previewController() const { return preview_; }

    // Stand-in settings (reset by UITestDriver::reset).
    /// An installed application and the types it opens (kAnyDataType: everything).
    static void registerApplication(const std::string& bundleIdentifier, std::vector<std::string> types);
    static void removeAllApplications();
    /// The controller whose menu is on screen.
    static std::shared_ptr<DocumentInteractionController> controllerShowingMenu();
    /// (file URL, application) of every file handed over, in order.
    static const std::vector<std::pair<std::string, std::string>>& sentDocuments();
    static void resetForTesting();

    // The user's part, for tests.
    /// Picks an application in the menu: will-begin sending, the menu goes (did-dismiss), did-end sending.
    bool userChooseApplication(const std::string& bundleIdentifier);
    /// Picks the preview in the options menu.
    bool userChoosePreview();
    /// Taps outside the menu.
    bool userDismissMenu();

    std::string description() const override;

private:
    std::shared_ptr<DocumentInteractionController> me();
    bool presentMenu(Menu menu, const Rect& rect, const std::shared_ptr<View>& view);

    URLPtr url_;
    std::string name_;
    std::string uti_;
    Value annotation_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    Menu menu_ = Menu::None;
    Rect menuRect_;
    std::weak_ptr<View> menuView_;
    std::shared_ptr<PreviewController> preview_;
};

using DocumentInteractionControllerPtr = std::shared_ptr<DocumentInteractionController>;

}  // namespace pf
