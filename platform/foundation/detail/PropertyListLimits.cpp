/*
 * Scans raw property list bytes without building a tree, with one entry point per format. The
 * binary scan reads the trailer, then walks from the root object through the offset table, adding
 * up the nodes each container expands to. A finished object keeps its sum, so further references
 * to it cost one lookup. A failure in the walk unwinds through false returns, its reason held in
 * the scan until run() hands it out. The XML scan is a single forward pass over the tags that
 * keeps just a nesting count.
 */
#include "platform/foundation/detail/PropertyListLimits.h"

#include <vector>

namespace pf::detail {

namespace {

constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;  // "bplist00"

// Holds a view, so the bytes must outlive the scan. The walk relies on run() having checked the
// trailer first: object numbers below the count then have a table entry inside the buffer.
class BinaryScan {
public:
    explicit BinaryScan(std::string_view bytes) : b_(bytes) {}

    bool run(std::string& problem) {
        // Keeps the subtraction below from wrapping and the fixed trailer reads in bounds.
        if (b_.size() < kHeaderSize + kTrailerSize) return malformed(problem);
        const std::size_t trailer = b_.size() - kTrailerSize;
        offsetSize_ = byte(trailer + 6);
        refSize_ = byte(trailer + 7);
        const std::uint64_t count = number(trailer + 8, 8);
        const std::uint64_t top = number(trailer + 16, 8);
        const std::uint64_t table = number(trailer + 24, 8);
        // A zero offset size would divide by zero below, and more than eight bytes would not fit
        // the 64 bits of number().
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return malformed(problem);
        // Dividing the room avoids a product that could overflow: with 2-byte offsets and 100
        // bytes between table and trailer, 50 objects pass and 51 are refused. This also ties the
        // size of state_ to that of the file.
        if (count == 0 || top >= count || table < kHeaderSize || table > trailer ||
            count > (trailer - table) / offsetSize_)
            return malformed(problem);
        table_ = static_cast<std::size_t>(table);
        state_.assign(static_cast<std::size_t>(count), State{});
        // A 1000-byte file may expand to 4096 + 16 * 1000 = 20096 nodes.
        limit_ = kPropertyListNodeAllowance + kMaxPropertyListNodesPerByte * b_.size();
        std::uint64_t nodes = 0;
        if (!visit(top, 0, nodes)) {
            problem = problem_;
            return false;
        }
        return true;
    }

private:
    struct State {
        std::uint8_t mark = 0;  // 0 not seen, 1 being visited, 2 done
        // Meaningful once mark is 2.
        std::uint64_t nodes = 0;
    };

    static bool malformed(std::string& problem) {
        problem = "Malformed binary property list.";
        return false;
    }

    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }
    // Big-endian, so bytes 01 02 give 258. Callers check the bounds and keep size at 8 or less.
    std::uint64_t number(std::size_t at, std::size_t size) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i) v = (v << 8) | byte(at + i);
        return v;
    }

    bool fail(const char* reason) {
        problem_ = reason;
        return false;
    }

    // Counts the nodes the object expands to into `nodes`.
    bool visit(std::uint64_t object, int depth, std::uint64_t& nodes) {
        // Also bounds the recursion of this scan itself.
        if (depth > kMaxPropertyListDepth) return fail("Too many nested arrays or dictionaries.");
        State& state = state_[static_cast<std::size_t>(object)];
        // Still being visited means the object is its own ancestor on the current path.
        if (state.mark == 1) return fail("A binary property list that contains itself.");
        // Ten references to an array of ten strings count 1 + 10 * 11 = 111 nodes, though the
        // inner array is walked once.
        if (state.mark == 2) {
            nodes = state.nodes;
            return true;
        }
        state.mark = 1;
        const std::uint64_t at = number(table_ + static_cast<std::size_t>(object) * offsetSize_, offsetSize_);
        if (at < kHeaderSize || at >= table_) return fail("Malformed binary property list.");
        std::size_t p = static_cast<std::size_t>(at);
        const std::uint8_t marker = byte(p++);
        const int type = marker >> 4;
        // Arrays, sets and dictionaries hold references; everything else is a leaf.
        std::uint64_t total = 1;
        if (type == 0xA || type == 0xC || type == 0xD) {
            std::uint64_t length = 0;
            if (!count(marker, p, length)) return false;
            const std::uint64_t refs = type == 0xD ? 2 * length : length;
            // The test on length also catches a doubled count that wrapped around, since a length
            // within table_ is far too small to wrap.
            if (length > table_ || refs > (table_ - p) / refSize_) return fail("Malformed binary property list.");
            for (std::uint64_t i = 0; i < refs; ++i) {
                const std::uint64_t child = number(p + static_cast<std::size_t>(i) * refSize_, refSize_);
                if (child >= state_.size()) return fail("Malformed binary property list.");
                // A dictionary lists all its key references first, then its values, so the first
                // half is checked as keys.
                if (type == 0xD && i < length && !isKey(child)) return false;
                std::uint64_t childNodes = 0;
                if (!visit(child, depth + 1, childNodes)) return false;
                total += childNodes;
                // Checked after each child, so total stays below twice the limit and cannot
                // overflow.
                if (total > limit_) return fail("The property list expands to too many values.");
            }
        }
        State& done = state_[static_cast<std::size_t>(object)];
        done.mark = 2;
        done.nodes = total;
        nodes = total;
        return true;
    }

    // The count of an object whose marker is at p - 1: its low four bits, or
    // with all four set the integer object that follows; p moves past it.
    bool count(std::uint8_t marker, std::size_t& p, std::uint64_t& length) {
        length = marker & 0x0F;
        if (length != 0x0F) return true;
        // For example, AF 10 14 is an array whose count follows as a one-byte integer, 20.
        if (p >= table_ || (byte(p) >> 4) != 0x1) return fail("Malformed binary property list.");
        const int power = byte(p) & 0x0F;
        ++p;
        // The low bits are a power of two: 0 to 3 mean 1, 2, 4 or 8 bytes.
        if (power > 3 || (std::size_t{1} << power) > table_ - p) return fail("Malformed binary property list.");
        const std::size_t size = std::size_t{1} << power;
        length = number(p, size);
        p += size;
        return true;
    }

    // A dictionary key is a string without NUL: libplist aborts the process
    // on a key whose text a NUL cuts short.
    bool isKey(std::uint64_t object) {
        const std::uint64_t at = number(table_ + static_cast<std::size_t>(object) * offsetSize_, offsetSize_);
        if (at < kHeaderSize || at >= table_) return fail("Malformed binary property list.");
        std::size_t p = static_cast<std::size_t>(at);
        const std::uint8_t marker = byte(p++);
        const int type = marker >> 4;
        // Type 5 strings take one byte a character, type 6 two.
        if (type != 0x5 && type != 0x6) return fail("A dictionary key that is not a string.");
        std::uint64_t length = 0;
        if (!count(marker, p, length)) return false;
        const std::size_t unit = type == 0x6 ? 2 : 1;
        if (length > (table_ - p) / unit) return fail("Malformed binary property list.");
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t at = p + i * unit;
            // In a two-byte string a single zero byte is normal, as in 00 41 for "A"; both must be
            // zero to make a NUL.
            if (byte(at) == 0 && (unit == 1 || byte(at + 1) == 0))
                return fail("A dictionary key that holds a NUL character.");
        }
        return true;
    }

    std::string_view b_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t table_ = 0;
    std::uint64_t limit_ = 0;
    std::vector<State> state_;
    std::string problem_;
};

}  // namespace

bool binaryPropertyListWithinLimits(std::string_view bytes, std::string& problem) {
    return BinaryScan(bytes).run(problem);
}

bool xmlPropertyListWithinLimits(std::string_view t, std::string& problem) {
    // The <plist> element and the root value may sit above the deepest allowed value.
    const int limit = kMaxPropertyListDepth + 2;
    int depth = 0;
    // An unterminated construct runs to the end of the text, which ends the loop.
    auto skipPast = [&](std::size_t from, std::string_view end) {
        std::size_t found = t.find(end, from);
        return found == std::string_view::npos ? t.size() : found + end.size();
    };
    std::size_t i = 0;
    while ((i = t.find('<', i)) != std::string_view::npos) {
        std::string_view rest = t.substr(i);
        // Comments and CDATA must be tested before the plain "<!" they also start with; markup
        // inside them does not count.
        if (rest.starts_with("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = skipPast(i + 2, "?>");
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            // A stray closing tag must not push the depth below zero, or later openings would get
            // extra room.
            if (rest[1] == '/' && depth > 0) --depth;
            i = skipPast(i + 2, ">");
        } else {
            std::size_t end = skipPast(i + 1, ">");
            // Counted as an opening unless it visibly closes itself: an unclosed
            // tag may only overstate the depth.
            if (end < 2 || end > t.size() || t[end - 1] != '>' || t[end - 2] != '/') {
                // The 515th element open at once is refused.
                if (++depth > limit) {
                    problem = "Too many nested arrays or dictionaries.";
                    return false;
                }
            }
            i = end;
        }
    }
    return true;
}

}  // namespace pf::detail
