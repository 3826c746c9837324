#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

// Text styles of the preferred fonts.
inline constexpr const char* kFontTextStyleTitle1 = "UICTFontTextStyleTitle1";
inline constexpr const char* kFontTextStyleTitle2 = "UICTFontTextStyleTitle2";
inline constexpr const char* kFontTextStyleTitle3 = "UICTFontTextStyleTitle3";
inline constexpr const char* kFontTextStyleHeadline = "UICTFontTextStyleHeadline";
inline constexpr const char* kFontTextStyleSubheadline = "UICTFontTextStyleSubhead";
inline constexpr const char* kFontTextStyleBody = "UICTFontTextStyleBody";
inline constexpr const char* kFontTextStyleCallout = "UICTFontTextStyleCallout";
inline constexpr const char* kFontTextStyleFootnote = "UICTFontTextStyleFootnote";
inline constexpr const char* kFontTextStyleCaption1 = "UICTFontTextStyleCaption1";
inline constexpr const char* kFontTextStyleCaption2 = "UICTFontTextStyleCaption2";

// The user's text size setting.
inline constexpr const char* kContentSizeCategoryExtraSmall = "UICTContentSizeCategoryXS";
inline constexpr const char* kContentSizeCategorySmall = "UICTContentSizeCategoryS";
inline constexpr const char* kContentSizeCategoryMedium = "UICTContentSizeCategoryM";
inline constexpr const char* kContentSizeCategoryLarge = "UICTContentSizeCategoryL";
inline constexpr const char* kContentSizeCategoryExtraLarge = "UICTContentSizeCategoryXL";
inline constexpr const char* kContentSizeCategoryExtraExtraLarge = "UICTContentSizeCategoryXXL";
inline constexpr const char* kContentSizeCategoryExtraExtraExtraLarge = "UICTContentSizeCategoryXXXL";

/// A font face at a size, with a deterministic metric: every character
/// advances kAdvance × the point size and a line is kLineHeight × the point
/// size, so text measurement and wrapping give the same answer everywhere.
class Font : public Object {
public:
    static constexpr double kAdvance = 0.55;
    static constexpr double kLineHeight = 1.2;
    /// The name of the system faces.
    static constexpr const char* kSystemFontName = "System";
    static constexpr const char* kBoldSystemFontName = "System-Bold";
    static constexpr const char* kItalicSystemFontName = "System-Italic";

    Font(std::string name, double pointSize);

    static std::shared_ptr<Font> systemFontOfSize(double size);
    static std::shared_ptr<Font> boldSystemFontOfSize(double size);
    static std::shared_ptr<Font> italicSystemFontOfSize(double size);
    /// Null when no face of that name is installed.
    static std::shared_ptr<Font> fontWithName(const std::string& name, double size);
    /// The font of a text style at the current content size category.
    static std::shared_ptr<Font> preferredFontForTextStyle(const std::string& style);

    static double systemFontSize() { return 14; }
    static double smallSystemFontSize() { return 12; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }

    /// Installs a face (an application font); a few common faces are installed from the start.
    static void registerFontName(const std::string& name);
    static bool isFontNameRegistered(const std::string& name);
    /// Back to the faces installed from the start.
    static void resetFontNames();
    static void setContentSizeCategory(std::string category);
    static const std::string& contentSizeCategory();

    std::shared_ptr<Font> fontWithSize(double size) const;

    const std::string& fontName() const { return name_; }
    /// The name up to the first '-'.
    std::string familyName() const;
    double pointSize() const { return pointSize_; }
    double ascender() const { return 0.95 * pointSize_; }
    double descender() const { return -0.25 * pointSize_; }
    double leading() const { return 0; }
    double lineHeight() const { return kLineHeight * pointSize_; }
    double capHeight() const { return 0.7 * pointSize_; }
    double xHeight() const { return 0.5 * pointSize_; }
    double underlinePosition() const { return -0.1 * pointSize_; }
    double underlineThickness() const { return 0.05 * pointSize_; }
    /// The advance of one character.
    double advance() const { return kAdvance * pointSize_; }

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    std::string name_;
    double pointSize_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace pf
