/*
 * Adapts a VLBaseItem to the file interface of the web service, reading the item afresh on each
 * call and giving empty text for absent values.
 */
#pragma once

// A listed file or folder as the device's rename request reads it.

#include <memory>
#include <string>

#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/webservice/VLWebServiceOperationItems.h"

class VLRenamedFileEntry final : public VLWebServiceFileItem {
public:
    // The item must not be null: currentName and devicePath dereference it unchecked.
    explicit VLRenamedFileEntry(std::shared_ptr<VLBaseItem> item) : item_(std::move(item)) {}
    bool isFolderItem() const override { return std::dynamic_pointer_cast<VLFolderItem>(item_) != nullptr; }
    std::string currentName() const override {
        // Folders go by folderName, not title.
        if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(item_)) return folder->folderName().value_or("");
        return item_->title().value_or("");
    }
    std::string devicePath() const override { return item_->itemUrl().value_or(""); }

private:
    std::shared_ptr<VLBaseItem> item_;
};
