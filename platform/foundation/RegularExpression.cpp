/*
 * Compiles UTF-8 patterns with ICU and runs them over UTF-8 text. Both are converted to ICU's
 * UTF-16 strings, so result ranges count UTF-16 units, not bytes. create compiles once and keeps
 * the pattern in a shared, constant Compiled; each match call then builds its own Search, a
 * matcher with its own copy of the text, so calls share no matching state. evaluateMatches needs
 * no object and keeps its compiled patterns in a thread-local map. When ICU cannot make a matcher,
 * the match methods answer as if nothing matched.
 */
#include "platform/foundation/RegularExpression.h"

#include <unicode/regex.h>

#include <algorithm>
#include <map>

#include "platform/foundation/detail/Icu.h"

namespace pf {

// Regex errors are reported as the platform's formatting error.
inline constexpr long kFormattingError = 2048;

// Defined here so that the header needs no ICU types.
struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Bits without an ICU counterpart below are ignored. Options 17 (1 | 16) give case-insensitive
// plus multiline.
uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & RegularExpression::CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpression::AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & RegularExpression::IgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & RegularExpression::DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & RegularExpression::AnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & RegularExpression::UseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpression::UseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// Returns null when ICU rejects the pattern, and then fills why unless it is null.
std::shared_ptr<const RegularExpression::Compiled> compile(std::string_view pattern, unsigned options,
                                                           std::string* why) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(detail::toUnicode(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (why) *why = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
        return nullptr;
    }
    auto out = std::make_shared<RegularExpression::Compiled>();
    out->pattern = std::move(compiled);
    return out;
}

// A matcher over a text, limited to a UTF-16 range when one is given.
struct Search {
    // Must be declared before the matcher, which refers to this string instead of copying it: the
    // text has to be built first and destroyed last.
    icu::UnicodeString text;
    std::unique_ptr<icu::RegexMatcher> matcher;

    Search(const icu::RegexPattern& pattern, std::string_view input, std::optional<Range> range)
        : text(detail::toUnicode(input)) {
        UErrorCode status = U_ZERO_ERROR;
        matcher.reset(pattern.matcher(text, status));
        if (U_FAILURE(status)) {
            matcher.reset();
            return;
        }
        if (range) {
            // Clamped to the text, as a search range past the end finds nothing.
            auto length = static_cast<std::size_t>(text.length());
            std::size_t begin = std::min(range->location, length);
            // Comparing with what remains avoids adding a huge length to begin, which could wrap.
            // In a text of 10 units, location 4 leaves 6, so length 20 gives end 10 and length 3
            // gives end 7.
            std::size_t end = range->length >= length - begin ? length : begin + range->length;
            // By ICU's defaults, ^ and $ match at the region's edges and look-behind does not see
            // past them. Positions found still count from the start of the whole text.
            matcher->region(static_cast<int64_t>(begin), static_cast<int64_t>(end), status);
        }
    }

    // Call only after a successful find. ICU reports start -1 for a group that took no part, and
    // its slot is kept so that indexes stay equal to group numbers: (a)|(b) on "b" gives (0,1),
    // not found, (0,1).
    TextCheckingResult current() const {
        TextCheckingResult result;
        UErrorCode status = U_ZERO_ERROR;
        for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
            int32_t start = matcher->start(group, status);
            int32_t end = matcher->end(group, status);
            if (U_FAILURE(status) || start < 0)
                result.ranges.push_back(Range::notFound());
            else
                result.ranges.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        }
        return result;
    }
};

}  // namespace

// compiled must not be null, as the methods dereference it without a check; create returns before
// this point when compiling failed.
RegularExpression::RegularExpression(std::string pattern, unsigned options, std::shared_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<RegularExpression> RegularExpression::create(std::string_view pattern, unsigned options,
                                                             ErrorPtr* error) {
    std::string why;
    auto compiled = compile(pattern, options, &why);
    if (!compiled) {
        if (error)
            *error = Error::create(
                kCocoaErrorDomain, kFormattingError,
                Dictionary{{kLocalizedDescriptionKey, "The value \"" + std::string(pattern) + "\" is invalid."},
                           {"NSInvalidValue", std::string(pattern)},
                           {kLocalizedFailureReasonErrorKey, why}});
        return nullptr;
    }
    return std::make_shared<RegularExpression>(std::string(pattern), options, std::move(compiled));
}

std::size_t RegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    // Made without any text, just to ask for the group count; (a)(?:b)(c) gives 2.
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(status));
    return U_SUCCESS(status) && m ? static_cast<std::size_t>(m->groupCount()) : 0;
}

bool RegularExpression::matchesEntirely(std::string_view text) const {
    Search search(*compiled_->pattern, text, std::nullopt);
    if (!search.matcher) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Unlike find, this backtracks until the match spans the whole text: a|ab matches "ab" here,
    // though find would stop at "a".
    bool matched = search.matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

std::optional<TextCheckingResult> RegularExpression::firstMatch(std::string_view text,
                                                                std::optional<Range> range) const {
    Search search(*compiled_->pattern, text, range);
    if (!search.matcher || !search.matcher->find()) return std::nullopt;
    return search.current();
}

Range RegularExpression::rangeOfFirstMatch(std::string_view text, std::optional<Range> range) const {
    auto match = firstMatch(text, range);
    return match ? match->range() : Range::notFound();
}

// Each find goes on from the end of the last match, and ICU steps one character on after an empty
// one, so the loop ends. For a* on "baa" the ranges are (0,0), (1,2) and (3,0).
std::vector<TextCheckingResult> RegularExpression::matches(std::string_view text, std::optional<Range> range) const {
    std::vector<TextCheckingResult> out;
    Search search(*compiled_->pattern, text, range);
    if (!search.matcher) return out;
    while (search.matcher->find()) out.push_back(search.current());
    return out;
}

std::size_t RegularExpression::numberOfMatches(std::string_view text, std::optional<Range> range) const {
    std::size_t count = 0;
    Search search(*compiled_->pattern, text, range);
    if (!search.matcher) return 0;
    while (search.matcher->find()) ++count;
    return count;
}

// With pattern (\d+) and template <$1>, "a12" becomes "a<12>". A failure part-way gives back the
// input, not a half-replaced text.
std::string RegularExpression::stringByReplacingMatches(std::string_view text, std::string_view templ) const {
    Search search(*compiled_->pattern, text, std::nullopt);
    if (!search.matcher) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = search.matcher->replaceAll(detail::toUnicode(templ), status);
    if (U_FAILURE(status)) return std::string(text);
    return detail::toUtf8(out);
}

// Space and # are escaped too, so they stay literal under AllowCommentsAndWhitespace. Bytes of
// multi-byte UTF-8 characters are never in the ASCII list and pass through whole.
std::string RegularExpression::escapedPatternForString(std::string_view text) {
    static const std::string_view kSpecial = "\\^$.|?*+()[]{}-/#&~ \t\n";
    std::string out;
    for (char c : text) {
        if (kSpecial.find(c) != std::string_view::npos) {
            // Tab and newline become a backslash and a letter, so they skip the general backslash
            // below.
            if (c == '\t') {
                out += "\\t";
                continue;
            }
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += '\\';
        }
        out += c;
    }
    return out;
}

// "$5" becomes "\$5", which inserts a dollar sign and a 5 instead of group 5.
std::string RegularExpression::escapedTemplateForString(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '$') out += '\\';
        out += c;
    }
    return out;
}

std::string RegularExpression::description() const {
    return "<RegularExpression: " + pattern_ + " options " + std::to_string(options_) + ">";
}

bool evaluateMatches(std::string_view text, std::string_view pattern, unsigned options) {
    // The predicates of list screens test the same few patterns over and over.
    constexpr std::size_t kCachedPatterns = 32;
    // Per thread, so no lock is needed. Options are part of the key, since the same pattern
    // compiles differently under others.
    thread_local std::map<std::pair<std::string, unsigned>, std::shared_ptr<const RegularExpression::Compiled>> cache;
    std::pair<std::string, unsigned> key(std::string(pattern), options);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The 33rd distinct key empties the whole map before it goes in, which bounds memory
        // without tracking use.
        if (cache.size() >= kCachedPatterns) cache.clear();
        // A failed compile is stored as null, so a bad pattern is not compiled again on each call.
        // compile reads pattern, not key, whose string is moved into the map.
        it = cache.emplace(std::move(key), compile(pattern, options, nullptr)).first;
    }
    if (!it->second) return false;
    Search search(*it->second->pattern, text, std::nullopt);
    if (!search.matcher) return false;
    UErrorCode status = U_ZERO_ERROR;
    bool matched = search.matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

}  // namespace pf
