#include "platform/ui/TextShaping.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/internal/TextFaces.h"

namespace pf {

namespace {

constexpr const char* kTextShapingRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kTextShapingBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One face file, as HarfBuzz shapes with it (in font units) and as cairo draws it.
struct Face {
    hb_font_t* font = nullptr;
    double unitsPerEm = 0;
    FT_Face ftFace = nullptr;
    cairo_font_face_t* cairoFace = nullptr;

    bool open(FT_Library library, const char* path) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(path);
        if (!blob) return false;
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        unitsPerEm = hb_face_get_upem(face);
        if (!(unitsPerEm > 0)) {
            hb_face_destroy(face);
            return false;
        }
        font = hb_font_create(face);
        hb_face_destroy(face);
        // Unscaled and unhinted: advances grow linearly with the size.
        hb_font_set_scale(font, static_cast<int>(unitsPerEm), static_cast<int>(unitsPerEm));
        hb_font_make_immutable(font);
        // cairo keeps its own FreeType face of the same file for drawing.
        if (library && FT_New_Face(library, path, 0, &ftFace) == 0)
            cairoFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        return true;
    }
};

struct Faces {
    FT_Library library = nullptr;
    Face regular;
    Face bold;
    bool available = false;

    Faces() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        available = regular.open(library, kTextShapingRegular);
        if (available && !bold.open(library, kTextShapingBold)) bold = regular;
    }
    const Face& faceFor(const Font& font) const {
        return font.fontName().find("Bold") != std::string::npos ? bold : regular;
    }
};

// Never destroyed: cairo surfaces may still hold the faces at exit.
const Faces& shapingFaces() {
    static const Faces* shared = new Faces();
    return *shared;
}

/// Shaped runs by face, size and text: a label redrawn, or measured and
/// then drawn, shapes each of its runs once.
class ShapeCache {
public:
    bool find(const Face* face, double size, std::u32string_view text, std::vector<ShapedGlyph>& out) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(Key{face, size, std::u32string(text)});
        if (it == entries_.end()) return false;
        out = it->second;
        return true;
    }
    void store(const Face* face, double size, std::u32string_view text, const std::vector<ShapedGlyph>& glyphs) {
        std::lock_guard lock(mutex_);
        // Bounded: past the limit it starts over rather than tracking use.
        if (entries_.size() >= kMaxEntries) entries_.clear();
        entries_.emplace(Key{face, size, std::u32string(text)}, glyphs);
    }

private:
    static constexpr std::size_t kMaxEntries = 4096;
    struct Key {
        const Face* face;
        double size;
        std::u32string text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::u32string>()(k.text) ^ (std::hash<double>()(k.size) * 31) ^
                   std::hash<const void*>()(k.face);
        }
    };
    std::mutex mutex_;
    std::unordered_map<Key, std::vector<ShapedGlyph>, KeyHash> entries_;
};

ShapeCache& shapeCache() {
    static ShapeCache* cache = new ShapeCache();
    return *cache;
}

}  // namespace

bool textShapingAvailable() {
    return shapingFaces().available;
}

std::vector<ShapedGlyph> shapeText(std::u32string_view text, const Font& font) {
    std::vector<ShapedGlyph> glyphs;
    const Faces& all = shapingFaces();
    if (!all.available || text.empty()) return glyphs;
    const Face& face = all.faceFor(font);
    if (shapeCache().find(&face, font.pointSize(), text, glyphs)) return glyphs;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Laid out left to right in logical order: the layout's indices are the characters'.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(face.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = font.pointSize() / face.unitsPerEm;
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance * scale, pos[i].x_offset * scale,
                          pos[i].y_offset * scale});
    }
    hb_buffer_destroy(buffer);
    shapeCache().store(&face, font.pointSize(), text, glyphs);
    return glyphs;
}

namespace internal {

cairo_font_face_t* cairoFaceFor(const Font& font) {
    const Faces& all = shapingFaces();
    return all.available ? all.faceFor(font).cairoFace : nullptr;
}

}  // namespace internal

}  // namespace pf
