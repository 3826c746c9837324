#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace pf {

class DocumentPickerViewController;

enum class DocumentPickerMode : unsigned long { Import = 0, Open = 1, ExportToService = 2, MoveToService = 3 };

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void didPickDocumentAtURL(const std::shared_ptr<DocumentPickerViewController>& picker, const URLPtr& url) {
        (void)picker;
        (void)url;
    }
    virtual void documentPickerWasCancelled(const std::shared_ptr<DocumentPickerViewController>& picker) {
        (void)picker;
    }
};

/// The system's document browser, to pick a document of the given types (or
/// a place to export a file to). The user's pick dismisses it and then tells
/// the delegate.
class DocumentPickerViewController : public ViewController {
public:
    static constexpr const char* kCancelTitle = "Cancel";

    DocumentPickerViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode);
    /// Export or move of a file.
    DocumentPickerViewController(URLPtr url, DocumentPickerMode mode);
    ~DocumentPickerViewController() override;

    const std::vector<std::string>& documentTypes() const { return types_; }
    DocumentPickerMode documentPickerMode() const { return mode_; }
    const URLPtr& URL() const { return url_; }
    std::shared_ptr<DocumentPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DocumentPickerDelegate>& d) { delegate_ = d; }
    /// The document provider it browses (the one picked in the document menu).
    const std::string& providerName() const { return provider_; }
    void setProviderName(std::string name) { provider_ = std::move(name); }

    /// Whether a file of that URL is one the picker may give (its type conforms to one asked for).
    bool canPickDocumentAtURL(const URLPtr& url) const;

    // The user's part, for tests.
    bool userPickDocumentAtURL(const URLPtr& url);
    bool userCancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void finish(URLPtr url);

    std::vector<std::string> types_;
    DocumentPickerMode mode_;
    URLPtr url_;
    std::weak_ptr<DocumentPickerDelegate> delegate_;
    std::string provider_;
    bool finished_ = false;
};

using DocumentPickerViewControllerPtr = std::shared_ptr<DocumentPickerViewController>;

}  // namespace pf
