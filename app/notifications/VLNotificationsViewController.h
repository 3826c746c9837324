#pragma once

// The notifications panel: one screen class for six lists that differ by
// content type (the main panel, finished activities, and the running
// downloads, uploads, file operations and imports). Every observed transfer
// event refetches the list; the table then hears only of the rows that came,
// went or changed, and keeps each row's height until its content changes.
// Running transfers are fetched off the main thread; only the latest fetch
// issued is applied.

#include <cstdint>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/notifications/VLImportNotificationCell.h"
#include "app/notifications/VLNotificationCell.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/TableView.h"

namespace pf {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class Notification;
}  // namespace pf
class VLActivityIOverlayView;

inline constexpr char kVLNotificationsVCXib[] = "VLNotificationsViewController";
inline constexpr char kVLActivitiesVCXib[] = "VLActivitiesViewController";

inline constexpr char kVLNotificationsTitle[] = "Notifications";
inline constexpr char kVLNotificationCompleteActivitiesTitle[] = "Complete Activities";
inline constexpr char kVLNotificationActiveDownloadsTitle[] = "Downloads";
inline constexpr char kVLNotificationActiveUploadsTitle[] = "Uploads";
inline constexpr char kVLNotificationActiveFileOperationsTitle[] = "File Operations";
inline constexpr char kVLNotificationActiveImportsTitle[] = "Importing...";
inline constexpr char kVLNotificationsVCNoNotificationsTitle[] = "All Notifications Read!";
inline constexpr char kVLNotificationsVCNoNotificationsMessage[] =
    "Return to this page to review app notifications, file transfers, active downloads, new features, and more.";
inline constexpr char kVLNotificationsVCDismissButtonTitle[] = "Close";
inline constexpr char kVLNotificationsVCClearButtonTitle[] = "Clear";

/// The lists the panel shows.
enum VLNotificationsContentType : std::int64_t {
    kVLNotificationsContentTypeMain = 0,
    kVLNotificationsContentTypeCompleteActivities = 1,
    kVLNotificationsContentTypeDownloads = 2,
    kVLNotificationsContentTypeUploads = 3,
    kVLNotificationsContentTypeFileOperations = 4,
    kVLNotificationsContentTypeImports = 5,
};

/// The retry of an import has no identifier string of its own.
inline constexpr long kVLNotificationActionTypeRetryImport = 36;

class VLNotificationsViewController : public VLBackgroundPlaybackViewController,
                                      public pf::TableViewDataSource,
                                      public pf::TableViewDelegate,
                                      public VLNotificationCellDelegate,
                                      public VLImportNotificationCellDelegate {
public:
    static constexpr double kRetryImportRefetchDelay = 1.0;
    static constexpr float kAutoUploadProgressStep = 0.001f;
    static constexpr double kOutOfRangeRowHeight = 60;

    /// The outlets of a layout resource.
    struct Outlets {
        std::shared_ptr<pf::TableView> tableView;
        std::shared_ptr<pf::Label> statusTitleLabel;
        std::shared_ptr<pf::Label> statusMessageLabel;
        std::shared_ptr<pf::ImageView> statusImageView;
        std::shared_ptr<pf::Button> clearAllButton;
        std::shared_ptr<pf::Button> cancelAllButton;
    };

    explicit VLNotificationsViewController(std::string nibName = kVLNotificationsVCXib);
    static std::shared_ptr<VLNotificationsViewController> create(const std::string& nibName = kVLNotificationsVCXib);
    ~VLNotificationsViewController() override;

    std::int64_t contentType() const { return contentType_; }
    void setContentType(std::int64_t type) { contentType_ = type; }
    const std::vector<pf::ObjectPtr>& dataSourceArray() const { return dataSourceArray_; }
    void setDataSourceArray(std::vector<pf::ObjectPtr> rows) {
        dataSourceArray_ = std::move(rows);
        forgetShownRows();
    }
    bool needsToFetchData() const { return needsToFetchData_; }
    void setNeedsToFetchData(bool on) { needsToFetchData_ = on; }
    bool retrieveDataInProgress() const { return retrieveDataInProgress_; }
    float lastUiProgressUpdated() const { return lastUiProgressUpdated_; }

    std::shared_ptr<pf::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<pf::Label> statusTitleLabel() const { return statusTitleLabel_.lock(); }
    std::shared_ptr<pf::Label> statusMessageLabel() const { return statusMessageLabel_.lock(); }
    std::shared_ptr<pf::ImageView> statusImageView() const { return statusImageView_.lock(); }
    std::shared_ptr<pf::Button> clearAllButton() const { return clearAllButton_.lock(); }
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlay() const { return activityOverlay_; }
    const std::shared_ptr<pf::BarButtonItem>& leftBarButton() const { return leftBarButton_; }
    /// Wires a layout's outlets (the layouts do it when loaded with the panel as owner).
    virtual void connectOutlets(const Outlets& outlets);

    /// The list's localised title.
    std::string listTitle() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void handleComponentTextUpdates();
    void handleScreenPupulation();
    void retrieveData();
    void updateUIForRetreievedData(const std::vector<pf::ObjectPtr>& rows);
    virtual void handleDisplayForCurrentData();
    virtual void handleDisplayForNoData();

    void didPerformNotificationAction(long action, const pf::ObjectPtr& notification) override;
    virtual bool handleNotificationDismissal(const pf::ObjectPtr& notification);
    bool handleViewControllerPushForNotification(const pf::ObjectPtr& notification);
    bool handleModalPresentationForNotification(const pf::ObjectPtr& notification);
    bool handleNotificationRedirectionAction(long action);

    void dismiss();
    void clearAllAction(const pf::ObjectPtr& sender);

    void addInitialObservers();
    void removeInitialObservers();
    void notificationUpdatesOccurred(const pf::Notification& notification);
    /// May come on any thread.
    void notificationAutoUploadProgressOccurred(const pf::Notification& notification);

    std::shared_ptr<pf::TableViewCell> dequeueAndSetupCellWithIdentifier(const std::string& identifier,
                                                                         const pf::ObjectPtr& notification,
                                                                         const std::shared_ptr<pf::TableView>& table);

    // Table data source and delegate.
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    /// Fetches of running transfers issued so far; a result is applied only if it is the latest one's.
    std::uint64_t fetchGeneration() const { return fetchGeneration_; }

protected:
    void loadView() override;
    std::shared_ptr<VLNotificationsViewController> self();
    /// The row's place in the list, or -1.
    long indexOfRow(const pf::ObjectPtr& row) const;

private:
    /// What the table shows of a row: its content as drawn, its height once measured.
    struct ShownRow {
        pf::ObjectPtr row;
        std::string title;
        std::string message;
        std::string look;
        double height = -1;
    };
    static ShownRow shownRowFor(const pf::ObjectPtr& row);
    /// The rows as the table last heard of them are unknown: the next rows reload the table.
    void forgetShownRows();
    /// Tells the table of the rows that came, went or changed since it last heard; false when
    /// only a whole reload will do (then nothing is changed).
    bool updateChangedRows(std::vector<pf::ObjectPtr>& rows);

    /// Main list rows: the filters for upload support, large-file failures, duplicates and the offer.
    std::vector<pf::ObjectPtr> filteredMainRows(const std::vector<pf::ObjectPtr>& rows) const;
    void fetchRunningActivities(long activityType);

    std::int64_t contentType_ = kVLNotificationsContentTypeMain;
    std::vector<pf::ObjectPtr> dataSourceArray_;
    bool needsToFetchData_ = true;
    bool retrieveDataInProgress_ = false;
    float lastUiProgressUpdated_ = 0;
    std::uint64_t fetchGeneration_ = 0;
    bool observing_ = false;
    /// A refetch for the events of this run-loop turn is on its way.
    std::atomic<bool> refetchQueued_{false};
    /// Parallel to the rows while `shownValid_`.
    std::vector<ShownRow> shown_;
    bool shownValid_ = false;
    /// What the shown contents and heights were taken under.
    double shownWidth_ = -1;
    long shownLanguage_ = -1;
    std::uint64_t shownStoreValues_ = 0;

    std::weak_ptr<pf::TableView> tableView_;
    std::weak_ptr<pf::Label> statusTitleLabel_;
    std::weak_ptr<pf::Label> statusMessageLabel_;
    std::weak_ptr<pf::ImageView> statusImageView_;
    std::weak_ptr<pf::Button> clearAllButton_;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<pf::BarButtonItem> leftBarButton_;
};
