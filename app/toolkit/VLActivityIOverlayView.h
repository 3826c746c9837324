#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

/// An overlay with a spinner and a caption over a screen or a view while an
/// operation runs. Show and hide may be called from any thread; they are
/// carried out on the main thread without waiting.
class VLActivityIOverlayView : public pf::View {
public:
    explicit VLActivityIOverlayView(const pf::Rect& frame);
    static std::shared_ptr<VLActivityIOverlayView> create(const pf::Rect& frame = {});

    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    const std::shared_ptr<pf::Label>& activityLabel() const { return label_; }
    long style() const { return style_; }
    /// Background, caption colour and spinner by the style table; other values leave the colours alone.
    void setStyle(long style);

    /// Adds it to the view (unless there already), to the front, over the view's bounds, and shows it. Nothing for no
    /// view.
    void showActivityOverlayInView(const std::shared_ptr<pf::View>& view, const std::string& title);
    /// Only while it has a superview.
    void showActivityOverlayWithTitle(const std::string& title);
    void hideActivityOverlay();
    void layoutSubviews() override;
    /// Leaving its superview hides it first.
    void willMoveToSuperview(const std::shared_ptr<pf::View>& newSuperview) override;

protected:
    void performInitSetup();

private:
    void createObjects();
    void setupDefaults();
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    std::shared_ptr<pf::Label> label_;
    long style_ = 1;
};
