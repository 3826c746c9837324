#pragma once

// The round dark badge with the eco-mode leaf centred in it.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class VLLeafCircleView : public pf::View {
public:
    static constexpr char kLeafImageName[] = "ico_title_bar_eco_mode_fullColor";

    /// The leaf at its own size, but no larger than `leafSize`.
    VLLeafCircleView(const pf::Rect& frame, pf::Size leafSize);
    static std::shared_ptr<VLLeafCircleView> initWithFrame(const pf::Rect& frame, pf::Size leafSize) {
        return std::make_shared<VLLeafCircleView>(frame, leafSize);
    }

    const std::shared_ptr<pf::ImageView>& leafImageView() const { return leaf_; }
    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

private:
    pf::Size leafSize_;
    std::shared_ptr<pf::ImageView> leaf_;
};
