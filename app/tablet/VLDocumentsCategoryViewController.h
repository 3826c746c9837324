/*
 * Adds document handling to the category screen by overriding its creation, appearance and tap
 * hooks. The tap hooks return true when a tap was consumed, and both end in the same private push,
 * which makes its screen through create().
 */
#pragma once

// The tablet's documents, their media categories and document albums.

#include "app/tablet/VLCategoryViewController.h"

class VLDocumentsCategoryViewController : public VLCategoryViewController {
public:
    static std::shared_ptr<VLDocumentsCategoryViewController> create() {
        return VLCategoryViewController::create<VLDocumentsCategoryViewController>();
    }
    void viewWillAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;

    VLDocumentsCategoryViewController() = default;
    void setupAfterCreation() override;

private:
    void pushDocuments(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped);
};
