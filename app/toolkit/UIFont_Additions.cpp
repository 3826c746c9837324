#include "app/toolkit/UIFont_Additions.h"

#include "platform/ui/Font.h"

namespace {

constexpr const char* kLessonFontName = "HelveticaNeue";
constexpr double kLessonFontSize = 20;

}  // namespace

VLFontPtr defaultBodyTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleBody);
}
VLFontPtr defaultCellTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleBody);
}
VLFontPtr defaultCellDetailFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleCaption1);
}
VLFontPtr defaultCaptionTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleCaption1);
}
VLFontPtr defaultHeadlineTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleHeadline);
}
VLFontPtr defaultSubheadTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleSubheadline);
}
VLFontPtr defaultFootnoteTextFont() {
    return pf::Font::preferredFontForTextStyle(pf::kFontTextStyleFootnote);
}
VLFontPtr defaultHintTextFont() {
    return defaultFootnoteTextFont();
}
VLFontPtr defaultButtonTextFont() {
    return defaultFootnoteTextFont();
}
VLFontPtr fontForGettingStartedLessons() {
    if (auto font = pf::Font::fontWithName(kLessonFontName, kLessonFontSize)) return font;
    return pf::Font::systemFontOfSize(kLessonFontSize);
}
