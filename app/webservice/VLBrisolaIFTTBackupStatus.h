#pragma once

// The report of a finished automatic upload of the phone's photos and videos
// to a home NAS: whether it succeeded, the bytes and items sent, and this
// phone's name and model. The NAS takes the dictionary form as compact JSON.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLBrisolaIFTTBackupStatus : public pf::Object {
public:
    static std::shared_ptr<VLBrisolaIFTTBackupStatus> initWithStatus(bool status);

    bool status() const { return status_; }
    void setStatus(bool status) { status_ = status; }
    const std::string& deviceModel() const { return deviceModel_; }
    void setDeviceModel(std::string model) { deviceModel_ = std::move(model); }
    const std::string& deviceName() const { return deviceName_; }
    void setDeviceName(std::string name) { deviceName_ = std::move(name); }
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t size) { size_ = size; }
    std::int64_t itemCount() const { return itemCount_; }
    void setItemCount(std::int64_t count) { itemCount_ = count; }

    /// "status" (boolean), "device_name", "device_model", "size", "item_count".
    pf::Dictionary dictionaryObject() const;
    /// The report as one line of JSON text, keys in a fixed order; the phone's
    /// name and model are JSON-escaped.
    std::string flatRepresentation() const;

private:
    explicit VLBrisolaIFTTBackupStatus(bool status) : status_(status) {}

    bool status_;
    std::string deviceModel_;
    std::string deviceName_;
    std::int64_t size_ = 0;
    std::int64_t itemCount_ = 0;
};
