#pragma once

#include <optional>
#include <string>

#include "platform/ui/BarItem.h"

namespace pf {

/// A tab of a tab bar.
class TabBarItem : public BarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, ImagePtr image, long tag);

    const ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(ImagePtr i) { selectedImage_ = std::move(i); }
    /// None hides the badge.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); }

private:
    ImagePtr selectedImage_;
    std::optional<std::string> badge_;
};

}  // namespace pf
