#include "extensions/shared/VLEOnlineDeviceTableViewCell.h"

#include "app/foundation/NSObject+KVOFlavour.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<pf::Observable> observedDevice(const VLEZRVDevicePtr& device) {
    return std::shared_ptr<pf::Observable>(device, &device->zrvObservable());
}

}  // namespace

VLEOnlineDeviceTableViewCell::~VLEOnlineDeviceTableViewCell() {
    if (currentDevice_) vl_removeObserver(observedDevice(currentDevice_), this, kVLEZRVDeviceReachabilityKey);
}

void VLEOnlineDeviceTableViewCell::setCurrentDevice(VLEZRVDevicePtr device) {
    if (currentDevice_) vl_removeObserver(observedDevice(currentDevice_), this, kVLEZRVDeviceReachabilityKey);
    currentDevice_ = std::move(device);
    if (!currentDevice_) return;
    vl_addObserver(observedDevice(currentDevice_),
                   std::static_pointer_cast<VLEOnlineDeviceTableViewCell>(shared_from_this()),
                   kVLEZRVDeviceReachabilityKey, pf::KeyValueObservingOptionInitial | pf::KeyValueObservingOptionNew,
                   &VLEOnlineDeviceTableViewCell::updateDeviceInfo);
}

void VLEOnlineDeviceTableViewCell::updateDeviceInfo(const pf::Dictionary&) {
    if (pf::Thread::isMainThread()) {
        showDevice();
        return;
    }
    std::weak_ptr<VLEOnlineDeviceTableViewCell> weak =
        std::static_pointer_cast<VLEOnlineDeviceTableViewCell>(shared_from_this());
    pf::DispatchQueue::main().async([weak] {
        if (auto cell = weak.lock()) cell->showDevice();
    });
}

const char* VLEOnlineDeviceTableViewCell::imageNameForNetworkType(unsigned long type) {
    switch (type) {
        case kVLEZRVDeviceNetworkTypePassThrough:
        case kVLEZRVDeviceNetworkTypeRelay:
            return "icon-net";
        case kVLEZRVDeviceNetworkTypeWireless:
            return "icon-wifi";
        case kVLEZRVDeviceNetworkTypeWired:
            return "icon-lan";
        default:
            return "";
    }
}

void VLEOnlineDeviceTableViewCell::showDevice() {
    const VLEZRVDevicePtr device = currentDevice_;
    if (!device) return;
    const std::string name = imageNameForNetworkType(device->zrvDeviceNetworkType());
    auto icon = pf::ImageView::create(name.empty() ? nullptr : pf::Image::imageNamed(name));
    if (icon->image()) icon->setFrame(pf::Rect(pf::Point{0, 0}, icon->image()->size()));
    setAccessoryView(icon);
    textLabel()->setText(device->zrvDeviceSSID().value_or(""));
    textLabel()->setAlpha(device->zrvDeviceReachability() == 1 ? 1.0 : 0.5);
}
