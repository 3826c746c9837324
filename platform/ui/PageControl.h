#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace pf {

/// A row of page dots. A tap right of the current dot moves one page on, left
/// of it one page back, and sends value changed; setting the page sends nothing.
class PageControl : public Control {
public:
    PageControl() = default;
    explicit PageControl(const Rect& frame) : Control(frame) {}
    static std::shared_ptr<PageControl> create(const Rect& frame = {}) { return std::make_shared<PageControl>(frame); }

    long numberOfPages() const { return numberOfPages_; }
    /// Negative counts as 0; the current page is kept below the count.
    void setNumberOfPages(long pages);
    long currentPage() const { return currentPage_; }
    /// Clamped to 0 ... numberOfPages - 1.
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }

    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    Size sizeThatFits(Size) const override;
    std::string screenText() const override;

private:
    long numberOfPages_ = 0;
    long currentPage_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace pf
