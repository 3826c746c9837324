#include "app/netmanager/VLNetManagerDataManagerServices.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/OperationQueue.h"

namespace {

constexpr char kDocumentFetchedAction[] = "documentFecthedWithresult:";

/// The data manager's callback as a download's target.
class CallbackTarget : public VLDocumentDownloadTarget {
public:
    explicit CallbackTarget(VLDataManagerServices::DocumentAction action) : action_(std::move(action)) {}
    void performDocumentAction(const std::string&, const pf::Dictionary& result) override {
        if (action_) action_(result);
    }

private:
    VLDataManagerServices::DocumentAction action_;
};

}  // namespace

bool VLNetManagerDataManagerServices::fetchDocumentForUrl(const std::string& url, const std::string& downloadPath,
                                                          DocumentAction action) {
    const std::shared_ptr<VLNetManager> net = net_.lock();
    if (!net || VLPelloranConnectionManager::sharedInstance()->serviceOK() != 1) return false;
    net->fetchDocumentForUrl(url, downloadPath, std::make_shared<CallbackTarget>(std::move(action)),
                             kDocumentFetchedAction);
    return true;
}

std::size_t VLNetManagerDataManagerServices::downloadQueueOperationCount() const {
    const std::shared_ptr<VLNetManager> net = net_.lock();
    return net && net->itemQueue ? net->itemQueue->operationCount() : 0;
}

bool VLNetManagerDataManagerServices::shouldRestoreDownload() const {
    const std::shared_ptr<VLNetManager> net = net_.lock();
    return net && net->shouldRestoreDownload;
}

bool VLNetManagerDataManagerServices::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}
