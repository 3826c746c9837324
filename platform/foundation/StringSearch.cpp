/*
 * Searches, replaces and compares UTF-8 text by first folding both sides to a common form:
 * decomposed, case-folded or stripped of marks, as the options ask. Folding can change a text's
 * length, so matches are found in folded code points and then mapped back through segments to
 * UTF-16 ranges or byte spans of the original. Ordering without a locale walks the same folded
 * form, except for a purely literal comparison. The localized comparisons skip folding and use ICU
 * collators cached per thread.
 */
#include "platform/foundation/StringSearch.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/detail/Icu.h"
#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

using detail::decodeUtf8;
using detail::utf16Units;

// ICU owns the instance, so it is not deleted here. Null, when ICU cannot provide it, makes
// foldSegment() skip decomposition instead of failing.
const icu::Normalizer2* nfd() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// A text brought to the form the options compare, with the way back to the
// original: each folded code point belongs to a segment (a base character
// and its combining marks, or one code point for literal searches), and a
// match must start and end on segment boundaries.
struct Folded {
    std::u32string cps;
    // In a caseless search "ße" folds to "sse" with segments 0, 0, 1; segmentUnit is then 0, 1, 2
    // and segmentByte 0, 2, 3.
    std::vector<std::uint32_t> segmentOf;  // per folded code point
    // One entry longer than the number of segments, so segment k spans entries k to k + 1 without
    // a special case for the last.
    std::vector<std::size_t> segmentUnit;  // UTF-16 start of each segment, then the end
    std::vector<std::size_t> segmentByte;  // byte start of each segment, then the end

    // These two checks keep a match from splitting a character: a caseless "s" is not found in
    // "ß", nor "e" in "é" unless marks are stripped.
    bool startsSegment(std::size_t i) const { return i == 0 || segmentOf[i] != segmentOf[i - 1]; }
    bool endsSegment(std::size_t i) const { return i + 1 == cps.size() || segmentOf[i] != segmentOf[i + 1]; }
};

// Appends one segment's folded code points, each tagged with its number. There may be several, or
// none when the segment is a lone mark and marks are stripped.
void foldSegment(const icu::UnicodeString& in, unsigned options, std::uint32_t segment, Folded& out) {
    bool literal = options & LiteralSearch;
    bool caseless = options & CaseInsensitiveSearch;
    bool diacriticless = options & DiacriticInsensitiveSearch;
    // Fast path: one ASCII character.
    if (in.length() == 1 && in.charAt(0) < 0x80) {
        char32_t c = in.charAt(0);
        // ASCII has no decomposition and no combining marks, so lowering A to Z is all the folding
        // it can need.
        if (caseless && c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
        out.cps += c;
        out.segmentOf.push_back(segment);
        return;
    }
    icu::UnicodeString s = in;
    // Stripping marks needs decomposition even in a literal search, since a precomposed "é" yields
    // a separate mark only once decomposed.
    const icu::Normalizer2* decompose = (!literal || diacriticless) ? nfd() : nullptr;
    UErrorCode status = U_ZERO_ERROR;
    if (decompose) s = decompose->normalize(s, status);
    if (caseless) {
        s.foldCase(U_FOLD_CASE_DEFAULT);
        // Case folding can leave text that is no longer in decomposed form, so it is normalized
        // again.
        if (decompose) s = decompose->normalize(s, status);
    }
    for (int32_t i = 0; i < s.length();) {
        UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        if (diacriticless && u_charType(c) == U_NON_SPACING_MARK) continue;
        out.cps += static_cast<char32_t>(c);
        out.segmentOf.push_back(segment);
    }
}

// The bases are the offsets of s within the whole text; with them the segment tables hold
// positions in the original, not in the substring.
Folded fold(std::string_view s, unsigned options, std::size_t unitBase = 0, std::size_t byteBase = 0) {
    Folded out;
    out.cps.reserve(s.size());
    bool literal = options & LiteralSearch;
    std::size_t unit = unitBase;
    icu::UnicodeString segment;
    auto flush = [&] {
        if (segment.isEmpty()) return;
        // The segment's start was pushed when it opened, so its number is the table size minus
        // one. This holds only if flush() runs before the next start is pushed.
        foldSegment(segment, options, static_cast<std::uint32_t>(out.segmentUnit.size() - 1), out);
        segment.remove();
    };
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t cp = decodeUtf8(s, i);
        // A combining mark joins the segment before it, so "e" followed by U+0301 is one segment.
        // A mark at the very start has no base and opens its own.
        bool starts = literal || segment.isEmpty() || u_getCombiningClass(static_cast<UChar32>(cp)) == 0;
        if (starts) {
            flush();
            out.segmentUnit.push_back(unit);
            out.segmentByte.push_back(byteBase + at);
        }
        segment.append(static_cast<UChar32>(cp));
        unit += utf16Units(cp);
    }
    flush();
    // The closing entries that let the last segment's end be read like the others.
    out.segmentUnit.push_back(unit);
    out.segmentByte.push_back(byteBase + s.size());
    return out;
}

// Matches of a folded needle in a folded text, in folded code point indexes.
struct Match {
    std::size_t first = 0, last = 0;  // inclusive
    bool found = false;
};

// The needle must not be empty, or the index of its last code point would wrap at i = 0; find()
// rules that out.
bool matchesAt(const Folded& text, const std::u32string& needle, std::size_t i) {
    if (text.cps.compare(i, needle.size(), needle) != 0) return false;
    return text.startsSegment(i) && text.endsSegment(i + needle.size() - 1);
}

// Searches within [from, to) of the folded text.
Match find(const Folded& text, const std::u32string& needle, std::size_t from, std::size_t to, unsigned options) {
    Match m;
    if (needle.empty() || to < from || to - from < needle.size()) return m;
    bool anchored = options & AnchoredSearch;
    // Inclusive: in a window from 0 to 5 a needle of two code points can start at 3 at the latest.
    // The length check above keeps the subtraction from wrapping.
    std::size_t lastStart = to - needle.size();
    if (options & BackwardsSearch) {
        // The test comes before the decrement, so i runs from lastStart down to from itself and
        // the loop ends properly when from is 0.
        for (std::size_t i = lastStart + 1; i-- > from;) {
            if (matchesAt(text, needle, i)) return {i, i + needle.size() - 1, true};
            // An anchored search tries a single position: the window's end when going backwards,
            // its start otherwise.
            if (anchored) break;
        }
    } else {
        for (std::size_t i = from; i <= lastStart; ++i) {
            if (matchesAt(text, needle, i)) return {i, i + needle.size() - 1, true};
            if (anchored) break;
        }
    }
    return m;
}

// The byte span of the search range (clamped), with its UTF-16 start.
struct Span {
    std::size_t byteBegin, byteEnd, unitBegin;
};

Span spanOf(std::string_view s, std::optional<Range> range) {
    if (!range) return {0, s.size(), 0};
    std::size_t begin = byteOffsetOfUTF16Index(s, range->location);
    // Compares by subtraction because location + length could overflow: location 5 with length
    // kNotFound ends at kNotFound.
    std::size_t endUnit = range->length > kNotFound - range->location ? kNotFound : range->end();
    std::size_t end = byteOffsetOfUTF16Index(s, endUnit);
    // Taken from the byte offset, so the two agree even when the location was clamped.
    return {begin, end, utf16IndexOfByteOffset(s, begin)};
}

std::u32string foldedNeedle(std::string_view needle, unsigned options) {
    return fold(needle, options).cps;
}

// UTF-16 code unit order, which the platform's comparisons follow: surrogates
// (supplementary characters) sort before U+E000..U+FFFF.
std::uint32_t unitOrder(char32_t c) {
    // Adding 0x110000 lifts these above U+10FFFF, the highest code point: U+FF01 becomes 0x11FF01
    // and sorts after U+1F600, as it does in UTF-16.
    if (c >= 0xE000 && c <= 0xFFFF) return c + 0x110000;
    return c;
}

bool isDigit(char32_t c) {
    return u_isdigit(static_cast<UChar32>(c));
}

ComparisonResult order(int c) {
    return c < 0   ? ComparisonResult::OrderedAscending
           : c > 0 ? ComparisonResult::OrderedDescending
                   : ComparisonResult::OrderedSame;
}

// Compares runs of digits at a[i], b[j] by value; moves past them.
int compareNumbers(const std::u32string& a, std::size_t& i, const std::u32string& b, std::size_t& j) {
    auto run = [](const std::u32string& s, std::size_t& k) {
        std::u32string digits;
        while (k < s.size() && isDigit(s[k])) {
            // Decimal digits of other scripts become ASCII ones, so equal values compare equal
            // across scripts.
            digits += static_cast<char32_t>('0' + u_charDigitValue(static_cast<UChar32>(s[k])));
            ++k;
        }
        // Leading zeros are dropped, so "007" equals "7", and runs of zeros alone become empty and
        // equal each other.
        std::size_t nonZero = digits.find_first_not_of(U'0');
        return nonZero == std::u32string::npos ? std::u32string() : digits.substr(nonZero);
    };
    std::u32string x = run(a, i), y = run(b, j);
    // Without leading zeros the longer run is the larger number, so nothing is converted to an
    // integer and runs of any length work.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
}

// Collators are costly to make: one per thread, locale and mode.
enum class Collation { Tertiary, CaseInsensitive, Standard };

ComparisonResult collate(std::string_view a, std::string_view b, const Locale& locale, Collation mode) {
    // Per thread, so collators are used without a lock.
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> cache;
    std::string key = locale.identifier() + "#" + std::to_string(static_cast<int>(mode));
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(detail::icuLocale(locale), status));
        // A locale without a usable collator falls back to the root locale's.
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) {
            // Tertiary strength tells "a" from "A"; secondary ignores case but still tells "e"
            // from "é".
            c->setStrength(mode == Collation::Tertiary ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
            if (mode == Collation::Standard) c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        // A null collator is cached too, so a failed creation is not repeated; such a key compares
        // by bytes from then on.
        it = cache.emplace(key, std::move(c)).first;
    }
    if (!it->second) return order(std::string_view(a).compare(b));
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = it->second->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return order(a.compare(b));
    return r == UCOL_LESS      ? ComparisonResult::OrderedAscending
           : r == UCOL_GREATER ? ComparisonResult::OrderedDescending
                               : ComparisonResult::OrderedSame;
}

}  // namespace

Range rangeOfString(std::string_view s, std::string_view needle, unsigned options, std::optional<Range> searchRange) {
    if (needle.empty() || s.empty()) return Range::notFound();
    Span span = spanOf(s, searchRange);
    // Plain literal search on bytes gives the same match as on code points.
    if ((options & (LiteralSearch | CaseInsensitiveSearch | DiacriticInsensitiveSearch)) == LiteralSearch &&
        !(options & AnchoredSearch)) {
        std::string_view hay = s.substr(span.byteBegin, span.byteEnd - span.byteBegin);
        std::size_t pos = options & BackwardsSearch ? hay.rfind(needle) : hay.find(needle);
        if (pos == std::string_view::npos) return Range::notFound();
        return Range(utf16IndexOfByteOffset(s, span.byteBegin + pos), utf16Length(needle));
    }
    // No byte base is passed, because only the UTF-16 table is read below.
    Folded text = fold(s.substr(span.byteBegin, span.byteEnd - span.byteBegin), options, span.unitBegin);
    // A needle made only of nonspacing marks folds to nothing when marks are stripped, and find()
    // then reports no match.
    Match m = find(text, foldedNeedle(needle, options), 0, text.cps.size(), options);
    if (!m.found) return Range::notFound();
    std::size_t begin = text.segmentUnit[text.segmentOf[m.first]];
    // The range covers whole segments of the original, so its length can differ from the needle's:
    // a caseless "ss" found in "ß" has length 1.
    std::size_t end = text.segmentUnit[text.segmentOf[m.last] + 1];
    return Range(begin, end - begin);
}

bool containsString(std::string_view s, std::string_view needle, unsigned options) {
    return rangeOfString(s, needle, options).found();
}

bool localizedCaseInsensitiveContainsString(std::string_view s, std::string_view needle) {
    return rangeOfString(s, needle, CaseInsensitiveSearch).found();
}

std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement, unsigned options,
                                                 std::optional<Range> searchRange) {
    if (target.empty() || s.empty()) return std::string(s);
    Span span = spanOf(s, searchRange);
    Folded text =
        fold(s.substr(span.byteBegin, span.byteEnd - span.byteBegin), options, span.unitBegin, span.byteBegin);
    std::u32string needle = foldedNeedle(target, options);
    // Byte spans of the matches, searched as repeated searches over what is left.
    std::vector<std::pair<std::size_t, std::size_t>> hits;
    // The text is folded once and just this window shrinks, so replacements are never searched
    // themselves. Each match takes at least one code point out of it, which ends the loop.
    std::size_t from = 0, to = text.cps.size();
    while (true) {
        // With AnchoredSearch each further match must touch the one before: replacing "a" by "x"
        // turns "aab" into "xxb", but "aba" into "xba".
        Match m = find(text, needle, from, to, options);
        if (!m.found) break;
        hits.emplace_back(text.segmentByte[text.segmentOf[m.first]], text.segmentByte[text.segmentOf[m.last] + 1]);
        // The direction decides between overlapping candidates: in "aaa" a backwards search for
        // "aa" leaves the first "a", a forwards one the last.
        if (options & BackwardsSearch)
            to = m.first;
        else
            from = m.last + 1;
    }
    // The copying below needs the hits in ascending order.
    if (options & BackwardsSearch) std::reverse(hits.begin(), hits.end());
    std::string out;
    std::size_t at = 0;
    for (auto [begin, end] : hits) {
        // Hits are byte offsets in all of s, so text outside the search range is copied unchanged.
        out.append(s.substr(at, begin - at));
        out.append(replacement);
        at = end;
    }
    out.append(s.substr(at));
    return out;
}

ComparisonResult compare(std::string_view a, std::string_view b, unsigned options) {
    // Only this exact value takes the shortcut; LiteralSearch together with another option goes
    // through folding.
    if (options == LiteralSearch) {
        // UTF-8 byte order is code point order; fix up to UTF-16 order.
        std::u16string x = utf16(a), y = utf16(b);
        return order(x.compare(y));
    }
    std::u32string x = fold(a, options).cps, y = fold(b, options).cps;
    bool numeric = options & NumericSearch;
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (numeric && isDigit(x[i]) && isDigit(y[j])) {
            // "file2" sorts before "file10" here, since 2 is less than 10. On equal values both
            // indexes are already past their runs, so the loop just goes on.
            if (int c = compareNumbers(x, i, y, j)) return order(c);
            continue;
        }
        if (x[i] != y[j])
            return unitOrder(x[i]) < unitOrder(y[j]) ? ComparisonResult::OrderedAscending
                                                     : ComparisonResult::OrderedDescending;
        ++i;
        ++j;
    }
    // One text is a prefix of the other in folded form; the shorter one sorts first.
    if (i < x.size()) return ComparisonResult::OrderedDescending;
    if (j < y.size()) return ComparisonResult::OrderedAscending;
    return ComparisonResult::OrderedSame;
}

ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b) {
    return compare(a, b, CaseInsensitiveSearch);
}

// Full case folding and decomposition apply, so "STRASSE" equals "straße", and precomposed and
// decomposed "é" are equal.
bool isEqualIgnoringCase(std::string_view a, std::string_view b) {
    return caseInsensitiveCompare(a, b) == ComparisonResult::OrderedSame;
}

ComparisonResult localizedCompare(std::string_view a, std::string_view b) {
    return localizedCompare(a, b, Locale::current());
}
ComparisonResult localizedCompare(std::string_view a, std::string_view b, const Locale& locale) {
    return collate(a, b, locale, Collation::Tertiary);
}
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    return localizedCaseInsensitiveCompare(a, b, Locale::current());
}
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const Locale& locale) {
    return collate(a, b, locale, Collation::CaseInsensitive);
}
ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b) {
    return localizedStandardCompare(a, b, Locale::current());
}
// Digit runs compare by value in this mode, and letter case makes no difference.
ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b, const Locale& locale) {
    return collate(a, b, locale, Collation::Standard);
}

}  // namespace pf
