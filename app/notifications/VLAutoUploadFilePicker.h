#pragma once

// The picker of the photo-library items the automatic upload skipped for
// their size: the per-device list kept in the user defaults, a thumbnail and
// a name per item, any number selectable. Uploading hands each selected
// item to the upload and takes it off the list; items the library no longer
// has leave the list when the picker shows. Made from the storyboard
// "VLAutoUploadFilePicker" (scene of the same name). Main thread only, but
// for the vanished-item check, which runs on a background queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"

namespace pf {
class CachingImageManager;
class Storyboard;
}  // namespace pf

inline constexpr char kVLAutoUploadFilePickerStoryboardName[] = "VLAutoUploadFilePicker";
inline constexpr char kVLAutoUploadFilePickerSceneIdentifier[] = "VLAutoUploadFilePicker";

/// The picker's storyboard, registered on first use.
std::shared_ptr<pf::Storyboard> VLAutoUploadFilePickerStoryboard();

class VLAutoUploadFilePicker : public VLBackgroundPlaybackViewController,
                               public pf::TableViewDataSource,
                               public pf::TableViewDelegate {
public:
    /// Content type of an item handed to the upload from here.
    static constexpr unsigned long kPickedLargeFileContentType = 63;
    static constexpr double kThumbnailSide = 66;

    /// A new picker as the storyboard makes it (access is checked at once).
    static std::shared_ptr<VLAutoUploadFilePicker> instantiateFromStoryboard();

    std::shared_ptr<pf::TableView> tableView() const { return tableView_.lock(); }
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const std::shared_ptr<pf::CachingImageManager>& imageManager() const { return imageManager_; }
    bool shouldDismissAndShowNoPermissionAlert() const { return shouldDismissAndShowNoPermissionAlert_; }
    pf::Size thumbnailSize() const { return thumbnailSize_; }

    void checkAthorisationAndInitAssetsManager();
    void initAssetsManager();
    void removeZombieAssets();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void cancelButton(const pf::ObjectPtr& sender);
    void uploadButton(const pf::ObjectPtr& sender);

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;

    /// Hands the asset at the URL to the upload; the URL leaves the list under
    /// `listKey` once the asset was handed over or the library reports it gone
    /// (a failed look-up keeps it).
    static void uploadAssetWithUrl(const std::string& url, const std::string& listKey);
    std::string className() const override { return "VLAutoUploadFilePicker"; }

private:
    std::weak_ptr<pf::TableView> tableView_;
    std::vector<std::string> dataSource_;
    std::shared_ptr<pf::CachingImageManager> imageManager_;
    bool shouldDismissAndShowNoPermissionAlert_ = false;
    pf::Size thumbnailSize_;
};
