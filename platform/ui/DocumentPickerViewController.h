#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace pf {

class DocumentPickerViewController;
class ExtensionHost;
class ExtensionScreenView;

/// The call a document provider's process answers to show its picker: the
/// mode, the types, the host's file (its path, for export and move), the
/// storage folder and the provider's identifier; its result names the
/// granted file under "url" (a path), its error (or the process's end) is
/// the user's cancel.
inline constexpr char kDocumentProviderPresentCall[] = "presentDocumentPicker";
inline constexpr char kDocumentProviderModeKey[] = "mode";
inline constexpr char kDocumentProviderTypesKey[] = "types";
inline constexpr char kDocumentProviderOriginalURLKey[] = "originalURL";
inline constexpr char kDocumentProviderStorageKey[] = "documentStorage";
inline constexpr char kDocumentProviderIdentifierKey[] = "providerIdentifier";
inline constexpr char kDocumentProviderGrantedURLKey[] = "url";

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

    /// A document provider that runs as a process of its own: a picker
    /// presented with its name hands the choice to that process.
    struct DocumentProvider {
        std::shared_ptr<ExtensionHost> host;
        std::string storagePath;
        std::string identifier;
    };
    static void registerDocumentProvider(const std::string& name, DocumentProvider provider);
    static void unregisterDocumentProvider(const std::string& name);

    /// Whether a file of that URL is one the picker may give (its type conforms to one asked for).
    bool canPickDocumentAtURL(const URLPtr& url) const;

    // The user's part, for tests.
    bool userPickDocumentAtURL(const URLPtr& url);
    bool userCancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    /// `extensionEnded`: the provider's process ended before it answered.
    void finish(URLPtr url, bool extensionEnded = false);
    /// Hands the choice to the provider's process; false when the provider runs in no process.
    bool presentInProvider();

    std::vector<std::string> types_;
    DocumentPickerMode mode_;
    URLPtr url_;
    std::weak_ptr<DocumentPickerDelegate> delegate_;
    std::string provider_;
    bool finished_ = false;
    bool handedToProvider_ = false;
    std::shared_ptr<ExtensionScreenView> extensionScreen_;
};

using DocumentPickerViewControllerPtr = std::shared_ptr<DocumentPickerViewController>;

}  // namespace pf
