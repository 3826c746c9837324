#pragma once

// The data manager's document downloads and queue questions, answered by the
// network manager: a document is fetched with its preview download, the
// result handed to the data manager's callback. The transfers' subclass,
// which the application installs, adds what belongs to them (the download
// records, the item cancel, the automatic uploads).

#include <memory>

#include "app/content/VLDataManagerServices.h"

class VLNetManager;

class VLNetManagerDataManagerServices : public VLDataManagerServices {
public:
    explicit VLNetManagerDataManagerServices(std::weak_ptr<VLNetManager> net) : net_(std::move(net)) {}

    /// False, and no call, while the device's service is down.
    bool fetchDocumentForUrl(const std::string& url, const std::string& downloadPath, DocumentAction action) override;
    std::size_t downloadQueueOperationCount() const override;
    bool shouldRestoreDownload() const override;
    bool isConnectedToNASDevice() const override;

private:
    std::weak_ptr<VLNetManager> net_;
};
