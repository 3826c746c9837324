#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

/// A thin bar looping a ten-frame animation, once a second, while shown.
class VLIndeterminateProgressView : public pf::View {
public:
    explicit VLIndeterminateProgressView(const pf::Rect& frame);
    static std::shared_ptr<VLIndeterminateProgressView> create(const pf::Rect& frame = {});

    const std::shared_ptr<pf::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    /// Starts the loop and shows the view.
    void startAnimation();
    /// Stops the loop and hides the view.
    void stopAnimation();
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ImageView> backgroundImageView_;
};
