#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

enum class UserInterfaceIdiom : long { Unspecified = -1, Phone = 0, Pad = 1 };

enum class DeviceOrientation : long {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

/// The device the application runs on. Every fact is settable, so a test can
/// be a phone or a tablet on any system version; turning it (setOrientation)
/// posts the orientation notification while notifications are generated and
/// lets the application rotate its interface.
class Device : public Object {
public:
    static std::shared_ptr<Device> currentDevice();
    /// Back to a phone in portrait on the default system version.
    static void resetCurrentDevice();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& model() const { return model_; }
    void setModel(std::string m) { model_ = std::move(m); }
    const std::string& localizedModel() const { return model_; }
    const std::string& systemName() const { return systemName_; }
    void setSystemName(std::string n) { systemName_ = std::move(n); }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string v) { systemVersion_ = std::move(v); }
    /// None when the vendor identifier is not available yet.
    const std::optional<std::string>& identifierForVendor() const { return identifierForVendor_; }
    void setIdentifierForVendor(std::optional<std::string> id) { identifierForVendor_ = std::move(id); }
    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }
    /// A pad; an unspecified idiom counts as a phone.
    bool isPad() const { return idiom_ == UserInterfaceIdiom::Pad; }
    bool isMultitaskingSupported() const { return multitasking_; }
    void setMultitaskingSupported(bool m) { multitasking_ = m; }

    DeviceOrientation orientation() const { return orientation_; }
    void setOrientation(DeviceOrientation orientation);
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications() {
        if (generating_ > 0) --generating_;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

    /// The system version compared with `version` number by number ("8.10" > "8.3"): <0, 0 or >0.
    int compareSystemVersion(const std::string& version) const;

private:
    std::string name_ = "Test Phone";
    std::string model_ = "iPhone";
    std::string systemName_ = "iOS";
    std::string systemVersion_ = "10.3";
    std::optional<std::string> identifierForVendor_ = "00000000-0000-4000-8000-000000000001";
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    bool multitasking_ = true;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    int generating_ = 0;
};

}  // namespace pf
