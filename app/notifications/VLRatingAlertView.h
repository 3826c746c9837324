#pragma once

// The star-rating alert the rating prompt shows: a rating view in a
// sheet-style content alert; passes the tapped button and the stars on.

#include <memory>
#include <string>
#include <vector>

#include "app/notifications/VLContentAlertView.h"
#include "app/notifications/VLRatingView.h"
#include "platform/foundation/Object.h"

class VLRatingAlertViewDelegate {
public:
    virtual ~VLRatingAlertViewDelegate() = default;
    virtual void buttonTouchUpInside(VLContentAlertView& alert, long index) {
        (void)alert;
        (void)index;
    }
    virtual void ratedWithNumberOfStars(long stars) { (void)stars; }
};

class VLRatingAlertView : public pf::Object,
                          public VLContentAlertViewDelegate,
                          public VLRatingViewDelegate,
                          public std::enable_shared_from_this<VLRatingAlertView> {
public:
    /// `init`: the rating view in a new component, no titles.
    static std::shared_ptr<VLRatingAlertView> create();
    /// The cancel title (when not empty) gets index 0, the others follow in order.
    static std::shared_ptr<VLRatingAlertView> create(const std::string& title, const std::string& message,
                                                     const std::shared_ptr<VLRatingAlertViewDelegate>& delegate,
                                                     const std::string& cancelButtonTitle,
                                                     const std::vector<std::string>& otherButtonTitles);

    void show();
    void close();
    bool isVisible() const { return visible_; }

    const std::shared_ptr<VLContentAlertView>& alertView() const { return alertView_; }
    const std::shared_ptr<VLRatingView>& ratingView() const { return ratingView_; }
    std::shared_ptr<VLRatingAlertViewDelegate> alertViewDelegate() const { return alertViewDelegate_.lock(); }

    void dialogButtonTouchUpInside(VLContentAlertView& alert, long buttonIndex) override;
    void starViewChangedRating(VLRatingView& view, int rating) override;

private:
    void setUp();

    std::shared_ptr<VLContentAlertView> alertView_;
    std::shared_ptr<VLRatingView> ratingView_;
    bool visible_ = false;
    std::weak_ptr<VLRatingAlertViewDelegate> alertViewDelegate_;
};
