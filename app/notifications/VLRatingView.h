#pragma once

// The star alert's content: a title, a message and a row of stars the user
// taps or drags across. The stars under the finger light up as it moves; on
// lifting, the rating of the last star touched is reported.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class VLRatingView;

/// The layout resource the rating view comes from.
inline constexpr char kVLRatingViewNib[] = "VLRatingView";

class VLRatingViewDelegate {
public:
    virtual ~VLRatingViewDelegate() = default;
    virtual void starViewChangedRating(VLRatingView& view, int rating) = 0;
};

class VLRatingView : public pf::View {
public:
    static constexpr int kNumberOfStars = 5;

    /// The view of the layout resource (registered on first use).
    static std::shared_ptr<VLRatingView> loadFromNib(const pf::ObjectPtr& owner);

    struct Outlets {
        std::shared_ptr<pf::Label> title;
        std::shared_ptr<pf::Label> message;
        std::vector<std::shared_ptr<pf::ImageView>> stars;
    };
    void connectOutlets(Outlets outlets) { outlets_ = std::move(outlets); }

    const std::shared_ptr<pf::Label>& title() const { return outlets_.title; }
    const std::shared_ptr<pf::Label>& message() const { return outlets_.message; }
    /// Left to right.
    const std::vector<std::shared_ptr<pf::ImageView>>& stars() const { return outlets_.stars; }
    int rating() const { return rating_; }
    std::shared_ptr<VLRatingViewDelegate> ratingViewDelegate() const { return delegate_.lock(); }
    void setRatingViewDelegate(const std::shared_ptr<VLRatingViewDelegate>& d) { delegate_ = d; }
    void setReturnBlock(std::function<void(int)> block) { returnBlock_ = std::move(block); }

    /// The 1-based position of the last star whose frame holds the point; 0 for none.
    int starsForPoint(pf::Point point) const;
    /// Highlights exactly the first `rating` stars.
    void setSelectedStarsHighlighted();

    void touchesBegan(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesMoved(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesEnded(const pf::TouchSet& touches, const pf::Event* event) override;

    explicit VLRatingView(const pf::Rect& frame) : pf::View(frame) {}

private:
    void rateAtTouch(const pf::TouchSet& touches);

    Outlets outlets_;
    int rating_ = 0;
    std::weak_ptr<VLRatingViewDelegate> delegate_;
    std::function<void(int)> returnBlock_;
};
