// Draws the application's images from the image table's flat form (one image
// a line: NAME, SIZE, KEY=VALUE..., tab-separated; image_names.py writes it)
// into PNG files at 1x, 2x and 3x:
//
//   pelloran_draw_images DRAWING OUTDIR MD_FONT MD_CODEPOINTS FA_FONT FA_ICONS
//
// Glyphs come from two free icon fonts: the Material Design icons (their
// names from the font's SCSS codepoint map) and Fork Awesome (its icons.yml).
// A glyph name a font lacks, or a key the drawer does not know, fails the run
// with the line's name, so the table cannot ask for what is not drawn.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgba parseColour(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) throw std::runtime_error("colour " + text + " is not #rrggbb[aa]");
    if (text[0] != '#') throw std::runtime_error("colour " + text + " does not start with #");
    auto byte = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0; };
    Rgba c{byte(1), byte(3), byte(5), 1};
    if (text.size() == 9) c.a = byte(7);
    return c;
}

Rgba darker(Rgba c, double by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}

void setColour(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

enum class State { Normal, Highlighted, Disabled };

// The state a name's ending gives it, as the application names its images.
State stateOf(const std::string& name) {
    for (const char* end : {"_selected", "-active", "_down", "-a", "_on", "_h", "_tapped", "-on"})
        if (endsWith(name, end)) return State::Highlighted;
    if (name.find("_sel_") != std::string::npos || name.find("-active-") != std::string::npos)
        return State::Highlighted;
    for (const char* end : {"_disabled", "-disabled", "_gray", "-gray"})
        if (endsWith(name, end)) return State::Disabled;
    return State::Normal;
}

const Rgba kDarkInk = parseColour("#444444");
const Rgba kWhiteInk = parseColour("#ffffff");
const Rgba kHighlightInk = parseColour("#1d73c9");
const Rgba kDisabledInk = parseColour("#b4b4b4");
const Rgba kUnlit = parseColour("#d0d0d0");

// Background colours of the artwork tiles that name no colour of their own.
const char* const kTilePalette[] = {"#e53935", "#d81b60", "#8e24aa", "#5e35b1", "#3949ab", "#1e88e5",
                                    "#039be5", "#00897b", "#43a047", "#7cb342", "#f4511e", "#6d4c41"};

struct Fonts {
    FT_Library library = nullptr;
    struct Face {
        FT_Face face = nullptr;
        cairo_font_face_t* cairo = nullptr;
        std::map<std::string, unsigned long> codepoints;
    };
    std::map<std::string, Face> faces;  // "md", "fa"

    ~Fonts() {
        for (auto& [_, f] : faces)
            if (f.cairo) cairo_font_face_destroy(f.cairo);
        // cairo's font caches let go of the faces (each closing its FreeType
        // face) before FreeType itself ends.
        cairo_debug_reset_static_data();
        if (library) FT_Done_FreeType(library);
    }

    void load(const std::string& prefix, const std::string& fontPath, std::map<std::string, unsigned long> points) {
        if (!library && FT_Init_FreeType(&library)) throw std::runtime_error("FreeType does not start");
        Face f;
        if (FT_New_Face(library, fontPath.c_str(), 0, &f.face)) throw std::runtime_error("cannot open " + fontPath);
        f.cairo = cairo_ft_font_face_create_for_ft_face(f.face, 0);
        // The FreeType face lives as long as cairo's face of it.
        static const cairo_user_data_key_t kFaceKey{};
        cairo_font_face_set_user_data(f.cairo, &kFaceKey, f.face,
                                      [](void* face) { FT_Done_Face(static_cast<FT_Face>(face)); });
        f.codepoints = std::move(points);
        faces[prefix] = std::move(f);
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// '"play_arrow": e037,' lines of the SCSS map.
std::map<std::string, unsigned long> materialCodepoints(const std::string& path) {
    std::map<std::string, unsigned long> out;
    const std::string text = readFile(path);
    static const std::regex entry("\"([a-z0-9_]+)\":\\s*([0-9a-f]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = std::stoul((*it)[2], nullptr, 16);
    return out;
}

// "id: dropbox" followed by "unicode: f16b" in icons.yml.
std::map<std::string, unsigned long> forkAwesomeCodepoints(const std::string& path) {
    std::map<std::string, unsigned long> out;
    std::istringstream in(readFile(path));
    std::string line, id;
    static const std::regex idLine("^\\s+id:\\s+(\\S+)\\s*$"), codeLine("^\\s+unicode:\\s+([0-9a-f]+)\\s*$");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, idLine)) {
            id = m[1];
        } else if (!id.empty() && std::regex_match(line, m, codeLine)) {
            out[id] = std::stoul(m[1], nullptr, 16);
            id.clear();
        }
    }
    return out;
}

struct Spec {
    std::string name;
    double width = 0, height = 0;
    std::map<std::string, std::string> keys;

    std::optional<std::string> get(const std::string& key) const {
        auto it = keys.find(key);
        if (it == keys.end()) return std::nullopt;
        return it->second;
    }
    double number(const std::string& key, double otherwise) const {
        auto v = get(key);
        return v ? std::stod(*v) : otherwise;
    }
};

Spec parseLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) tab = line.size();
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    if (fields.size() < 2) throw std::runtime_error("line without a size: " + line);
    Spec spec;
    spec.name = fields[0];
    const std::string& size = fields[1];
    const std::size_t x = size.find('x');
    spec.width = std::stod(size.substr(0, x));
    spec.height = x == std::string::npos ? spec.width : std::stod(size.substr(x + 1));
    static const std::vector<std::string> known{"bg", "border", "w",  "r",   "glyph", "g",
                                                "at", "ink",    "hi", "off", "shape", "outline"};
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const std::size_t eq = fields[i].find('=');
        if (eq == std::string::npos) throw std::runtime_error(spec.name + ": " + fields[i] + " is not KEY=VALUE");
        std::string key = fields[i].substr(0, eq);
        if (std::find(known.begin(), known.end(), key) == known.end())
            throw std::runtime_error(spec.name + ": unknown key " + key);
        spec.keys[key] = fields[i].substr(eq + 1);
    }
    return spec;
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(by, start);
        out.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

Rgba inkOf(const Spec& spec) {
    const Rgba normal = spec.get("ink")                                ? parseColour(*spec.get("ink"))
                        : spec.name.find("white") != std::string::npos ? kWhiteInk
                                                                       : kDarkInk;
    switch (stateOf(spec.name)) {
        case State::Highlighted:
            return spec.get("hi") ? parseColour(*spec.get("hi")) : kHighlightInk;
        case State::Disabled:
            return spec.get("off") ? parseColour(*spec.get("off")) : kDisabledInk;
        case State::Normal:
            break;
    }
    return normal;
}

void roundedPath(cairo_t* cr, double x, double y, double w, double h, double r, bool top, bool bottom) {
    r = std::min({r, w / 2, h / 2});
    const double rt = top ? r : 0, rb = bottom ? r : 0;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - rt, y + rt, rt, -M_PI / 2, 0);
    cairo_arc(cr, x + w - rb, y + h - rb, rb, 0, M_PI / 2);
    cairo_arc(cr, x + rb, y + h - rb, rb, M_PI / 2, M_PI);
    cairo_arc(cr, x + rt, y + rt, rt, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The background's outline; false when the image has none.
bool backgroundPath(cairo_t* cr, const Spec& spec, const std::string& kind, double inset) {
    const double w = spec.width, h = spec.height, shorter = std::min(w, h);
    const double x = inset, y = inset, iw = w - 2 * inset, ih = h - 2 * inset;
    const double r = spec.number("r", shorter / 4);
    if (kind == "round") {
        roundedPath(cr, x, y, iw, ih, r, true, true);
    } else if (kind == "top" || kind == "bottom") {
        roundedPath(cr, x, y, iw, ih, r, kind == "top", kind == "bottom");
    } else if (kind == "pill") {
        roundedPath(cr, x, y, iw, ih, shorter / 2, true, true);
    } else if (kind == "circle") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2, h / 2, shorter / 2 - inset, 0, 2 * M_PI);
    } else if (kind == "square" || kind == "tile") {
        cairo_rectangle(cr, x, y, iw, ih);
    } else {
        throw std::runtime_error(spec.name + ": unknown background " + kind);
    }
    return true;
}

std::string lastPart(const std::string& name) {
    std::string n = name;
    const std::string list = "_list_";
    if (auto at = n.find(list); at != std::string::npos) n.erase(at, list.size() - 1);
    return n;
}

void drawBackground(cairo_t* cr, const Spec& spec) {
    auto bg = spec.get("bg");
    if (!bg) return;
    const std::vector<std::string> parts = split(*bg, ':');
    const std::string& kind = parts[0];
    backgroundPath(cr, spec, kind, 0);
    if (kind == "tile") {
        Rgba top, bottom;
        if (parts.size() == 2 && parts[1] == "auto") {
            // The grid and list forms of one artwork share their colour.
            const std::size_t hash = std::hash<std::string>{}(lastPart(spec.name));
            top = parseColour(kTilePalette[hash % (sizeof kTilePalette / sizeof *kTilePalette)]);
            bottom = darker(top, 0.25);
        } else if (parts.size() == 3) {
            top = parseColour(parts[1]);
            bottom = parseColour(parts[2]);
        } else {
            throw std::runtime_error(spec.name + ": a tile is tile:#top:#bottom or tile:auto");
        }
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, spec.height);
        cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
        cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    } else {
        if (parts.size() != 2) throw std::runtime_error(spec.name + ": a background is KIND:#colour");
        setColour(cr, parseColour(parts[1]));
        cairo_fill(cr);
    }
    if (auto border = spec.get("border")) {
        const double w = spec.number("w", 1);
        backgroundPath(cr, spec, kind, w / 2);
        setColour(cr, parseColour(*border));
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

void drawGlyph(cairo_t* cr, const Spec& spec, Fonts& fonts) {
    auto glyph = spec.get("glyph");
    if (!glyph) return;
    const std::size_t colon = glyph->find(':');
    if (colon == std::string::npos) throw std::runtime_error(spec.name + ": a glyph is FONT:NAME");
    auto face = fonts.faces.find(glyph->substr(0, colon));
    if (face == fonts.faces.end()) throw std::runtime_error(spec.name + ": unknown font in " + *glyph);
    auto point = face->second.codepoints.find(glyph->substr(colon + 1));
    if (point == face->second.codepoints.end()) throw std::runtime_error(spec.name + ": the font has no " + *glyph);
    const unsigned index = FT_Get_Char_Index(face->second.face, point->second);
    if (index == 0) throw std::runtime_error(spec.name + ": the font draws nothing for " + *glyph);

    const double size = spec.number("g", 0.8 * std::min(spec.width, spec.height));
    double cx = spec.width / 2, cy = spec.height / 2;
    if (auto at = spec.get("at")) {
        const auto xy = split(*at, ',');
        if (xy.size() != 2) throw std::runtime_error(spec.name + ": at= is x,y");
        cx = std::stod(xy[0]);
        cy = std::stod(xy[1]);
    }
    cairo_set_font_face(cr, face->second.cairo);
    cairo_set_font_size(cr, size);
    cairo_glyph_t g{index, 0, 0};
    cairo_text_extents_t ext;
    cairo_glyph_extents(cr, &g, 1, &ext);
    // Centred on the glyph's ink, which icon fonts keep inside the em square.
    g.x = cx - (ext.x_bearing + ext.width / 2);
    g.y = cy - (ext.y_bearing + ext.height / 2);
    setColour(cr, inkOf(spec));
    if (auto outline = spec.get("outline")) {
        // A light glyph that also shows on a light background keeps a thin dark edge.
        cairo_glyph_path(cr, &g, 1);
        cairo_fill_preserve(cr);
        setColour(cr, parseColour(*outline));
        cairo_set_line_width(cr, std::max(0.5, size / 36));
        cairo_stroke(cr);
    } else {
        cairo_show_glyphs(cr, &g, 1);
    }
}

void drawShape(cairo_t* cr, const Spec& spec) {
    auto shape = spec.get("shape");
    if (!shape) return;
    const std::vector<std::string> parts = split(*shape, ':');
    const double w = spec.width, h = spec.height;
    if (parts[0] == "triangle") {
        cairo_move_to(cr, 0.15 * w, 0.32 * h);
        cairo_line_to(cr, 0.85 * w, 0.32 * h);
        cairo_line_to(cr, 0.5 * w, 0.72 * h);
        cairo_close_path(cr);
        setColour(cr, inkOf(spec));
        cairo_fill(cr);
    } else if (parts[0] == "dots" && parts.size() == 3) {
        const int count = std::stoi(parts[1]), lit = std::stoi(parts[2]);
        const double step = w / count, radius = std::min(step, h) * 0.3;
        for (int i = 0; i < count; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, step * (i + 0.5), h / 2, radius, 0, 2 * M_PI);
            setColour(cr, i < lit ? kHighlightInk : kUnlit);
            cairo_fill(cr);
        }
    } else if (parts[0] == "bars" && parts.size() == 2) {
        const int lit = std::stoi(parts[1]);
        const double step = w / 4;
        for (int i = 0; i < 4; ++i) {
            const double bar = h * (0.3 + 0.2 * i);
            cairo_rectangle(cr, step * i + step * 0.15, h * 0.95 - bar, step * 0.7, bar);
            setColour(cr, i < lit ? inkOf(spec) : kUnlit);
            cairo_fill(cr);
        }
    } else if (parts[0] == "stripes") {
        // Frames of a moving band: the name's milliseconds place the stripes.
        static const std::regex ms("_(\\d+)ms$");
        std::smatch m;
        const double phase = std::regex_search(spec.name, m, ms) ? std::stod(m[1]) / 1000.0 : 0;
        const double period = h * 2;
        cairo_save(cr);
        backgroundPath(cr, spec, "pill", 0);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        for (double x = -2 * h + phase * period; x < w + h; x += period) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h, 0);
            cairo_line_to(cr, x + h + period / 2, 0);
            cairo_line_to(cr, x + period / 2, h);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    } else {
        throw std::runtime_error(spec.name + ": unknown shape " + *shape);
    }
}

void drawImage(const Spec& spec, Fonts& fonts, int scale, const std::filesystem::path& file) {
    const int pw = static_cast<int>(std::lround(spec.width * scale));
    const int ph = static_cast<int>(std::lround(spec.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    try {
        drawBackground(cr, spec);
        drawShape(cr, spec);
        drawGlyph(cr, spec, fonts);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const std::filesystem::path partial = file.string() + ".part";
    const cairo_status_t status = cairo_surface_write_to_png(surface, partial.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + partial.string());
    std::filesystem::rename(partial, file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: pelloran_draw_images DRAWING OUTDIR MD_FONT MD_CODEPOINTS FA_FONT FA_ICONS\n";
        return 2;
    }
    try {
        Fonts fonts;
        fonts.load("md", argv[3], materialCodepoints(argv[4]));
        fonts.load("fa", argv[5], forkAwesomeCodepoints(argv[6]));
        const std::filesystem::path out = argv[2];
        std::filesystem::create_directories(out);
        std::istringstream lines(readFile(argv[1]));
        std::string line;
        long count = 0;
        std::set<std::string> written;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            const Spec spec = parseLine(line);
            for (int scale = 1; scale <= 3; ++scale) {
                const std::string file = spec.name + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
                drawImage(spec, fonts, scale, out / file);
                written.insert(file);
            }
            ++count;
        }
        // An image the table no longer draws goes, so no name finds a stale one.
        for (const auto& entry : std::filesystem::directory_iterator(out))
            if (!written.count(entry.path().filename().string())) std::filesystem::remove(entry.path());
        std::cout << "pelloran_draw_images: " << count << " images at 1x, 2x and 3x in " << out.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "pelloran_draw_images: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
