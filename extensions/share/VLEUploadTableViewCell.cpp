/*
 * Draws one upload row and keeps it in step with the operation assigned to it. Assigning an
 * operation resets the row and starts two observations. Their callbacks read the new value on
 * whatever thread the operation reports from, then pass it to the main thread, where the progress
 * bar, title colour and retry button change. A tap on retry leaves through the weak delegate,
 * which has to work out the row itself. Thumbnails come by a separate path and are matched to a
 * row by index path, not by cell.
 */
#include "extensions/share/VLEUploadTableViewCell.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

namespace {
// The upload screen's loadView sets the table's row height to the same 60, so change both
// together. The image starts at 8 and is 44 high, which leaves 8 below it.
constexpr double kUploadCellHeight = 60;
constexpr char kUploadCellRetryTitle[] = "Retry";
}  // namespace

VLEUploadTableViewCell::VLEUploadTableViewCell()
    : pf::TableViewCell(pf::TableViewCellStyle::Default, kVLEUploadCellIdentifier) {
    contentImageView = std::make_shared<pf::ImageView>(pf::Rect(8, 8, 44, 44));
    contentTitleLabel = std::make_shared<pf::Label>(pf::Rect(60, 8, 200, 22));
    contentProgressView = std::make_shared<VLEProgressView>(pf::Rect(60, 40, 200, 4));
    retryButton = pf::Button::buttonWithType(pf::ButtonType::System);
    retryButton->setFrame(pf::Rect(268, 14, 44, 32));
    retryButton->setTitle(VLLocalizedString(kUploadCellRetryTitle));
    retryButton->setHidden(true);
    contentProgressView->setHidden(true);
    for (const std::shared_ptr<pf::View>& view :
         {std::static_pointer_cast<pf::View>(contentImageView), std::static_pointer_cast<pf::View>(contentTitleLabel),
          std::static_pointer_cast<pf::View>(contentProgressView), std::static_pointer_cast<pf::View>(retryButton)})
        contentView()->addSubview(view);
    setFrame(pf::Rect(0, 0, 320, kUploadCellHeight));
    // shared_from_this cannot be used in a constructor, so the action holds a plain this and must
    // not fire once the cell is gone.
    retryButton->addTarget([this] { onRetryButton(); }, pf::kControlEventTouchUpInside);
}

VLEUploadTableViewCell::~VLEUploadTableViewCell() {
    stateObservation_.reset();
    progressObservation_.reset();
}

void VLEUploadTableViewCell::setUploadOperation(std::shared_ptr<VLEUploadOperation> operation) {
    // Setting the same operation again keeps the running observations and the progress already
    // drawn.
    if (operation == uploadOperation_) return;
    stateObservation_.reset();
    progressObservation_.reset();
    uploadOperation_ = std::move(operation);
    const auto item = uploadOperation_ ? uploadOperation_->fileItem() : nullptr;
    contentTitleLabel->setText(item ? item->title : std::string());
    contentTitleLabel->setTextColor(pf::Color::blackColor());
    contentProgressView->setHidden(true);
    contentProgressView->setProgress(0);
    if (!uploadOperation_) return;
    // The operation reports on the main thread after its start, on the queue's before: the views change on main.
    const std::weak_ptr<VLEUploadTableViewCell> weak =
        std::static_pointer_cast<VLEUploadTableViewCell>(shared_from_this());
    // A raw pointer, so the callbacks do not own the operation they watch. uploadOperation_ keeps
    // it alive, which is why both observations are reset before that member is replaced or
    // destroyed.
    VLEUploadOperation* observed = uploadOperation_.get();
    stateObservation_ = uploadOperation_->observe(kVLEUploadOperationStateKey, 0,
                                                  [weak, observed](pf::Observable*, const pf::Dictionary&) {
                                                      const std::int64_t state = observed->uploadState();
                                                      pf::DispatchQueue::main().async([weak, state] {
                                                          if (const auto cell = weak.lock()) cell->stateChanged(state);
                                                      });
                                                  });
    progressObservation_ = uploadOperation_->observe(
        kVLEUploadOperationProgressKey, 0, [weak, observed](pf::Observable*, const pf::Dictionary&) {
            // Progress reported once the state is Uploaded is dropped before it reaches the main
            // thread.
            if (observed->uploadState() == VLEUploadStateUploaded) return;
            const double progress = static_cast<float>(observed->progress());
            pf::DispatchQueue::main().async([weak, progress] {
                if (const auto cell = weak.lock()) cell->progressChanged(progress);
            });
        });
}

void VLEUploadTableViewCell::stateChanged(std::int64_t state) {
    if (state == VLEUploadStateFailed || state == VLEUploadStateCancelled || state == VLEUploadStateNoSpace) {
        contentProgressView->setHidden(true);
        // The value is cleared as well as hidden, because later state changes decide from it
        // whether the bar is shown.
        contentProgressView->setProgress(0);
        contentTitleLabel->setTextColor(pf::Color::redColor());
        retryButton->setHidden(false);
        return;
    }
    // An upload that is still waiting or checking has progress 0 and shows no bar; at 0.4 a state
    // change leaves the bar visible.
    contentProgressView->setHidden(contentProgressView->progress() == 0);
    retryButton->setHidden(true);
}

void VLEUploadTableViewCell::progressChanged(double progress) {
    contentProgressView->setProgress(progress);
    contentProgressView->setHidden(progress == 0);
}

void VLEUploadTableViewCell::onRetryButton() {
    if (const auto target = delegate.lock())
        target->retryButtonTappedOnCell(std::static_pointer_cast<VLEUploadTableViewCell>(shared_from_this()));
}

void VLEUploadTableViewCell::showThumbnailOfItem(const std::shared_ptr<VLEBaseItem>& item,
                                                 const std::shared_ptr<pf::TableView>& table,
                                                 const pf::IndexPath& indexPath) {
    if (!item) {
        contentImageView->setImage(nullptr);
        return;
    }
    // Points become pixels here: a width of 44 at scale 2 asks for 88.
    const double size = contentImageView->frame().width() * pf::Screen::mainScreen()->scale();
    std::weak_ptr<pf::TableView> weakTable = table;
    contentImageView->setImage(VLEThumbnailManager::sharedManager()->thumbnailForItem(
        item, size, [weakTable, indexPath](const pf::ImagePtr& image) {
            pf::DispatchQueue::main().async([weakTable, indexPath, image] {
                // The table reuses cells while a thumbnail is being made, so an image sent to the
                // original cell could land on another file's row.
                auto shown = weakTable.lock();
                if (!shown || !image) return;
                if (auto cell =
                        std::dynamic_pointer_cast<VLEUploadTableViewCell>(shown->cellForRowAtIndexPath(indexPath)))
                    cell->contentImageView->setImage(image);
            });
        }));
}
