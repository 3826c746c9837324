/*
 * Holds the data a navigation bar shows for one controller. The object only stores values: its
 * setters start no redraw or layout themselves. Each side is kept as one list, and the single-item
 * accessors are a view of that list's front, so both forms share the same state.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/BarButtonItem.h"

namespace pf {

class View;

/// What a navigation bar shows for one controller: title (or title view),
/// prompt, back item and the left and right items.
class NavigationItem : public Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    // The view is shared, not copied; null takes a custom title view away again.
    void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string p) { prompt_ = std::move(p); }
    /// What the next item's back button shows for this one.
    const BarButtonItemPtr& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(BarButtonItemPtr i) { backItem_ = std::move(i); }
    bool hidesBackButton() const { return hidesBackButton_; }
    // The flag changes at once; animated has no effect here.
    void setHidesBackButton(bool h, bool animated = false) {
        (void)animated;
        hidesBackButton_ = h;
    }
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool s) { supplementBack_ = s; }

    // The front of the list, or null when it is empty. After setLeftBarButtonItems({a, b}) this
    // returns a, and setting a single item c then drops both.
    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    // Replaces the list as given. Null entries are kept here, while the single-item setter drops a
    // null.
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false) {
        (void)animated;
        left_ = std::move(items);
    }
    /// The first is the outermost (rightmost).
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false) {
        (void)animated;
        right_ = std::move(items);
    }

private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::string prompt_;
    BarButtonItemPtr backItem_;
    bool hidesBackButton_ = false;
    // While false, the left items are not marked as an addition to the back button.
    bool supplementBack_ = false;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

}  // namespace pf
