/*
 * Builds, lays out and paints one table row. The setters here only store state and request layout;
 * layoutSubviews then attaches or detaches the optional views and works out their frames, while
 * drawRect paints what has no view of its own: the selection, the accessory glyph and the
 * separator. Selection and highlight count as one look, on when either flag is set and the
 * selection style is not None, and layout, painting and the labels must test it alike. While the
 * cell is editing, the second pair of accessory fields replaces the first in all three places that
 * read them.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/internal/KitDrawing.h"
#include "platform/ui/internal/PartViews.h"

namespace pf {

namespace internal {

// The displayed lines are joined with a backslash and an n, not a real line break, so a label
// showing Hello above world still gives one line of output. A null label or empty text gives an
// empty string, which the callers take as nothing to add.
std::string quotedText(const Label* label) {
    if (!label || label->text().empty()) return {};
    std::string shown;
    for (auto& line : label->displayedLines()) shown += (shown.empty() ? "" : "\\n") + line;
    return "\"" + shown + "\"";
}

}  // namespace internal

namespace {

constexpr double kDefaultWidth = 320;
constexpr double kDefaultHeight = 44;
// Fixed title column of the Value2 style. Without an image the detail text starts at 15 + 67 + 6 =
// 88 in row after row, whatever the titles say.
constexpr double kValue2TextWidth = 67;
constexpr double kLabelGap = 6;

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, kDefaultWidth, kDefaultHeight)),
      reuseIdentifier_(std::move(reuseIdentifier)),
      style_(style),
      contentView_(std::make_shared<View>(Rect(0, 0, kDefaultWidth, kDefaultHeight))),
      textLabel_(std::make_shared<internal::PartLabel>()),
      imageView_(std::make_shared<internal::PartImageView>()) {
    // The content view is built before the cell is a shared object, so its
    // parts go in through the content view, which already is one.
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    // Default is the one style that leaves detailTextLabel_ null. layoutSubviews uses the label
    // without a null check for the other three, so a style that lays out a detail label has to
    // create it here.
    switch (style) {
        case TableViewCellStyle::Default:
            textLabel_->setFont(Font::systemFontOfSize(17));
            break;
        case TableViewCellStyle::Value1:
            textLabel_->setFont(Font::systemFontOfSize(17));
            detailTextLabel_ = std::make_shared<internal::PartLabel>();
            detailTextLabel_->setFont(Font::systemFontOfSize(17));
            detailTextLabel_->setTextColor(Color::grayColor());
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            textLabel_->setFont(Font::boldSystemFontOfSize(12));
            textLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_ = std::make_shared<internal::PartLabel>();
            detailTextLabel_->setFont(Font::systemFontOfSize(15));
            break;
        case TableViewCellStyle::Subtitle:
            textLabel_->setFont(Font::systemFontOfSize(17));
            detailTextLabel_ = std::make_shared<internal::PartLabel>();
            detailTextLabel_->setFont(Font::systemFontOfSize(12));
            break;
    }
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
}

TableViewCell::~TableViewCell() = default;

// The cell's own subviews go in once it is placed: in the constructor the
// cell is not yet a shared object that can be a superview.
void TableViewCell::ensureParts() {
    // The background must stay lowest. If it arrives after the content view, its insert at index 0
    // pushes the content view up. The superview tests make repeated calls harmless, which matters
    // because each layout pass comes through here.
    if (contentView_->superview().get() != this) insertSubviewAtIndex(contentView_, backgroundView_ ? 1 : 0);
    if (backgroundView_ && backgroundView_->superview().get() != this) insertSubviewAtIndex(backgroundView_, 0);
}

void TableViewCell::didMoveToSuperview() {
    View::didMoveToSuperview();
    ensureParts();
}

void TableViewCell::layoutSubviews() {
    // Needed here as well as on placement, since setBackgroundView only stores its view and leaves
    // attaching it to the next layout.
    ensureParts();
    Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) {
        bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
        // The selected background is in the tree only while it shows. Placed directly below the
        // content view, it covers the normal background but not the labels.
        if (show && selectedBackgroundView_->superview().get() != this)
            insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
        if (!show && selectedBackgroundView_->superview().get() == this) selectedBackgroundView_->removeFromSuperview();
        selectedBackgroundView_->setFrame(b);
    }

    // The content view gets what the left and right sides leave over. Editing with indentation
    // level 2 at width 10, a disclosure indicator and the reorder control gives left 38 + 20 = 58
    // and right 33 + 38 = 71, so a 320 point cell keeps 191 for content.
    double left = 0;
    if (editing_ && indentWhileEditing_ && editingStyle_ != TableViewCellEditingStyle::None) left = kEditingIndent;
    left += static_cast<double>(indentationLevel_) * indentationWidth_;
    double right = accessoryWidth();
    if (editing_ && showsReorderControl_) right += kEditingIndent;
    contentView_->setFrame(Rect(left, 0, std::max(0.0, b.width() - left - right), b.height()));

    auto accessory = editing_ ? editingAccessoryView_ : accessoryView_;
    // At most one of the two accessory views stays attached, so a switch of editing mode takes the
    // other out. A view stored in both fields is the current one too and is left in place.
    for (auto& v : {accessoryView_, editingAccessoryView_})
        if (v && v != accessory && v->superview().get() == this) v->removeFromSuperview();
    if (accessory) {
        if (accessory->superview().get() != this) addSubview(accessory);
        // The view keeps its own size and only its origin is set. A 40 by 20 view in a 320 by 44
        // cell lands at x 265, y 12, and accessoryWidth reserves 70 for it, which leaves 15 points
        // on either side.
        Size s = accessory->frame().size;
        accessory->setFrame(Rect(b.width() - kMargin - s.width, (b.height() - s.height) / 2, s.width, s.height));
    }
    // The button lies over the right end of the row; the content view is not narrowed for it.
    if (deleteButton_) {
        if (deleteButton_->superview().get() != this) addSubview(deleteButton_);
        deleteButton_->setFrame(Rect(b.width() - kDeleteConfirmationWidth, 0, kDeleteConfirmationWidth, b.height()));
    }

    // The style's parts inside the content view.
    Rect c = contentView_->bounds();
    // x is where the text starts. An image is centred at its natural size, so one 29 points wide
    // moves the text from 15 to 15 + 29 + 15 = 59.
    double x = kMargin;
    if (auto image = imageView_->image()) {
        Size s = image->size();
        imageView_->setFrame(Rect(kMargin, (c.height() - s.height) / 2, s.width, s.height));
        x = kMargin + s.width + kMargin;
    } else {
        imageView_->setFrame(Rect());
    }
    double width = std::max(0.0, c.width() - x - kMargin);
    switch (style_) {
        case TableViewCellStyle::Default:
            textLabel_->setFrame(Rect(x, 0, width, c.height()));
            break;
        case TableViewCellStyle::Value1: {
            // The detail text is served first and the title gets the rest. With width 290 and a
            // detail of 80, the title has 290 - 80 - 6 = 204. A detail wider than 290 is cut to
            // 290 and leaves the title none; an empty width also drops the gap.
            double dw = std::min(width, detailTextLabel_->sizeThatFits({width, c.height()}).width);
            double tw = std::max(0.0, width - dw - (dw > 0 ? kLabelGap : 0));
            textLabel_->setFrame(Rect(x, 0, tw, c.height()));
            detailTextLabel_->setFrame(Rect(x + width - dw, 0, dw, c.height()));
            break;
        }
        case TableViewCellStyle::Value2: {
            // With x 15 and width 290 the title spans 15 to 82 and the detail 88 to 305. In a
            // space narrower than 67 the title takes it all, and the clamp below keeps the detail
            // width from going negative.
            double tw = std::min(width, kValue2TextWidth);
            textLabel_->setFrame(Rect(x, 0, tw, c.height()));
            double dx = x + tw + kLabelGap;
            detailTextLabel_->setFrame(Rect(dx, 0, std::max(0.0, x + width - dx), c.height()));
            break;
        }
        case TableViewCellStyle::Subtitle: {
            // An empty label counts as no height, so a lone title or detail is centred by itself.
            // Line heights of 20 and 14 in a 44 point cell would give top 5 and put the detail at
            // 25.
            double th = textLabel_->text().empty() ? 0 : textLabel_->font()->lineHeight();
            double dh = detailTextLabel_->text().empty() ? 0 : detailTextLabel_->font()->lineHeight();
            double top = (c.height() - th - dh) / 2;
            textLabel_->setFrame(Rect(x, top, width, th));
            detailTextLabel_->setFrame(Rect(x, top + th, width, dh));
            break;
        }
    }
}

double TableViewCell::accessoryWidth() const {
    auto view = editing_ ? editingAccessoryView_ : accessoryView_;
    if (view) return view->frame().width() + 2 * kMargin;
    // Each width is the glyph drawn by drawRect plus the 15 point margin and 10 points of space
    // before it: 8 + 25 = 33 for the chevron, 14 + 25 = 39 for the check mark, 22 + 25 = 47 for
    // the circle, 42 + 25 = 67 for circle and chevron. Change the two together.
    switch (editing_ ? editingAccessoryType_ : accessoryType_) {
        case TableViewCellAccessoryType::None:
            return 0;
        case TableViewCellAccessoryType::DisclosureIndicator:
            return 33;
        case TableViewCellAccessoryType::Checkmark:
            return 39;
        case TableViewCellAccessoryType::DetailButton:
            return 47;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            return 67;
    }
    // Reached only when the field holds a value outside the enum.
    return 0;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // The superview test keeps the cell from pulling out a view that has since moved to another
    // parent. The new view is attached by the next layout, which picks the one for the current
    // editing mode.
    if (accessoryView_ && accessoryView_ != view && accessoryView_->superview().get() == this)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType t) {
    editingAccessoryType_ = t;
    setNeedsLayout();
}

void TableViewCell::setEditingAccessoryView(std::shared_ptr<View> view) {
    if (editingAccessoryView_ && editingAccessoryView_ != view && editingAccessoryView_->superview().get() == this)
        editingAccessoryView_->removeFromSuperview();
    editingAccessoryView_ = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    // Passing the same view again detaches it too; the next layout puts it back at the bottom.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    setNeedsLayout();
}

// Layout is requested as well because that is where the selected background view comes in or goes
// out.
void TableViewCell::refreshLook() {
    bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    textLabel_->setHighlighted(lit);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
    imageView_->setHighlighted(lit);
    setNeedsLayout();
}

// The animation flag is ignored and the change applies at once. The redraw is needed because
// drawRect paints the grey selection when there is no selected background view.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    refreshLook();
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    refreshLook();
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    // Leaving editing also takes down a delete button that is still out; entering it leaves one
    // alone.
    if (!editing) showDeleteConfirmation(std::nullopt, {});
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::optional<std::string>& title, std::function<void()> confirm) {
    // Any earlier button goes first, so a second call replaces the title and action instead of
    // stacking buttons.
    if (deleteButton_) {
        deleteButton_->removeFromSuperview();
        deleteButton_.reset();
    }
    if (title) {
        deleteButton_ = Button::buttonWithType(ButtonType::Custom);
        deleteButton_->setTitle(*title);
        deleteButton_->setBackgroundColor(Color::redColor());
        deleteButton_->addTarget(std::move(confirm), kControlEventTouchUpInside);
        addSubview(deleteButton_);
    }
    // Laying out straight away gives the button its frame before this returns.
    setNeedsLayout();
    layoutIfNeeded();
}

// Goes through the virtual setters, so overrides in subclasses see the reset. Ending editing
// removes the delete button as well. Texts, image, accessories and background views are kept, so
// whoever fills the row next must set or clear them.
void TableViewCell::resetForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
    setEditing(false, false);
    editingStyle_ = TableViewCellEditingStyle::None;
    indexPath_.reset();
}

std::string TableViewCell::screenText() const {
    std::string s = indexPath_ ? "row " + std::to_string(indexPath_->section) + "." + std::to_string(indexPath_->row)
                               : std::string("cell");
    if (editing_ && editingStyle_ == TableViewCellEditingStyle::Delete) s += " (-)";
    if (editing_ && editingStyle_ == TableViewCellEditingStyle::Insert) s += " (+)";
    if (auto t = internal::quotedText(textLabel_.get()); !t.empty()) s += " " + t;
    if (auto t = internal::quotedText(detailTextLabel_.get()); !t.empty()) s += " " + t;
    if (auto image = imageView_->displayedImage(); image && !image->name().empty()) s += " image:" + image->name();
    // A custom accessory view hides the type here just as it does on screen.
    if (!(editing_ ? editingAccessoryView_ : accessoryView_)) {
        switch (editing_ ? editingAccessoryType_ : accessoryType_) {
            case TableViewCellAccessoryType::None:
                break;
            case TableViewCellAccessoryType::DisclosureIndicator:
                s += " (disclosure)";
                break;
            case TableViewCellAccessoryType::DetailDisclosureButton:
                s += " (detail disclosure)";
                break;
            case TableViewCellAccessoryType::Checkmark:
                s += " (checkmark)";
                break;
            case TableViewCellAccessoryType::DetailButton:
                s += " (detail)";
                break;
        }
    }
    if (editing_ && showsReorderControl_) s += " (reorder)";
    if (selected_) s += " (selected)";
    return s;
}

void TableViewCell::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    // Paired with the restore at the end, so colours and line width set here do not leak into
    // later drawing.
    context->saveGState();
    // A cell is white unless it is given a colour or a view of its own.
    if (!backgroundColor() && !backgroundView_) {
        context->setFillColor(1, 1, 1, 1);
        context->fillRect(b);
    }
    // Painted after the white fill and before the accessory and separator, which would otherwise
    // be covered.
    if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None &&
        !selectedBackgroundView_) {
        context->setFillColor(0.85, 0.85, 0.85, 1);
        context->fillRect(b);
    }
    // The same choice as in accessoryWidth, so the glyph falls in the strip that layout kept free.
    const bool plainAccessory = !(editing_ ? editingAccessoryView_ : accessoryView_);
    const TableViewCellAccessoryType accessory = editing_ ? editingAccessoryType_ : accessoryType_;
    if (plainAccessory) {
        const double right = b.maxX() - kMargin;
        switch (accessory) {
            case TableViewCellAccessoryType::DisclosureIndicator:
                internal::drawChevron(*context, Rect(right - 8, b.midY() - 6.5, 8, 13), *Color::colorWithWhite(0.78, 1),
                                      false, 2);
                break;
            case TableViewCellAccessoryType::Checkmark:
                internal::drawCheckmark(*context, Rect(right - 14, b.midY() - 5.5, 14, 11), *tintColor());
                break;
            case TableViewCellAccessoryType::DetailButton:
            case TableViewCellAccessoryType::DetailDisclosureButton: {
                // The pair takes 42 points: a 22 point circle, a gap of 12 and the 8 point chevron
                // at the right edge.
                const double x = accessory == TableViewCellAccessoryType::DetailButton ? right - 22 : right - 42;
                const Rect circle(x, b.midY() - 11, 22, 22);
                context->setStrokeColor(*tintColor());
                context->setLineWidth(1);
                // Half a point of inset keeps the 1 point stroke inside the 22 point square.
                context->strokeEllipseInRect(circle.insetBy(0.5, 0.5));
                internal::drawTextLine(*context, "i", *Font::systemFontOfSize(15), *tintColor(), circle,
                                       TextAlignment::Center);
                if (accessory == TableViewCellAccessoryType::DetailDisclosureButton)
                    internal::drawChevron(*context, Rect(right - 8, b.midY() - 6.5, 8, 13),
                                          *Color::colorWithWhite(0.78, 1), false, 2);
                break;
            }
            case TableViewCellAccessoryType::None:
                break;
        }
    }
    // A separator needs a table as the direct superview. Both line styles are drawn the same way.
    if (auto table = std::dynamic_pointer_cast<TableView>(superview());
        table && table->separatorStyle() != TableViewCellSeparatorStyle::None) {
        const double left = std::max(0.0, separatorInset_.left), right = std::max(0.0, separatorInset_.right);
        const ColorPtr colour = table->separatorColor() ? table->separatorColor() : internal::hairlineColor();
        internal::drawHairline(*context,
                               Rect(b.minX() + left, b.minY(), std::max(0.0, b.width() - left - right), b.height()),
                               *colour, true);
    }
    context->restoreGState();
}

}  // namespace pf
