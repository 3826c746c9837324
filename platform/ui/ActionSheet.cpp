/*
 * Builds a sheet of buttons, shows it through showAlert, and passes each stage of its life to the
 * delegate. The constructor fixes the button order and remembers the indexes of the special
 * buttons. The show methods differ only in the view they record, and the notify methods do nothing
 * when there is no delegate.
 */
#include "platform/ui/ActionSheet.h"

namespace pf {

ActionSheet::ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    // Buttons are added as destructive, others, cancel, and an empty title adds none. With all
    // three kinds and two others, firstOther_ is the index of the second button and cancelIndex_
    // that of the fourth.
    if (!destructiveButtonTitle.empty()) destructiveIndex_ = addButtonWithTitle(std::move(destructiveButtonTitle));
    for (auto& t : otherButtonTitles) {
        long i = addButtonWithTitle(std::move(t));
        // Negative means not set yet, so only the first of the other buttons is recorded.
        if (firstOther_ < 0) firstOther_ = i;
    }
    if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(std::move(cancelButtonTitle));
}

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title,
                                                 const std::shared_ptr<ActionSheetDelegate>& delegate,
                                                 std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    return std::make_shared<ActionSheet>(std::move(title), delegate, std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    // Set before showAlert, so the view is already known while the sheet is being shown.
    shownIn_ = view;
    showAlert();
}

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool) {
    // The bar button item is not used; clearing the view keeps one from an earlier showing from
    // lingering.
    shownIn_.reset();
    showAlert();
}

void ActionSheet::showFromRect(const Rect&, const std::shared_ptr<View>& view, bool) {
    // The rectangle and the animation flag have no effect here.
    showInView(view);
}

// As in the other notify methods, the delegate is fetched anew for each call and held in a local
// while it runs, so a change of delegate takes effect at the next stage.
void ActionSheet::notifyWillPresent() {
    if (auto d = delegate()) d->willPresentActionSheet(self<ActionSheet>());
}
void ActionSheet::notifyDidPresent() {
    if (auto d = delegate()) d->didPresentActionSheet(self<ActionSheet>());
}
void ActionSheet::notifyClicked(long index) {
    if (auto d = delegate()) d->clickedButtonAtIndex(self<ActionSheet>(), index);
}
void ActionSheet::notifyWillDismiss(long index) {
    if (auto d = delegate()) d->willDismissWithButtonIndex(self<ActionSheet>(), index);
}
void ActionSheet::notifyDidDismiss(long index) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(self<ActionSheet>(), index);
}
// Unlike the other notifications this one returns an answer: the delegate's own, or false when
// there is none.
bool ActionSheet::notifyCancel() {
    auto d = delegate();
    return d && d->actionSheetCancel(self<ActionSheet>());
}

std::string ActionSheet::screenText() const {
    std::string s = "action sheet";
    // An empty title leaves out its quotes as well; the title Delete gives action sheet "Delete",
    // followed by the buttons.
    if (!title_.empty()) s += " \"" + title_ + "\"";
    return s + buttonsText();
}

}  // namespace pf
