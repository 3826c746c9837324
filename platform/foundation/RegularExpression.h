#pragma once

// Regular expressions with ICU's syntax and semantics (\A, \z, look-behind,
// possessive quantifiers, Unicode properties), as the platform's are.
// Ranges are in UTF-16 code units of the searched text.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Range.h"

namespace pf {

/// The ranges of one match: index 0 the whole match, then each capture group
/// (not found for a group that took no part).
struct TextCheckingResult {
    std::vector<Range> ranges;

    Range range() const { return rangeAtIndex(0); }
    Range rangeAtIndex(std::size_t index) const { return index < ranges.size() ? ranges[index] : Range::notFound(); }
    std::size_t numberOfRanges() const { return ranges.size(); }
};

class RegularExpression : public Object {
public:
    /// Options, with the platform's values; combine with |.
    enum Options : unsigned {
        CaseInsensitive = 1u << 0,
        AllowCommentsAndWhitespace = 1u << 1,
        IgnoreMetacharacters = 1u << 2,
        DotMatchesLineSeparators = 1u << 3,
        AnchorsMatchLines = 1u << 4,
        UseUnixLineSeparators = 1u << 5,
        UseUnicodeWordBoundaries = 1u << 6,
    };

    /// None for a pattern that does not compile; the error then says why
    /// (Cocoa domain, code 2048).
    static std::shared_ptr<RegularExpression> create(std::string_view pattern, unsigned options = 0,
                                                     ErrorPtr* error = nullptr);
    ~RegularExpression() override;

    const std::string& pattern() const { return pattern_; }
    unsigned options() const { return options_; }
    std::size_t numberOfCaptureGroups() const;

    /// True when the whole text matches ("SELF MATCHES").
    bool matchesEntirely(std::string_view text) const;
    /// The first match in the text, or in a UTF-16 range of it.
    std::optional<TextCheckingResult> firstMatch(std::string_view text,
                                                 std::optional<Range> range = std::nullopt) const;
    Range rangeOfFirstMatch(std::string_view text, std::optional<Range> range = std::nullopt) const;
    std::vector<TextCheckingResult> matches(std::string_view text, std::optional<Range> range = std::nullopt) const;
    std::size_t numberOfMatches(std::string_view text, std::optional<Range> range = std::nullopt) const;
    /// Every match replaced by the template ("$1" is group 1, "\\$" a dollar
    /// sign). A template that names a missing group leaves the text unchanged.
    std::string stringByReplacingMatches(std::string_view text, std::string_view templ) const;

    /// The text as a pattern that matches it literally.
    static std::string escapedPatternForString(std::string_view text);
    /// The text as a template that inserts it literally.
    static std::string escapedTemplateForString(std::string_view text);

    std::string description() const override;

    struct Compiled;
    RegularExpression(std::string pattern, unsigned options, std::shared_ptr<const Compiled> compiled);

private:
    std::string pattern_;
    unsigned options_;
    std::shared_ptr<const Compiled> compiled_;
};

/// The predicate "SELF MATCHES pattern": the whole text matches. A pattern
/// that does not compile matches nothing. Compiled patterns are kept per thread.
bool evaluateMatches(std::string_view text, std::string_view pattern, unsigned options = 0);

}  // namespace pf
