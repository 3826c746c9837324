#include "app/foundation/NSString_Additions+Image.h"

#include <string>
#include <vector>

#include "platform/foundation/Strings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

pf::ImagePtr imageFromStringWithFont(std::string_view text, const pf::Font& font, const pf::Color&, pf::Point origin) {
    std::vector<std::string> lines = pf::componentsSeparatedByString(text, "\n");
    if (lines.empty()) return nullptr;
    const std::string* widest = &lines.front();
    double width = pf::textWidth(*widest, font);
    for (const std::string& line : lines) {
        double w = pf::textWidth(line, font);
        if (w > width) {
            width = w;
            widest = &line;
        }
    }
    // A zero-width image cannot be drawn into.
    if (width <= 0) return nullptr;
    const double lineHeight = pf::sizeWithFont(*widest, font).height;
    const double count = static_cast<double>(lines.size());
    const pf::Size size{width, origin.y + lineHeight * count + kVLTextImageLineSpacing * (count - 1)};
    // The platform's images here carry no pixels: the drawing shows only in
    // the size and scale.
    return pf::Image::create(size, pf::Screen::mainScreen()->scale());
}

pf::ImagePtr imageFromStringWithFont(std::string_view text, const pf::Font& font, const pf::Color& color) {
    return imageFromStringWithFont(text, font, color, pf::Point{0, 0});
}
