/*
 * Gives a table cell the look of a section header. The constructor runs initialisation(), which
 * sets up the cell itself and then passes its text labels through one shared styling helper, so
 * the two labels differ only in their font.
 */
#include "app/toolkit/VLGenericHeader.h"

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

// The smallest point size a header's text shrinks to.
constexpr double kSmallestTextSize = 10;

void styleLabel(pf::Label& label, const VLFontPtr& font) {
    label.setBackgroundColor(sectionBackgroundColor());
    label.setFont(font);
    label.setTextAlignment(pf::TextAlignment::Left);
    label.setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    label.setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
    label.setTextColor(defaultTextColor());
    label.setNumberOfLines(0);
    // Turns the smallest point size into the ratio the label expects: a 16 point font gives 10 /
    // 16 = 0.625. The guard skips a null font and avoids dividing by a zero size.
    if (font && font->pointSize() > 0) label.setMinimumScaleFactor(kSmallestTextSize / font->pointSize());
    label.setLineBreakMode(pf::LineBreakMode::TruncatingTail);
}

}  // namespace

VLGenericHeader::VLGenericHeader(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    initialisation();
}

void VLGenericHeader::initialisation() {
    setupDefaults();
    setupStyle();
}

void VLGenericHeader::setupDefaults() {
    setBackgroundColor(sectionBackgroundColor());
    // The cell, its content view and both labels get the same colour, so none shows as a patch of
    // another shade.
    contentView()->setBackgroundColor(sectionBackgroundColor());
    setContentMode(pf::ContentMode::ScaleToFill);
    setAutoresizesSubviews(true);
    setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    setAccessoryType(pf::TableViewCellAccessoryType::None);
}

void VLGenericHeader::setupStyle() {
    if (auto label = textLabel()) styleLabel(*label, defaultSubheadTextFont());
    // Either label may be null, in which case its styling is skipped.
    if (auto label = detailTextLabel()) styleLabel(*label, defaultCaptionTextFont());
}
