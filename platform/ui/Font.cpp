/*
 * Makes fonts from a face name and a point size, and keeps two process-wide settings: the set of
 * installed face names and the current content size category. Both live in function-local statics
 * and are changed without a lock. fontWithName() consults the names and
 * preferredFontForTextStyle() the category; a font already made keeps its size when the category
 * changes later.
 */
#include "platform/ui/Font.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace pf {

namespace {

// Kept apart from the changeable set and const, so that resetFontNames() can copy it back.
const std::set<std::string>& builtInFaces() {
    static const std::set<std::string> faces = {
        Font::kSystemFontName,
        Font::kBoldSystemFontName,
        Font::kItalicSystemFontName,
        "Helvetica",
        "Helvetica-Bold",
        "HelveticaNeue",
        "HelveticaNeue-Bold",
        "HelveticaNeue-Light",
        "HelveticaNeue-Medium",
        "ArialMT",
        "Arial-BoldMT",
        "Courier",
    };
    return faces;
}

std::set<std::string>& faces() {
    static std::set<std::string> installed = builtInFaces();
    return installed;
}

std::string& category() {
    static std::string c = kContentSizeCategoryLarge;
    return c;
}

struct StyleSize {
    double size;
    bool bold;
};

}  // namespace

Font::Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

std::shared_ptr<Font> Font::systemFontOfSize(double size) {
    return std::make_shared<Font>(kSystemFontName, size);
}
std::shared_ptr<Font> Font::boldSystemFontOfSize(double size) {
    return std::make_shared<Font>(kBoldSystemFontName, size);
}
std::shared_ptr<Font> Font::italicSystemFontOfSize(double size) {
    return std::make_shared<Font>(kItalicSystemFontName, size);
}

std::shared_ptr<Font> Font::fontWithName(const std::string& name, double size) {
    // The match is exact, case included. The constructor and fontWithSize() do not make this
    // check.
    if (!isFontNameRegistered(name)) return nullptr;
    return std::make_shared<Font>(name, size);
}

std::shared_ptr<Font> Font::preferredFontForTextStyle(const std::string& style) {
    static const std::map<std::string, StyleSize> large = {
        {kFontTextStyleTitle1, {28, false}},      {kFontTextStyleTitle2, {22, false}},
        {kFontTextStyleTitle3, {20, false}},      {kFontTextStyleHeadline, {17, true}},
        {kFontTextStyleSubheadline, {15, false}}, {kFontTextStyleBody, {17, false}},
        {kFontTextStyleCallout, {16, false}},     {kFontTextStyleFootnote, {13, false}},
        {kFontTextStyleCaption1, {12, false}},    {kFontTextStyleCaption2, {11, false}},
    };
    // Points added to the "large" size by each category.
    static const std::map<std::string, double> offsets = {
        {kContentSizeCategoryExtraSmall, -3},
        {kContentSizeCategorySmall, -2},
        {kContentSizeCategoryMedium, -1},
        {kContentSizeCategoryLarge, 0},
        {kContentSizeCategoryExtraLarge, 2},
        {kContentSizeCategoryExtraExtraLarge, 4},
        {kContentSizeCategoryExtraExtraExtraLarge, 6},
    };
    auto it = large.find(style);
    // An unknown style is treated like Body: 17 points, regular.
    StyleSize base = it == large.end() ? StyleSize{17, false} : it->second;
    auto offset = offsets.find(category());
    // Title2 at ExtraLarge gives 22 + 2 = 24 points, and Caption2 at ExtraSmall 11 - 3 = 8. A
    // category missing from the table adds nothing, as setContentSizeCategory() takes any string.
    double size = base.size + (offset == offsets.end() ? 0 : offset->second);
    return std::make_shared<Font>(base.bold ? kBoldSystemFontName : kSystemFontName, size);
}

void Font::registerFontName(const std::string& name) {
    faces().insert(name);
}
bool Font::isFontNameRegistered(const std::string& name) {
    return faces().count(name) != 0;
}
void Font::resetFontNames() {
    faces() = builtInFaces();
}
void Font::setContentSizeCategory(std::string c) {
    category() = std::move(c);
}
// The reference is to the live setting, so a caller that keeps it sees later changes.
const std::string& Font::contentSizeCategory() {
    return category();
}

std::shared_ptr<Font> Font::fontWithSize(double size) const {
    return std::make_shared<Font>(name_, size);
}

std::string Font::familyName() const {
    // "Helvetica-Bold" gives "Helvetica". Without a '-', find() returns npos and substr() yields
    // the whole name, as for "Courier".
    return name_.substr(0, name_.find('-'));
}

std::string Font::description() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", pointSize_);
    return "<Font " + name_ + " " + buffer + "pt>";
}

bool Font::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const Font*>(&other);
    // Sizes are compared exactly, with no tolerance. hash() combines the same two fields, so equal
    // fonts hash alike; a field added to one must be added to the other.
    return o && o->name_ == name_ && o->pointSize_ == pointSize_;
}

std::size_t Font::hash() const {
    return std::hash<std::string>()(name_) ^ std::hash<double>()(pointSize_);
}

}  // namespace pf
