#pragma once

// The self-dismissing notice: a card with a title, a message and an optional
// icon over the current screen. It takes no touches (they reach what lies
// beneath) and removes itself `dissmissInterval` seconds after it is first
// added to a view. It exists only as the first object of its interface file
// "VLToastNotificationView". Main thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace pf {
class Image;
class ImageView;
class Label;
class LayoutConstraint;
class Timer;
}  // namespace pf

class VLToastNotificationView : public pf::View {
public:
    /// The interface file, named after the class.
    static constexpr char kNibName[] = "VLToastNotificationView";
    /// Life of a toast once shown, seconds.
    static constexpr double kDefaultDismissInterval = 3.5;
    /// Space under the message without an image; with one, the image's height and 14 more.
    static constexpr double kMessageBottomSpacing = 15;
    static constexpr double kImageTopSpacing = 14;

    using pf::View::View;
    ~VLToastNotificationView() override;

    /// Loads the interface file with `owner` and answers its first object.
    static std::shared_ptr<VLToastNotificationView> loadFromNib(const pf::ObjectPtr& owner = nullptr);

    const std::string& toastTitle() const { return toastTitle_; }
    void setToastTitle(const std::string& title);
    const std::string& toastMessage() const { return toastMessage_; }
    void setToastMessage(const std::string& message);
    const std::shared_ptr<pf::Image>& toastImage() const { return toastImage_; }
    void setToastImage(const std::shared_ptr<pf::Image>& image);
    double bottomOffset() const { return bottomOffset_; }
    void setBottomOffset(double offset);
    double dissmissInterval() const { return dissmissInterval_; }
    void setDissmissInterval(double seconds) { dissmissInterval_ = seconds; }
    const std::shared_ptr<pf::Timer>& dismissTimer() const { return dismissTimer_; }

    // Outlets, set by the interface file.
    struct Outlets {
        std::shared_ptr<pf::View> cardView;
        std::shared_ptr<pf::Label> toastTitleLabel;
        std::shared_ptr<pf::Label> toastMessageLabel;
        std::shared_ptr<pf::ImageView> toastImageView;
        std::shared_ptr<pf::LayoutConstraint> bottomOffsetConstraint;
        std::shared_ptr<pf::LayoutConstraint> messageHeightConstraint;
        std::shared_ptr<pf::LayoutConstraint> messageBottomConstraint;
    };
    void connectOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const std::shared_ptr<pf::View>& cardView() const { return outlets_.cardView; }
    const std::shared_ptr<pf::Label>& toastTitleLabel() const { return outlets_.toastTitleLabel; }
    const std::shared_ptr<pf::Label>& toastMessageLabel() const { return outlets_.toastMessageLabel; }
    const std::shared_ptr<pf::ImageView>& toastImageView() const { return outlets_.toastImageView; }
    const std::shared_ptr<pf::LayoutConstraint>& bottomOffsetConstraint() const {
        return outlets_.bottomOffsetConstraint;
    }
    const std::shared_ptr<pf::LayoutConstraint>& messageHeightConstraint() const {
        return outlets_.messageHeightConstraint;
    }
    const std::shared_ptr<pf::LayoutConstraint>& messageBottomConstraint() const {
        return outlets_.messageBottomConstraint;
    }

    void awakeFromNib() override;
    /// The first superview starts the one dismiss timer; later moves start nothing.
    void didMoveToSuperview() override;
    using pf::View::removeFromSuperview;
    /// The timer's action: the argument is not looked at.
    void removeFromSuperview(const pf::ObjectPtr& sender);
    /// Never inside: touches pass through the toast.
    bool pointInside(pf::Point point, const pf::Event* event) const override;
    void layoutSubviews() override;

private:
    Outlets outlets_;
    std::string toastTitle_;
    std::string toastMessage_;
    std::shared_ptr<pf::Image> toastImage_;
    double bottomOffset_ = 0;
    double dissmissInterval_ = kDefaultDismissInterval;
    std::shared_ptr<pf::Timer> dismissTimer_;
};
