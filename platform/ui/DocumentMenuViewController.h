#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace pf {

class DocumentMenuViewController;

enum class DocumentMenuOrder : unsigned long { First = 0, Last = 1 };

class DocumentMenuDelegate {
public:
    virtual ~DocumentMenuDelegate() = default;
    /// The user picked a document provider: present the picker to browse it.
    virtual void didPickDocumentPicker(const std::shared_ptr<DocumentMenuViewController>& menu,
                                       const std::shared_ptr<DocumentPickerViewController>& picker) = 0;
    virtual void documentMenuWasCancelled(const std::shared_ptr<DocumentMenuViewController>& menu) { (void)menu; }
};

/// The menu of document providers (a stand-in setting) and the app's own
/// options, before the document picker. A pick dismisses the menu and then
/// tells the delegate (or runs the option's handler).
class DocumentMenuViewController : public ViewController {
public:
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kDefaultProvider = "Documents";

    DocumentMenuViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode);
    DocumentMenuViewController(URLPtr url, DocumentPickerMode mode);
    ~DocumentMenuViewController() override;

    const std::vector<std::string>& documentTypes() const { return types_; }
    DocumentPickerMode documentPickerMode() const { return mode_; }
    const URLPtr& URL() const { return url_; }
    std::shared_ptr<DocumentMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DocumentMenuDelegate>& d) { delegate_ = d; }
    void addOptionWithTitle(std::string title, ImagePtr image, DocumentMenuOrder order, std::function<void()> handler);
    /// The menu's entries, in order: providers and options.
    std::vector<std::string> entryTitles() const;

    // Stand-in settings (reset by UITestDriver::reset).
    static void setDocumentProviders(std::vector<std::string> names);
    static const std::vector<std::string>& documentProviders();
    static void resetForTesting();

    // The user's part, for tests.
    /// A provider or an option, by its title.
    bool userPickEntry(const std::string& title);
    bool userCancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool presentationKeepsPresenterVisible(ModalPresentationStyle style) const override;

private:
    struct Option {
        std::string title;
        ImagePtr image;
        std::function<void()> handler;
    };

    std::vector<std::string> types_;
    DocumentPickerMode mode_;
    URLPtr url_;
    std::weak_ptr<DocumentMenuDelegate> delegate_;
    std::vector<Option> first_;
    std::vector<Option> last_;
    bool finished_ = false;
};

using DocumentMenuViewControllerPtr = std::shared_ptr<DocumentMenuViewController>;

}  // namespace pf
