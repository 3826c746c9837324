#pragma once

// Labels and image views that are parts of a larger view (a cell, a header,
// a search bar): the owner tells the screen text what they show, so they
// keep quiet themselves. Not part of the platform's interface.

#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace pf::internal {

class PartLabel : public Label {
public:
    using Label::Label;
    std::string screenText() const override { return {}; }
};

class PartImageView : public ImageView {
public:
    using ImageView::ImageView;
    std::string screenText() const override { return {}; }
};

/// `"text"` for a label with text, else "".
std::string quotedText(const Label* label);

}  // namespace pf::internal
