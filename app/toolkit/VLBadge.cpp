/*
 * Paints a short text centred in a filled ellipse and keeps the view's width matched to that text.
 * The factory starts from an empty rectangle, applies style 0 and then sizes the view. Changes of
 * style and of text both end in the sizing method, which sets the frame and requests a redraw.
 * Drawing only reads the stored fields, from the back layer to the front: lining, fill, text.
 */
#include "app/toolkit/VLBadge.h"

#include <algorithm>

#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextShaping.h"

namespace {
// Width a character beyond the first adds, in text-size units.
constexpr double kExtraCharacterWidth = 0.6;
}  // namespace

std::shared_ptr<VLBadge> VLBadge::customBadgeWithString(const std::string& text) {
    auto badge = std::make_shared<VLBadge>(pf::Rect());
    badge->setOpaque(false);
    badge->setBackgroundColor(pf::Color::clearColor());
    badge->setBadgeStyle(0);
    badge->autoBadgeSizeWithString(text);
    return badge;
}

void VLBadge::autoBadgeSizeWithString(const std::string& text) {
    text_ = text;
    const double base = defaultSize_.width * scaleFactor_;
    const std::size_t characters = pf::utf16Length(text);
    // With the defaults "7" gives 25, "12" gives 25 + 1 * 13 * 0.6 = 32.8 and "123" gives 40.6.
    // Empty text takes the width of one character. The length is in UTF-16 units, so a character
    // made of a surrogate pair counts twice.
    const double width =
        characters <= 1 ? base : base + static_cast<double>(characters - 1) * textSize_ * kExtraCharacterWidth;
    const pf::Rect f = frame();
    // The origin stays put, so the bubble grows to the right and its owner has to place it again.
    setFrame(pf::Rect(f.origin.x, f.origin.y, width, defaultSize_.height * scaleFactor_));
    setNeedsDisplay();
}

void VLBadge::setBadgeStyle(long style) {
    style_ = style;
    // Everything is switched off first, so each case names only what it turns on. An unknown style
    // keeps the previous fill colour and gets white text.
    lining_ = shine_ = shadow_ = false;
    textColor_ = pf::Color::whiteColor();
    switch (style) {
        case 0:
            inner_ = halvornRedColor();
            lining_ = shine_ = shadow_ = true;
            liningColor_ = pf::Color::whiteColor();
            break;
        case 1:
            inner_ = pf::Color::darkGrayColor();
            break;
        case 2:
            inner_ = halvornRedColor();
            break;
        case 3:
            inner_ = pf::Color::yellowColor();
            textColor_ = pf::Color::darkGrayColor();
            break;
        case 4:
            inner_ = halvornGreenColor();
            textColor_ = pf::Color::darkGrayColor();
            break;
        case 5:
            inner_ = halvornBlueColor();
            break;
        default:
            break;
    }
    // Fitting the unchanged text again also requests the redraw that shows the new colours.
    autoBadgeSizeWithString(text_);
}

void VLBadge::drawRect(const pf::Rect&) {
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    const pf::Rect b = bounds();
    if (lining_ && liningColor_) {
        context->setFillColor(*liningColor_);
        context->fillEllipseInRect(b);
    }
    if (inner_) {
        context->setFillColor(*inner_);
        // The fill leaves a 2-point rim of the lining visible: a 25-point bubble gets a 21-point
        // fill.
        const double inset = lining_ ? 2 : 0;
        context->fillEllipseInRect(
            pf::Rect(b.origin.x + inset, b.origin.y + inset, b.width() - 2 * inset, b.height() - 2 * inset));
    }
    if (text_.empty() || !textColor_) return;
    // The count, centred in the bubble by the width its glyphs really take.
    const pf::FontPtr font = pf::Font::boldSystemFontOfSize(textSize_ * scaleFactor_);
    const std::vector<pf::ShapedGlyph> glyphs = pf::shapeText(pf::AttributedString(text_).characters(), *font);
    double width = 0;
    for (const pf::ShapedGlyph& g : glyphs) width += g.advance;
    // Without shaped glyphs the plain text is measured instead, matching the showText branch
    // below.
    if (glyphs.empty()) width = pf::textWidth(text_, *font);
    // With an ascender of 12 and a descender of -3 the baseline lies 4.5 below the middle, so the
    // text reaches 7.5 to either side of it.
    const pf::Point baseline{b.midX() - width / 2, b.midY() + (font->ascender() + font->descender()) / 2};
    context->setFillColor(*textColor_);
    if (glyphs.empty()) {
        context->showText(text_, baseline, *font);
    } else {
        context->showShapedText(text_, glyphs, baseline, *font);
    }
}

std::string VLBadge::screenText() const {
    return "badge \"" + text_ + "\"";
}
