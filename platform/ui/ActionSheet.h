/*
 * Declares a sheet that reports the user's choice by button index. The sheet keeps the title, the
 * style and the index marks, while presentation and dismissal reach it through the protected
 * overrides it gives its base class: some answer questions about the panel, the others are the
 * points at which events are passed on. It refers to its delegate and to the view it was shown
 * from weakly, so neither is kept alive by an open sheet.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/internal/AlertBase.h"

namespace pf {

class ActionSheet;
class BarButtonItem;

// The enumerators are not listed in numeric order, so go by the written values when converting to
// or from long: BlackOpaque is 1 and BlackTranslucent is 2.
enum class ActionSheetStyle : long { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

// Every callback except the destructor has a default body, so a delegate overrides just those it
// cares about.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(const std::shared_ptr<ActionSheet>& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
    /// False: not answered, and the system taps the cancel button instead.
    virtual bool actionSheetCancel(const std::shared_ptr<ActionSheet>& actionSheet) {
        (void)actionSheet;
        return false;
    }
    virtual void willPresentActionSheet(const std::shared_ptr<ActionSheet>& actionSheet) { (void)actionSheet; }
    virtual void didPresentActionSheet(const std::shared_ptr<ActionSheet>& actionSheet) { (void)actionSheet; }
    virtual void willDismissWithButtonIndex(const std::shared_ptr<ActionSheet>& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(const std::shared_ptr<ActionSheet>& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
};

/// The old-style sheet of choices: the destructive button first, then the
/// others, the cancel button last; told to its delegate like an alert view.
class ActionSheet : public internal::AlertBase {
public:
    ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<ActionSheet> create(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                                               std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    // Null when no delegate was set or when it has since been destroyed, so test the result before
    // calling through it. Whoever sets a delegate must hold it for as long as callbacks are
    // wanted.
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ActionSheetDelegate>& d) { delegate_ = d; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    // Moves the destructive mark alone; the button titles and firstOtherButtonIndex() stay as they
    // were.
    void setDestructiveButtonIndex(long i) { destructiveIndex_ = i; }
    long firstOtherButtonIndex() const { return firstOther_; }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }

    void showInView(const std::shared_ptr<View>& view);
    void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    void showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    /// Where it was shown from (a view, or null for a bar item).
    std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }

    std::string screenText() const override;

protected:
    std::string panelTitle() const override { return title_; }
    bool panelIsSheet() const override { return true; }
    // While destructiveIndex_ is still -1, no index from 0 upwards matches, so no button is marked
    // destructive.
    bool isButtonDestructive(long index) const override { return index == destructiveIndex_; }
    void notifyWillPresent() override;
    void notifyDidPresent() override;
    void notifyClicked(long index) override;
    void notifyWillDismiss(long index) override;
    void notifyDidDismiss(long index) override;
    bool notifyCancel() override;

private:
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    long destructiveIndex_ = -1;
    long firstOther_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    // Being weak, it reads as null through shownInView() once the view is gone.
    std::weak_ptr<View> shownIn_;
};

}  // namespace pf
