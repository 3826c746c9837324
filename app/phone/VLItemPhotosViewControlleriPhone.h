#pragma once

// The phone's list of the device's photos, albums, days taken and
// slideshows, with adding photos to a slideshow and saving an edited one.

#include <vector>

#include "app/phone/VLItemBaseViewControlleriPhone.h"

class VLItemPhotosViewControlleriPhone : public VLItemBaseViewControlleriPhone {
public:
    ~VLItemPhotosViewControlleriPhone() override;
    void initWithNibName() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) override;
    VLContentFetchCompletionBlock completionBlock() override;
    void handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items) override;
    void handleDataEditingWithChanges() override;
    void prepareScreenForDataChange() override;
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;
    void onCancel(const pf::ObjectPtr& sender);

    /// The photos to add to the slideshow picked here.
    std::vector<std::shared_ptr<VLBaseItem>> photoItems;

private:
    void photosPageArrived(const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections,
                           unsigned long total, const pf::ErrorPtr& error);
};
