/*
 * Folds, orders and matches UTF-8 text, going to ICU where bytes alone do not settle the result.
 * foldString gives the folded form, which compareStrings uses for its case-insensitive order and
 * regexMatches for a value whose diacritics are to be ignored. compareStrings falls back to byte
 * order when ICU gives no collator or fails. likeMatches turns both sides into code points and
 * hands them to one glob matcher. Collators and compiled patterns are kept per thread, so no locks
 * are taken, and each thread builds its own.
 */
#include "platform/store/internal/Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <unordered_map>

#include "platform/store/Predicate.h"

namespace pf::store_internal {

namespace {

// The loop variable is unsigned char on purpose: where plain char is signed, a byte such as 0xC3
// would be negative and pass the test.
bool isASCII(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Returns a collator owned by the calling thread, or null for comparisons that are not localized
// and when ICU cannot create one. A failed creation leaves the slot empty, so the next call tries
// again.
icu::Collator* collator(SortDescriptor::Comparison comparison) {
    struct Collators {
        std::unique_ptr<icu::Collator> tertiary, secondary, standard;
    };
    // The default locale is read when a thread first needs a given collator. A later change of
    // locale does not reach collators that already exist.
    thread_local Collators c;
    auto make = [](icu::Collator::ECollationStrength strength, bool numeric) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status) || !coll) return std::unique_ptr<icu::Collator>();
        coll->setStrength(strength);
        // Numeric collation compares runs of digits as numbers, so "file2" sorts before "file10".
        if (numeric) coll->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return coll;
    };
    switch (comparison) {
        case SortDescriptor::Comparison::LocalizedCompare:
            if (!c.tertiary) c.tertiary = make(icu::Collator::TERTIARY, false);
            return c.tertiary.get();
        case SortDescriptor::Comparison::LocalizedCaseInsensitiveCompare:
            if (!c.secondary) c.secondary = make(icu::Collator::SECONDARY, false);
            return c.secondary.get();
        case SortDescriptor::Comparison::LocalizedStandardCompare:
            if (!c.standard) c.standard = make(icu::Collator::SECONDARY, true);
            return c.standard.get();
        default:
            return nullptr;
    }
}

int sign(int c) {
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Code points of a UTF-8 string (invalid bytes become U+FFFD).
std::u32string textCodePoints(std::string_view s) {
    std::u32string out;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        // A code point outside the basic plane takes two UTF-16 units, so the step is 1 or 2. A
        // fixed step of 1 would read the second half of a pair as a character of its own.
        i += U16_LENGTH(c);
    }
    return out;
}

// Greedy matching that remembers only the latest star. On a mismatch the star takes one more
// character and matching resumes just after it. With value "abcbd" and pattern "a*bd", the star
// first takes nothing, "b" matches, "d" fails against "c", and the star grows until it holds "bc"
// and "bd" matches the end. Earlier stars never need another try, so there is no recursion.
bool globMatch(const std::u32string& v, const std::u32string& p) {
    std::size_t vi = 0, pi = 0, starP = std::u32string::npos, starV = 0;
    while (vi < v.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starV = vi;
            continue;
        }
        if (pi < p.size()) {
            char32_t pc = p[pi];
            std::size_t step = 1;
            // Decided before the escape is looked at, so "\?" matches only a real question mark. A
            // backslash that ends the pattern has nothing to escape and matches itself.
            bool any = pc == U'?';
            if (pc == U'\\' && pi + 1 < p.size()) {
                pc = p[pi + 1];
                step = 2;
            }
            if (any || pc == v[vi]) {
                pi += step;
                ++vi;
                continue;
            }
        }
        if (starP == std::u32string::npos) return false;
        pi = starP + 1;
        vi = ++starV;
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    // The value is used up here; the match holds only if nothing but stars was left in the
    // pattern. An empty value therefore matches "" and "*" but not "?".
    return pi == p.size();
}

}  // namespace

std::string foldString(std::string_view s, unsigned options) {
    // Other option bits are dropped first, so a caller may pass its whole option set; with neither
    // folding bit set the text comes back unchanged.
    options &= Predicate::CaseInsensitive | Predicate::DiacriticInsensitive;
    if (!options) return std::string(s);
    // ASCII text has no diacritics to remove, so lowering A-Z is all the folding it can need and
    // ICU is skipped.
    if (isASCII(s)) {
        std::string out(s);
        if (options & Predicate::CaseInsensitive) {
            for (char& c : out) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    UErrorCode status = U_ZERO_ERROR;
    if (options & Predicate::DiacriticInsensitive) {
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            // Decomposing splits a letter from its marks: "é" becomes "e" and U+0301, and dropping
            // the nonspacing mark leaves "e". Composing again afterwards brings what remains, such
            // as Hangul syllables, back to one form.
            icu::UnicodeString decomposed = nfd->normalize(u, status);
            if (U_SUCCESS(status)) {
                icu::UnicodeString stripped;
                for (int32_t i = 0; i < decomposed.length();) {
                    UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
                    i += U16_LENGTH(c);
                }
                const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
                u = U_SUCCESS(status) ? nfc->normalize(stripped, status) : stripped;
            }
        }
    }
    // Full case folding may change the length, as "ß" becomes "ss", so offsets into the original
    // do not carry over to the result.
    if (options & Predicate::CaseInsensitive) u.foldCase();
    std::string out;
    u.toUTF8String(out);
    return out;
}

int compareStrings(std::string_view a, std::string_view b, SortDescriptor::Comparison comparison) {
    switch (comparison) {
        case SortDescriptor::Comparison::Compare:
            return sign(a.compare(b));
        case SortDescriptor::Comparison::CaseInsensitiveCompare: {
            int c = foldString(a, Predicate::CaseInsensitive).compare(foldString(b, Predicate::CaseInsensitive));
            // Strings that differ only in case are then ordered by their bytes, so "A" comes
            // before "a" and 0 is returned only for identical strings. The localized comparisons
            // have no such tie-break.
            return c != 0 ? sign(c) : sign(a.compare(b));
        }
        default: {
            icu::Collator* coll = collator(comparison);
            if (!coll) return sign(a.compare(b));
            UErrorCode status = U_ZERO_ERROR;
            auto r = coll->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
            if (U_FAILURE(status)) return sign(a.compare(b));
            return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
        }
    }
}

bool likeMatches(std::string_view value, std::string_view pattern) {
    // Widening ASCII bytes gives the same code points as the ICU route at less cost. Both sides
    // must be ASCII; otherwise both are decoded, so that "?" stands for one code point and not one
    // byte.
    if (isASCII(value) && isASCII(pattern)) {
        std::u32string v(value.begin(), value.end()), p(pattern.begin(), pattern.end());
        return globMatch(v, p);
    }
    return globMatch(textCodePoints(value), textCodePoints(pattern));
}

bool regexMatches(std::string_view value, std::string_view pattern, unsigned options) {
    // Compiled patterns are kept per thread; the set of patterns is small.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::RegexPattern>> cache;
    // The case flag is part of the key because it changes the compiled pattern. The diacritic
    // option is not, as it only affects the value.
    std::string cacheKey = std::to_string(options & Predicate::CaseInsensitive) + ":" + std::string(pattern);
    auto it = cache.find(cacheKey);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse;
        uint32_t flags = (options & Predicate::CaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), flags,
            parse, status));
        // A pattern that does not compile is cached as null, so later calls return false without
        // compiling it again.
        if (U_FAILURE(status)) compiled.reset();
        // The whole cache is emptied before an insert that finds more than 256 entries, so it
        // holds 257 at most. Clearing invalidates iterators, which is why the next line sets it
        // afresh.
        if (cache.size() > 256) cache.clear();
        it = cache.emplace(cacheKey, std::move(compiled)).first;
    }
    if (!it->second) return false;
    std::string subject = (options & Predicate::DiacriticInsensitive)
                              ? foldString(value, Predicate::DiacriticInsensitive)
                              : std::string(value);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string and does not copy it, so it must be a named variable that
    // outlives the matcher.
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(subject);
    std::unique_ptr<icu::RegexMatcher> matcher(it->second->matcher(u, status));
    if (U_FAILURE(status) || !matcher) return false;
    bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

}  // namespace pf::store_internal
