#pragma once

// The item model's services that this subsystem answers: the transfer
// registry (the operations manager), the client identifier (the device
// facts) and which objects are photo-library assets. The rest goes to the
// services given (those of other subsystems), or does nothing.

#include <memory>

#include "app/core/VLItemServices.h"

class VLContentItemServices : public VLItemServices {
public:
    explicit VLContentItemServices(std::shared_ptr<VLItemServices> others = nullptr);

    void addItemWithURL(const std::string& url, long operationType, unsigned long long fileSize) override;
    void removeFromArrayItemWithURL(const std::string& url, long fileTransferType) override;
    std::string clientIdentifier() const override;

    unsigned long long calculateDownloadProgress(const VLBaseItem& item) override;
    void mapThumbnailUrlForLocalCopy(const std::optional<std::string>& thumbUrl, const VLBaseItem& item) override;
    bool duringSyncForCloudType(long cloudType) const override;
    bool isAsset(const pf::Object& object) const override;
    pf::URLPtr assetURL(const pf::Object& asset) const override;

private:
    std::shared_ptr<VLItemServices> others_;
};
