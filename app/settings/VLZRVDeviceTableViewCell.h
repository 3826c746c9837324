#pragma once

// A device row of the device selection screen: the leading check mark (or
// the spinner in its place while the app is connecting to the device), the
// name, and a trailing icon for how the device is reached (wired, Wi-Fi,
// internet, cellular), in its error variant after a failed connection.

#include <memory>
#include <string>

#include "app/connection/VLRemoteAccessDevice.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableViewCell.h"

class VLPelloranNetworkItem;

class VLZRVDeviceTableViewCell : public pf::TableViewCell {
public:
    static constexpr double kLeadingImageX = 15;
    static constexpr double kLeadingImageWidth = 30;
    static constexpr double kTextX = 57;
    /// The text is this much narrower than the content view.
    static constexpr double kTextInset = 60;

    explicit VLZRVDeviceTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                      std::string reuseIdentifier = {});

    bool isTryingToConnect() const { return isTryingToConnect_; }
    void setIsTryingToConnect(bool trying);
    bool isFailedToConnectNetwork() const { return isFailedToConnectNetwork_; }
    void setIsFailedToConnectNetwork(bool failed) { isFailedToConnectNetwork_ = failed; }
    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }

    /// "icon-lan" for a wired device, else "icon-wifi"; the "-error" variants after a failure.
    void setCellAccessoryViewForDevice(const VLPelloranNetworkItem& device);
    /// "icon-carrier" over cellular data, else "icon-net"; the "-error" variants after a failure.
    void setCellAccessoryViewForVorrelAgent(const VLRemoteAccessDevice& device);
    /// The bundle image name of the trailing icon ("" for none).
    const std::string& accessoryImageName() const { return accessoryImageName_; }

    void layoutSubviews() override;

private:
    void setAccessoryImage(const std::string& name);

    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    std::string accessoryImageName_;
    bool isTryingToConnect_ = false;
    bool isFailedToConnectNetwork_ = false;
};
