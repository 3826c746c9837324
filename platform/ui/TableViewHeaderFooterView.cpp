/*
 * Shows a section's header or footer as a content view with two labels over an optional
 * background. As with the cell, the content view joins the tree on placement or layout, not in the
 * constructor. The role and section number given by the table feed only the text description, not
 * the layout or painting.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/internal/KitDrawing.h"
#include "platform/ui/internal/PartViews.h"

namespace pf {

namespace {
constexpr double kMargin = 15;
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 22)),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, 22))),
      textLabel_(std::make_shared<internal::PartLabel>()),
      detailTextLabel_(std::make_shared<internal::PartLabel>()) {
    textLabel_->setFont(Font::boldSystemFontOfSize(17));
    detailTextLabel_->setFont(Font::systemFontOfSize(12));
    contentView_->addSubview(textLabel_);
    contentView_->addSubview(detailTextLabel_);
}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

void TableViewHeaderFooterView::ensureParts() {
    // Inserting at index 0 keeps the background under the content view even when it is set after
    // the content view was attached.
    if (backgroundView_ && backgroundView_->superview().get() != this) insertSubviewAtIndex(backgroundView_, 0);
    if (contentView_->superview().get() != this) addSubview(contentView_);
}

void TableViewHeaderFooterView::didMoveToSuperview() {
    View::didMoveToSuperview();
    ensureParts();
}

void TableViewHeaderFooterView::setBackgroundView(std::shared_ptr<View> view) {
    // Only the old view is detached here, and only if it is still a child of this one; the next
    // layout attaches the new one.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews() {
    ensureParts();
    Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    contentView_->setFrame(b);
    double w = std::max(0.0, b.width() - 2 * kMargin);
    // Without detail text the title has the full height. Otherwise the two share it, 11 points
    // each at the initial height of 22, and the detail takes whatever the first half leaves so no
    // height is lost.
    if (detailTextLabel_->text().empty()) {
        textLabel_->setFrame(Rect(kMargin, 0, w, b.height()));
        detailTextLabel_->setFrame(Rect());
    } else {
        double half = b.height() / 2;
        textLabel_->setFrame(Rect(kMargin, 0, w, half));
        detailTextLabel_->setFrame(Rect(kMargin, half, w, b.height() - half));
    }
}

std::string TableViewHeaderFooterView::screenText() const {
    std::string s;
    switch (role_) {
        // The state until setTablePlace is called, when there is no section number to report.
        case Role::None:
            s = "header view";
            break;
        case Role::Header:
            s = "header " + std::to_string(section_);
            break;
        case Role::Footer:
            s = "footer " + std::to_string(section_);
            break;
    }
    if (auto t = internal::quotedText(textLabel_.get()); !t.empty()) s += " " + t;
    if (auto t = internal::quotedText(detailTextLabel_.get()); !t.empty()) s += " " + t;
    return s;
}

void TableViewHeaderFooterView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    // A background view or colour replaces the grey band, which would otherwise be painted over
    // the colour.
    if (!context || backgroundView_ || backgroundColor()) return;
    context->saveGState();
    context->setFillColor(*internal::barBackgroundColor());
    context->fillRect(bounds());
    context->restoreGState();
}

}  // namespace pf
