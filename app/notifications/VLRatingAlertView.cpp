/*
 * Joins a rating view and a content alert view into one star-rating dialog and sits between them
 * and the caller's delegate. Both inner views get this object as their delegate; button taps and
 * star ratings come in here and go straight out through the weakly held outer delegate, or are
 * dropped once it is gone.
 */
#include "app/notifications/VLRatingAlertView.h"

std::shared_ptr<VLRatingAlertView> VLRatingAlertView::create() {
    auto alert = std::make_shared<VLRatingAlertView>();
    // setUp() calls shared_from_this(), which needs an owning shared_ptr to exist already, so this
    // work cannot move into the constructor.
    alert->setUp();
    return alert;
}

std::shared_ptr<VLRatingAlertView> VLRatingAlertView::create(const std::string& title, const std::string& message,
                                                             const std::shared_ptr<VLRatingAlertViewDelegate>& delegate,
                                                             const std::string& cancelButtonTitle,
                                                             const std::vector<std::string>& otherButtonTitles) {
    auto alert = create();
    if (alert->ratingView_) {
        alert->ratingView_->title()->setText(title);
        alert->ratingView_->message()->setText(message);
    }
    alert->alertViewDelegate_ = delegate;
    std::vector<std::string> titles;
    // With cancel "Later" and others {"Rate"} the indexes are 0 and 1; with an empty cancel title
    // "Rate" becomes 0.
    if (!cancelButtonTitle.empty()) titles.push_back(cancelButtonTitle);
    titles.insert(titles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    alert->alertView_->setButtonTitles(std::move(titles));
    return alert;
}

void VLRatingAlertView::setUp() {
    ratingView_ = VLRatingView::loadFromNib(shared_from_this());
    if (ratingView_) ratingView_->setRatingViewDelegate(shared_from_this());
    alertView_ = VLContentAlertView::create();
    alertView_->setContainerView(ratingView_);
    alertView_->setDelegate(shared_from_this());
}

void VLRatingAlertView::show() {
    visible_ = true;
    alertView_->showAlert();
}

void VLRatingAlertView::close() {
    visible_ = false;
    alertView_->close();
}

void VLRatingAlertView::dialogButtonTouchUpInside(VLContentAlertView& alert, long buttonIndex) {
    if (auto d = alertViewDelegate()) d->buttonTouchUpInside(alert, buttonIndex);
}

void VLRatingAlertView::starViewChangedRating(VLRatingView&, int rating) {
    if (auto d = alertViewDelegate()) d->ratedWithNumberOfStars(rating);
}
