// The application-wide refresh of the device's partition list.
#include "app/content/VLPartitionsContentHandler.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr long kFolderContentType = 7;
}

// Empties the list, clears a visible folder screen and fetches the first page; the completion then
// fills the list, refreshes the screen and resumes the transfers.
void VLPelloranAppDelegate::fetchPartitions() {
    // Drops a delayed call that is still waiting, since this run takes its place.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "fetchPartitions", pf::Value());
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // Off the main thread the call posts itself to the main run loop and returns, so the caller
    // cannot count on the list being cleared already. Everything below runs on the main thread.
    if (!pf::Thread::isMainThread()) {
        pf::RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->fetchPartitions();
        });
        return;
    }
    if (!partitionsContentHandler_) partitionsContentHandler_ = VLPartitionsContentHandler::create();
    const std::shared_ptr<VLPartitionsContentHandler> handler = partitionsContentHandler_;
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    // While an earlier fetch is running the list is left alone here; the completion replaces it in
    // any case.
    if (!handler->fetchingContent()) n->removeAllPartitions();
    handlePartitionChangesAtFetchComplete(false);
    handler->removePersistentItemsSpecificForContentHandler();
    handler->fetchFirstPageWithCompletionBlock(
        [weak](const pf::Value& page, const pf::Value&, const pf::Value&, unsigned long, const pf::ErrorPtr&) {
            // A result that is not an array ends here, with nothing replaced, refreshed or
            // resumed. An empty array goes on and leaves the list empty.
            const pf::Array* items = page.array();
            if (!items) return;
            auto self = weak.lock();
            if (!self) return;
            std::vector<std::shared_ptr<VLBaseItem>> partitions;
            for (const pf::Value& item : *items) {
                // Items of another type are dropped without a message.
                if (auto partition = item.objectAs<VLBaseItem>()) partitions.push_back(partition);
            }
            const std::shared_ptr<VLAppDelegateNeighbours> neighbours = self->neighbours_;
            // Cleared again because the list may have been kept or filled since the fetch began;
            // adding alone would then list partitions twice.
            neighbours->removeAllPartitions();
            neighbours->addPartitions(partitions);
            // The screen and the transfers come after the list is filled, so they work with the
            // new partitions.
            self->handlePartitionChangesAtFetchComplete(true);
            neighbours->restoreDownload();
            neighbours->autoUploadAllAssetsAfterLastUploadedTimestamp();
        });
}

// Called with false before the fetch, which blanks the screen and shows activity, and with true
// after it, which refreshes the screen.
void VLPelloranAppDelegate::handlePartitionChangesAtFetchComplete(bool complete) {
    if (!pf::Thread::isMainThread()) {
        std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        pf::RunLoop::main().perform([weak, complete] {
            if (auto self = weak.lock()) self->handlePartitionChangesAtFetchComplete(complete);
        });
        return;
    }
    logCall("handlePartitionChangesAtFetchComplete:");
    // The top screen is taken before the pop, which may remove it from the stack. The shared
    // pointer keeps it alive for the calls that follow.
    auto navigation = getCurrentNavigationController();
    auto top = navigation ? navigation->topViewController() : nullptr;
    auto content = VLContentScreenOf(top);
    // Only a screen with folder content that is not local is affected; users on other screens are
    // not sent back to the root.
    if (!content || content->screenKind() == VLContentScreen::Kind::other || content->isLocalContent() ||
        content->displayContentType() != kFolderContentType)
        return;
    // Navigation cannot be null here, because the content screen was found through it.
    navigation->popToRootViewControllerAnimated(false);
    if (complete) {
        content->refreshView();
    } else {
        content->clearPersistentDataShowingActivity(true);
    }
}
