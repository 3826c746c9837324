#include "platform/system/ExtensionContext.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/TypeDatabase.h"

namespace pf {

ItemProvider::ItemProvider(std::vector<std::string> registeredTypeIdentifiers, Loader loader)
    : types_(std::move(registeredTypeIdentifiers)), loader_(std::move(loader)) {}

std::shared_ptr<ItemProvider> ItemProvider::scripted(std::vector<std::string> registeredTypeIdentifiers,
                                                     ProvidedItem item, ErrorPtr error, TimeInterval delay) {
    return std::make_shared<ItemProvider>(
        std::move(registeredTypeIdentifiers),
        [item = std::move(item), error = std::move(error), delay](const std::string&, LoadCompletion completion) {
            auto answer = [item, error, completion = std::move(completion)] { completion(item, error); };
            if (delay > 0) {
                DispatchQueue::global().after(delay, std::move(answer));
            } else {
                DispatchQueue::global().async(std::move(answer));
            }
        });
}

bool ItemProvider::hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const {
    const TypeDatabase& types = TypeDatabase::shared();
    for (const std::string& type : types_)
        if (type == typeIdentifier || types.conformsTo(type, typeIdentifier)) return true;
    return false;
}

void ItemProvider::loadItemForTypeIdentifier(const std::string& typeIdentifier, LoadCompletion completion) {
    if (!loader_) {
        DispatchQueue::global().async([completion = std::move(completion)] { completion(ProvidedItem{}, nullptr); });
        return;
    }
    loader_(typeIdentifier, std::move(completion));
}

ExtensionContext::ExtensionContext(std::vector<ExtensionItemPtr> inputItems, EndHandler onEnd)
    : inputItems_(std::move(inputItems)), onEnd_(std::move(onEnd)) {}

bool ExtensionContext::end(ExtensionRequestEnd requestEnd) {
    {
        std::lock_guard lock(mutex_);
        ++endRequests_;
        if (end_) return false;
        end_ = requestEnd;
    }
    if (onEnd_) onEnd_(requestEnd);
    return true;
}

void ExtensionContext::completeRequestReturningItems(std::vector<ExtensionItemPtr> items,
                                                     std::function<void(bool expired)> completion) {
    ExtensionRequestEnd requestEnd;
    requestEnd.completed = true;
    requestEnd.items = std::move(items);
    if (end(std::move(requestEnd)) && completion) completion(false);
}

void ExtensionContext::cancelRequestWithError(ErrorPtr error) {
    ExtensionRequestEnd requestEnd;
    requestEnd.error = std::move(error);
    end(std::move(requestEnd));
}

int ExtensionContext::endRequests() const {
    std::lock_guard lock(mutex_);
    return endRequests_;
}

std::optional<ExtensionRequestEnd> ExtensionContext::requestEnd() const {
    std::lock_guard lock(mutex_);
    return end_;
}

}  // namespace pf
