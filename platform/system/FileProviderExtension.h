#pragma once

// The file-provider extension point: the base of an extension that serves
// the files another app opens from a shared storage folder. The host's calls
// reach it through its principal (ExtensionMain.h):
//
//   "startProvidingItem" {url}   completes when the file is in place, or with the error
//   "itemChanged" {url}          returns when the change is handled
//   "stopProvidingItem" {url}    returns when the item is given up
//   "providePlaceholder" {url}   completes when the placeholder is written
//   "persistentIdentifier" {url} gives {"identifier"} (none outside the storage)
//   "completionDefects" {}       gives {"lost", "repeated"}: completions dropped or called twice
//
// "url" is a file URL or path. Each call runs on a worker thread of its own,
// or on the main thread when the arguments hold "main" = true, as the phone
// makes some of its calls there. A completion is expected exactly once: one
// dropped unsent answers its call with a lost-completion error, and both
// kinds of defect are logged and counted.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/system/ExtensionMain.h"

namespace pf {

/// Placeholder metadata keys: kURLFileSizeKey and kURLNameKey (URL.h) and the path.
inline constexpr const char* kURLPathKey = "NSURLPathKey";

class FileProviderExtension : public Object,
                              public ExtensionPrincipal,
                              public std::enable_shared_from_this<FileProviderExtension> {
public:
    using Completion = std::function<void(const ErrorPtr& error)>;

    /// The folder inside the app-group container where placeholders stand.
    static constexpr char kStorageFolderName[] = "File Provider Storage";

    FileProviderExtension();
    ~FileProviderExtension() override;

    /// "<app-group container>/File Provider Storage" of the main bundle's
    /// "VLApplicationGroupContainerIdentifier"; none without an app group.
    virtual URLPtr documentStorageURL() const;
    /// The main bundle's identifier.
    virtual std::string providerIdentifier() const;
    /// The item's path below the storage folder; none outside it.
    virtual std::optional<std::string> persistentIdentifierForItemAtURL(const URL& url) const;
    /// The storage folder joined with the identifier; none for one that leaves it.
    virtual URLPtr URLForItemWithPersistentIdentifier(const std::string& identifier) const;

    /// Beside the item: ".<name>.placeholder" in the item's folder.
    static URLPtr placeholderURLForURL(const URL& url);
    /// Writes the metadata (a small binary property list) atomically at the placeholder URL.
    static bool writePlaceholderAtURL(const URL& placeholderURL, const Dictionary& metadata, ErrorPtr* error);

    virtual void providePlaceholderAtURL(const URLPtr& url, Completion completion);
    virtual void startProvidingItemAtURL(const URLPtr& url, Completion completion);
    virtual void itemChangedAtURL(const URLPtr& url);
    virtual void stopProvidingItemAtURL(const URLPtr& url);

    void handleCall(const std::string& call, const Dictionary& arguments, Reply reply) override;

    long lostCompletions() const { return lost_->load(); }
    long repeatedCompletions() const { return repeated_->load(); }

    std::string className() const override { return "FileProviderExtension"; }

private:
    Completion guardedCompletion(const std::string& call, Reply reply);

    std::shared_ptr<std::atomic<long>> lost_ = std::make_shared<std::atomic<long>>(0);
    std::shared_ptr<std::atomic<long>> repeated_ = std::make_shared<std::atomic<long>>(0);
};

}  // namespace pf
