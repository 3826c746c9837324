#pragma once

// The tablet's photos: all photos, slideshows, photo albums and days taken,
// and one of each. It answers the photo viewer's batches and tile questions
// through the base, saves an edited slideshow whole, and refreshes after
// uploads.

#include "app/tablet/VLCategoryViewController.h"

class VLPhotosCategoryViewController : public VLCategoryViewController {
public:
    static std::shared_ptr<VLPhotosCategoryViewController> create() {
        return VLCategoryViewController::create<VLPhotosCategoryViewController>();
    }
    ~VLPhotosCategoryViewController() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
    VLContentFetchCompletionBlock completionBlock() override;
    void prepareScreenForDataChange() override;
    void handleDataEditingWithChanges() override { startSavingEditedList(); }
    std::shared_ptr<VLBaseItem> editedListReference() const override;
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;

    VLPhotosCategoryViewController() = default;
    void setupAfterCreation() override;

private:
    void pushPhotos(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped);
};
