#pragma once

// What a share extension gets from its host: the request's input items, each
// with its attachments (item providers), and the request's end. A provider
// loads its item for a type on a thread of its own choosing and hands over a
// file URL, bytes, an image or nothing, with an error or none. The host's
// four notifications tell the extension how its host fares.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

namespace pf {

inline constexpr char kExtensionHostDidBecomeActiveNotification[] = "NSExtensionHostDidBecomeActiveNotification";
inline constexpr char kExtensionHostWillResignActiveNotification[] = "NSExtensionHostWillResignActiveNotification";
inline constexpr char kExtensionHostDidEnterBackgroundNotification[] = "NSExtensionHostDidEnterBackgroundNotification";
inline constexpr char kExtensionHostWillEnterForegroundNotification[] =
    "NSExtensionHostWillEnterForegroundNotification";

/// A loaded item: at most one of the three is set; none of them is "nothing".
struct ProvidedItem {
    URLPtr url;
    std::optional<Data> data;
    ImagePtr image;
};

class ItemProvider : public Object {
public:
    using LoadCompletion = std::function<void(const ProvidedItem& item, const ErrorPtr& error)>;
    /// How a provider answers one load: it calls the completion exactly once, from any thread.
    using Loader = std::function<void(const std::string& typeIdentifier, LoadCompletion completion)>;

    ItemProvider(std::vector<std::string> registeredTypeIdentifiers, Loader loader);
    /// A provider that answers every load with the item and error, after
    /// `delay` seconds of the current clock, on a global queue's thread.
    static std::shared_ptr<ItemProvider> scripted(std::vector<std::string> registeredTypeIdentifiers, ProvidedItem item,
                                                  ErrorPtr error = nullptr, TimeInterval delay = 0);

    const std::vector<std::string>& registeredTypeIdentifiers() const { return types_; }
    /// Whether a registered type conforms to the type.
    bool hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const;
    /// The options the platform takes are none here.
    void loadItemForTypeIdentifier(const std::string& typeIdentifier, LoadCompletion completion);

    std::string className() const override { return "NSItemProvider"; }

private:
    std::vector<std::string> types_;
    Loader loader_;
};
using ItemProviderPtr = std::shared_ptr<ItemProvider>;

class ExtensionItem : public Object {
public:
    std::vector<ItemProviderPtr> attachments;
    std::optional<std::string> attributedTitle;
    std::string className() const override { return "NSExtensionItem"; }
};
using ExtensionItemPtr = std::shared_ptr<ExtensionItem>;

/// The end of a request as the host sees it.
struct ExtensionRequestEnd {
    bool completed = false;  // completed; otherwise cancelled with `error`
    std::vector<ExtensionItemPtr> items;
    ErrorPtr error;
};

class ExtensionContext : public Object {
public:
    using EndHandler = std::function<void(const ExtensionRequestEnd& end)>;

    explicit ExtensionContext(std::vector<ExtensionItemPtr> inputItems, EndHandler onEnd = nullptr);

    const std::vector<ExtensionItemPtr>& inputItems() const { return inputItems_; }
    /// Ends the request; the completion runs after the host was told. A
    /// request ends once: later ends are ignored.
    void completeRequestReturningItems(std::vector<ExtensionItemPtr> items,
                                       std::function<void(bool expired)> completion = nullptr);
    void cancelRequestWithError(ErrorPtr error);

    /// How many times the extension tried to end the request.
    int endRequests() const;
    std::optional<ExtensionRequestEnd> requestEnd() const;

    std::string className() const override { return "NSExtensionContext"; }

private:
    bool end(ExtensionRequestEnd end);

    const std::vector<ExtensionItemPtr> inputItems_;
    const EndHandler onEnd_;
    mutable std::mutex mutex_;
    int endRequests_ = 0;
    std::optional<ExtensionRequestEnd> end_;
};
using ExtensionContextPtr = std::shared_ptr<ExtensionContext>;

}  // namespace pf
