#pragma once

#include <memory>

#include "app/toolkit/VLProgressView.h"

/// The bar look of a song row: a bordered track of four fifths of the width,
/// with the cancel button's place after it.
class VLMusicProgressView : public VLProgressView {
public:
    explicit VLMusicProgressView(const pf::Rect& frame);
    static std::shared_ptr<VLMusicProgressView> create(const pf::Rect& frame);

    void layoutSubviews() override;
};
