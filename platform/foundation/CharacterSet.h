#pragma once

#include <memory>
#include <string_view>

namespace pf {

/// An immutable set of Unicode code points, with the platform's standard sets.
/// Copies share their contents; safe to use from any thread.
class CharacterSet {
public:
    /// Space separators (Unicode Zs) and the tab; line feeds are not in it.
    static CharacterSet whitespaceCharacterSet();
    /// All separators (Z*), U+0009 to U+000D and U+0085.
    static CharacterSet whitespaceAndNewlineCharacterSet();
    /// U+000A to U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlineCharacterSet();
    /// Decimal digits of every script (Nd).
    static CharacterSet decimalDigitCharacterSet();
    /// Letters and marks (L*, M*).
    static CharacterSet letterCharacterSet();
    /// Letters, marks and numbers (L*, M*, N*).
    static CharacterSet alphanumericCharacterSet();
    /// Upper- and title-case letters (Lu, Lt).
    static CharacterSet uppercaseLetterCharacterSet();
    static CharacterSet lowercaseLetterCharacterSet();
    static CharacterSet punctuationCharacterSet();
    static CharacterSet symbolCharacterSet();
    /// Controls and format characters (Cc, Cf).
    static CharacterSet controlCharacterSet();
    /// The code points of a UTF-8 text.
    static CharacterSet characterSetWithCharactersInString(std::string_view characters);
    /// The code points first to last, inclusive.
    static CharacterSet characterSetWithRange(char32_t first, char32_t last);

    CharacterSet invertedSet() const;
    bool characterIsMember(char32_t c) const;

    struct Impl;

private:
    explicit CharacterSet(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace pf
