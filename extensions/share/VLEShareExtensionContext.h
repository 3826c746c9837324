/*
 * Adapts the platform's extension context to the interface the extension screens use, converting
 * between lists of plain objects and lists of extension items. The context is used unchecked, so
 * it must not be null.
 */
#pragma once

// The host's request as the extension screens see it.

#include <memory>
#include <vector>

#include "extensions/picker/VLEBaseViewController.h"
#include "platform/system/ExtensionContext.h"

class VLEShareExtensionContext : public VLEExtensionContext {
public:
    explicit VLEShareExtensionContext(pf::ExtensionContextPtr context) : context_(std::move(context)) {}

    std::vector<pf::ObjectPtr> inputItems() const override {
        // A vector of item pointers does not convert to one of object pointers, so the elements
        // are copied over in order.
        return std::vector<pf::ObjectPtr>(context_->inputItems().begin(), context_->inputItems().end());
    }
    void completeRequestReturningItems(const std::vector<pf::ObjectPtr>& items) override {
        std::vector<pf::ExtensionItemPtr> returned;
        // Objects that are not extension items are left out: three objects with one of another
        // type return two. An empty list still completes the request.
        for (const auto& item : items)
            if (auto extensionItem = std::dynamic_pointer_cast<pf::ExtensionItem>(item))
                returned.push_back(extensionItem);
        context_->completeRequestReturningItems(std::move(returned));
    }
    const pf::ExtensionContextPtr& context() const { return context_; }

private:
    pf::ExtensionContextPtr context_;
};
