#pragma once

// A row of the drive's Wi-Fi networks list: the network's name, a check
// mark when the drive is joined to it (a small spinner instead while it is
// joining it), a lock for a secured network and its signal bars.

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

class VLNetworkTableViewCelliPhone : public pf::TableViewCell {
public:
    static constexpr char kCheckMarkImage[] = "_checkbox_checkOnly";
    static constexpr char kLockImage[] = "icon-lock";
    static constexpr double kIconWidth = 15;

    explicit VLNetworkTableViewCelliPhone(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                          std::string reuseIdentifier = {});
    static std::shared_ptr<VLNetworkTableViewCelliPhone> initWithStyle(pf::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier);

    /// The bars' image for a signal level: none for 0, "-1" to "-3" for 1 to 3, "-4" for any other.
    static std::string imageNameForSignalStrength(long long level);

    bool isDefaultNetwork() const { return isDefaultNetwork_; }
    void setIsDefaultNetwork(bool on);
    bool isSecureNetwork() const { return isSecureNetwork_; }
    void setIsSecureNetwork(bool on);
    long long signalStrength() const { return signalStrength_; }
    void setSignalStrength(long long level);
    bool isTryingToConnect() const { return isTryingToConnect_; }
    void setIsTryingToConnect(bool on);

    const std::shared_ptr<pf::ImageView>& checkMarkView() const { return checkMark_; }
    const std::shared_ptr<pf::ImageView>& lockView() const { return lock_; }
    const std::shared_ptr<pf::ImageView>& signalView() const { return signal_; }
    const std::shared_ptr<pf::ActivityIndicatorView>& spinner() const { return spinner_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ImageView> checkMark_, lock_, signal_;
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    bool isDefaultNetwork_ = false, isSecureNetwork_ = false, isTryingToConnect_ = false;
    long long signalStrength_ = 0;
};
