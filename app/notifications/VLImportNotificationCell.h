#pragma once

// The row of one import in the notifications panel: the file's thumbnail
// and title, a progress bar while it runs, and a retry button once it
// failed. Loaded from the layout resource "VLImportNotificationCell". Its
// import's "progress" and "activityStatus" are observed; their changes are
// applied on the main thread.

#include <memory>
#include <string>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace pf

class VLImportNotificationCellDelegate {
public:
    virtual ~VLImportNotificationCellDelegate() = default;
    virtual void didPerformNotificationAction(long action, const pf::ObjectPtr& notification) = 0;
};

class VLImportNotificationCell : public pf::TableViewCell, public pf::KeyValueObserver {
public:
    explicit VLImportNotificationCell(std::string reuseIdentifier = "VLImportNotificationCell");
    ~VLImportNotificationCell() override;

    static std::shared_ptr<VLImportNotificationCell> loadFromNib();
    static std::string defaultReuseIdentifier() { return "VLImportNotificationCell"; }

    void setupWithNotification(const pf::ObjectPtr& notification);
    const pf::ObjectPtr& notification() const { return notification_; }
    void setNotificationCellDelegate(const std::shared_ptr<VLImportNotificationCellDelegate>& d) { delegate_ = d; }

    std::shared_ptr<pf::ProgressView> importProgressView() const { return progressView_.lock(); }
    std::shared_ptr<pf::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<pf::Button> retryButton() const { return retryButton_.lock(); }
    const std::shared_ptr<pf::ImageView>& thumbnailImage() const { return thumbnailImage_; }

    bool shouldDisplayProgress() const;
    void setupProgress();
    void handleFieldPopulation();
    /// Hides the retry button, greys the title and asks the delegate to run the import again.
    void retryImport(const pf::ObjectPtr& sender);

    void awakeFromNib() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

private:
    void observe(bool on);

    pf::ObjectPtr notification_;
    std::weak_ptr<VLImportNotificationCellDelegate> delegate_;
    std::weak_ptr<pf::ProgressView> progressView_;
    std::weak_ptr<pf::Label> titleLabel_;
    std::weak_ptr<pf::Button> retryButton_;
    std::shared_ptr<pf::ImageView> thumbnailImage_;
};
