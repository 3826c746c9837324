#pragma once

// A two-line message beside an on/off switch, loaded from its own
// interface file "VLMessageSwitchView".

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace pf {
class Label;
class Switch;
}  // namespace pf
class VLMessageSwitchView;

class VLMessageSwitchViewDelegate {
public:
    virtual ~VLMessageSwitchViewDelegate() = default;
    /// Optional: empty when not answered.
    virtual std::optional<bool> didChangeValue(bool on, VLMessageSwitchView& sender) {
        (void)on, (void)sender;
        return std::nullopt;
    }
};

class VLMessageSwitchView : public pf::View {
public:
    enum DefaultType : long { kVLMessageSwitchNone = 0, kVLMessageSwitchConnect = 1, kVLMessageSwitchSecondLine = 2 };

    using pf::View::View;
    ~VLMessageSwitchView() override;
    /// The first top-level view of this class in the interface file, or none.
    static std::shared_ptr<VLMessageSwitchView> loadFromNib();

    long defaultType() const { return defaultType_; }
    /// A new type shows its message on the first line.
    void setDefaultType(long type);
    void localizeStrings();
    static std::string defaultMessageForType(long type);
    /// The switch's action: tells the delegate, for the view's own switch only.
    void didPerformAction(const pf::ObjectPtr& sender);
    void setMessageSwitchDelegate(const std::shared_ptr<VLMessageSwitchViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<VLMessageSwitchViewDelegate> messageSwitchDelegate() const { return delegate_.lock(); }
    void awakeFromNib() override;
    /// An empty placeholder in a screen's layout file gives way to a view of
    /// its own file, with the placeholder's frame, look, tag, delegate and type.
    std::shared_ptr<pf::View> awakeAfterUsingCoder() override;

    std::shared_ptr<pf::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<pf::Label> messageLabelLine2() const { return messageLabelLine2_.lock(); }
    std::shared_ptr<pf::Switch> enableSwitch() const { return enableSwitch_.lock(); }

private:
    void showMessages();
    long defaultType_ = kVLMessageSwitchNone;
    std::weak_ptr<pf::Label> messageLabel_;
    std::weak_ptr<pf::Label> messageLabelLine2_;
    std::weak_ptr<pf::Switch> enableSwitch_;
    std::weak_ptr<VLMessageSwitchViewDelegate> delegate_;
};
