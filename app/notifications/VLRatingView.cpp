/*
 * Builds the rating view in code as a registered nib and turns touches into a star count. A begin
 * or move tests the finger against the star frames, stores the result in rating_ and repaints the
 * row; the end of the touch reports the stored rating to the delegate and then to the return
 * block. connectOutlets() has to run before stars can be hit or lit, since both loops walk the
 * outlet list.
 */
#include "app/notifications/VLRatingView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Touch.h"

namespace {

constexpr double kRatingViewWidth = 280;
constexpr double kRatingViewHeight = 150;
constexpr double kRatingStarSide = 36;
constexpr double kRatingStarGap = 8;
constexpr double kRatingStarsTop = 96;

std::vector<pf::ObjectPtr> buildRatingView(const pf::ObjectPtr&) {
    auto view = std::make_shared<VLRatingView>(pf::Rect(0, 0, kRatingViewWidth, kRatingViewHeight));
    VLRatingView::Outlets outlets;
    outlets.title = pf::Label::create(pf::Rect(10, 14, kRatingViewWidth - 20, 22));
    outlets.title->setFont(pf::Font::boldSystemFontOfSize(17));
    outlets.title->setTextAlignment(pf::TextAlignment::Center);
    outlets.message = pf::Label::create(pf::Rect(10, 40, kRatingViewWidth - 20, 48));
    outlets.message->setFont(pf::Font::systemFontOfSize(14));
    outlets.message->setTextAlignment(pf::TextAlignment::Center);
    outlets.message->setNumberOfLines(0);
    view->addSubview(outlets.title);
    view->addSubview(outlets.message);
    // Five stars and four gaps take 5 * 36 + 4 * 8 = 212, so the first star starts at (280 - 212)
    // / 2 = 34 and the last ends at 246.
    const double row =
        VLRatingView::kNumberOfStars * kRatingStarSide + (VLRatingView::kNumberOfStars - 1) * kRatingStarGap;
    double x = (kRatingViewWidth - row) / 2;
    for (int i = 0; i < VLRatingView::kNumberOfStars; ++i) {
        auto star = pf::ImageView::create(pf::Image::imageNamed("VLRatingStar"));
        star->setHighlightedImage(pf::Image::imageNamed("VLRatingStarHighlighted"));
        star->setFrame(pf::Rect(x, kRatingStarsTop, kRatingStarSide, kRatingStarSide));
        // The rating view takes the touches itself.
        star->setUserInteractionEnabled(false);
        view->addSubview(star);
        outlets.stars.push_back(star);
        x += kRatingStarSide + kRatingStarGap;
    }
    view->connectOutlets(std::move(outlets));
    return {view};
}

}  // namespace

std::shared_ptr<VLRatingView> VLRatingView::loadFromNib(const pf::ObjectPtr& owner) {
    // Registering only when the name is unknown keeps repeated calls from registering the layout
    // again.
    if (!pf::Nib::exists(kVLRatingViewNib))
        pf::Nib::registerNib(kVLRatingViewNib, pf::Size{kRatingViewWidth, kRatingViewHeight}, buildRatingView);
    auto objects = pf::Nib::loadNibNamed(kVLRatingViewNib, owner);
    if (objects.empty()) return nullptr;
    // Null as well when the first object is not a rating view, so callers have to check.
    return std::dynamic_pointer_cast<VLRatingView>(objects.front());
}

int VLRatingView::starsForPoint(pf::Point point) const {
    int stars = 0;
    // Star frames start 44 apart, so x = 100 within the row gives 2, while x = 74 falls in a gap
    // and gives 0.
    for (std::size_t i = 0; i < outlets_.stars.size(); ++i)
        if (outlets_.stars[i]->frame().containsPoint(point)) stars = static_cast<int>(i) + 1;
    return stars;
}

void VLRatingView::setSelectedStarsHighlighted() {
    for (std::size_t i = 0; i < outlets_.stars.size(); ++i)
        outlets_.stars[i]->setHighlighted(static_cast<int>(i) < rating_);
}

void VLRatingView::rateAtTouch(const pf::TouchSet& touches) {
    if (touches.empty()) return;
    // A finger off the stars sets 0, which clears the row and drops an earlier choice.
    rating_ = starsForPoint(touches.front()->locationInView(this));
    setSelectedStarsHighlighted();
}

void VLRatingView::touchesBegan(const pf::TouchSet& touches, const pf::Event*) {
    rateAtTouch(touches);
}

void VLRatingView::touchesMoved(const pf::TouchSet& touches, const pf::Event*) {
    rateAtTouch(touches);
}

void VLRatingView::touchesEnded(const pf::TouchSet&, const pf::Event*) {
    setSelectedStarsHighlighted();
    // The rating of the last begin or move: lifting between stars reports nothing.
    if (rating_ == 0) return;
    if (auto d = ratingViewDelegate()) d->starViewChangedRating(*this, rating_);
    if (returnBlock_) returnBlock_(rating_);
}
