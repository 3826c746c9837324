/*
 * Measures text on the regular and bold DejaVu Sans files. Widths of a run come from shapeText(),
 * or from the base class when shaping yields no glyphs; vertical metrics are the face's own values
 * scaled to the point size. One instance is built on first use and shared from then on, with a
 * mutex around glyph loading and the cache of advances.
 */
#include "platform/ui/FreeTypeMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ui/TextShaping.h"

namespace pf {

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FreeTypeMetrics : public TextMetricsBackend {
public:
    // The regular face is required; the bold one may be missing, and faceFor() then uses the
    // regular face. Handles start as null, so the destructor can release a partly opened object.
    bool open() {
        if (FT_Init_FreeType(&library_) != 0) return false;
        if (FT_New_Face(library_, kRegular, 0, &regular_) != 0) return false;
        if (FT_New_Face(library_, kBold, 0, &bold_) != 0) bold_ = nullptr;
        return true;
    }
    ~FreeTypeMetrics() override {
        // The faces go before the library, since FT_Done_FreeType() also destroys the faces it
        // still owns.
        if (regular_) FT_Done_Face(regular_);
        if (bold_) FT_Done_Face(bold_);
        if (library_) FT_Done_FreeType(library_);
    }

    double advance(char32_t c, const Font& font) const override {
        if (c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029') return 0;
        FT_Face face = faceFor(font);
        // FT_Load_Char() writes into the glyph slot of the shared face, so the lock must cover the
        // loading as well as the map.
        std::lock_guard lock(mutex_);
        // Advances scale linearly with the size: cache them per face at one em.
        auto key = std::make_pair(face, c);
        auto found = advances_.find(key);
        if (found == advances_.end()) {
            double em = 0;
            // Unscaled advances are in font units: 1024 in a face of 2048 units per em is 0.5 em,
            // or 6 points at size 12. A failed load is cached as 0.
            if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
                em = static_cast<double>(face->glyph->advance.x) / face->units_per_EM;
            }
            found = advances_.emplace(key, em).first;
        }
        return found->second * font.pointSize();
    }
    std::vector<double> shapedAdvances(std::u32string_view text, const Font& font) const override {
        std::vector<double> widths(text.size(), 0);
        const std::vector<ShapedGlyph> glyphs = shapeText(text, font);
        if (glyphs.empty()) return TextMetricsBackend::shapedAdvances(text, font);
        // A glyph's advance goes to the character it starts at; the other
        // characters of a ligature take none.
        for (const ShapedGlyph& g : glyphs)
            if (g.cluster < widths.size()) widths[g.cluster] += g.advance;
        return widths;
    }
    double ascent(const Font& font) const override {
        FT_Face f = faceFor(font);
        return static_cast<double>(f->ascender) / f->units_per_EM * font.pointSize();
    }
    double descent(const Font& font) const override {
        FT_Face f = faceFor(font);
        // FreeType's descender is negative below the baseline; the sign is turned to give a
        // positive depth.
        return -static_cast<double>(f->descender) / f->units_per_EM * font.pointSize();
    }
    double leading(const Font& font) const override {
        FT_Face f = faceFor(font);
        const double line = static_cast<double>(f->height) / f->units_per_EM * font.pointSize();
        const double gap = line - ascent(font) - descent(font);
        return gap > 0 ? gap : 0;
    }

private:
    FT_Face faceFor(const Font& font) const {
        // Found anywhere in the name, so "Arial-BoldMT" is bold too; an italic name gets the
        // upright regular face.
        const bool wantsBold = font.fontName().find("Bold") != std::string::npos;
        return wantsBold && bold_ ? bold_ : regular_;
    }

    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<FT_Face, char32_t>, double> advances_;
};

}  // namespace

const TextMetricsBackend* dejaVuMetrics() {
    // Initialised once even when threads race here. A failed open() is remembered as null and not
    // tried again, and a successful instance is never deleted, so the pointer stays valid.
    static FreeTypeMetrics* metrics = [] {
        auto* m = new FreeTypeMetrics();
        if (!m->open()) {
            delete m;
            return static_cast<FreeTypeMetrics*>(nullptr);
        }
        return m;
    }();
    return metrics;
}

}  // namespace pf
