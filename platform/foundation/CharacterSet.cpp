/*
 * Wraps ICU sets of code points as immutable values. Every way of building a set ends in frozen(),
 * and the resulting Impl is shared by all copies of a CharacterSet. Nothing changes an Impl
 * afterwards, which is what lets threads test membership without a lock.
 */
#include "platform/foundation/CharacterSet.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "platform/foundation/detail/Icu.h"

namespace pf {

struct CharacterSet::Impl {
    icu::UnicodeSet set;
};

namespace {

std::shared_ptr<const CharacterSet::Impl> frozen(icu::UnicodeSet set) {
    auto impl = std::make_shared<CharacterSet::Impl>();
    impl->set = std::move(set);
    // Freezing comes last, since ICU ignores changes to a frozen set.
    impl->set.freeze();
    return impl;
}

std::shared_ptr<const CharacterSet::Impl> fromPattern(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString(pattern, -1, US_INV), status);
    // A pattern that fails to parse gives an empty set, not an error.
    if (U_FAILURE(status)) set.clear();
    return frozen(std::move(set));
}

}  // namespace

// The local static is built on the first call, once even if threads race; later calls only copy
// the shared pointer.
#define PF_STANDARD_SET(name, pattern)                 \
    CharacterSet CharacterSet::name() {                \
        static const auto impl = fromPattern(pattern); \
        return CharacterSet(impl);                     \
    }

// The doubled backslashes leave the escapes for ICU's pattern parser to read.
PF_STANDARD_SET(whitespaceCharacterSet, "[\\p{Zs}\\u0009]")
PF_STANDARD_SET(whitespaceAndNewlineCharacterSet, "[\\p{Z}\\u0009-\\u000D\\u0085]")
PF_STANDARD_SET(newlineCharacterSet, "[\\u000A-\\u000D\\u0085\\u2028\\u2029]")
PF_STANDARD_SET(decimalDigitCharacterSet, "[\\p{Nd}]")
PF_STANDARD_SET(letterCharacterSet, "[\\p{L}\\p{M}]")
PF_STANDARD_SET(alphanumericCharacterSet, "[\\p{L}\\p{M}\\p{N}]")
PF_STANDARD_SET(uppercaseLetterCharacterSet, "[\\p{Lu}\\p{Lt}]")
PF_STANDARD_SET(lowercaseLetterCharacterSet, "[\\p{Ll}]")
PF_STANDARD_SET(punctuationCharacterSet, "[\\p{P}]")
PF_STANDARD_SET(symbolCharacterSet, "[\\p{S}]")
PF_STANDARD_SET(controlCharacterSet, "[\\p{Cc}\\p{Cf}]")

#undef PF_STANDARD_SET

CharacterSet CharacterSet::characterSetWithCharactersInString(std::string_view characters) {
    icu::UnicodeSet set;
    // addAll adds each code point by itself; add would make the whole text a single string
    // element.
    set.addAll(detail::toUnicode(characters));
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::characterSetWithRange(char32_t first, char32_t last) {
    icu::UnicodeSet set;
    // A reversed range gives an empty set, and an end past Unicode is cut: 0x10FFF0 to 0x110000
    // stops at 0x10FFFF.
    if (first <= last && first <= 0x10FFFF)
        set.add(static_cast<UChar32>(first), static_cast<UChar32>(last > 0x10FFFF ? 0x10FFFF : last));
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::invertedSet() const {
    // A copy of a frozen set stays frozen; complement a thawed clone.
    std::unique_ptr<icu::UnicodeSet> set(impl_->set.cloneAsThawed());
    set->complement();
    return CharacterSet(frozen(std::move(*set)));
}

bool CharacterSet::characterIsMember(char32_t c) const {
    // The range test comes before the cast, because UChar32 is signed and 0xFFFFFFFF would turn
    // into -1.
    return c <= 0x10FFFF && impl_->set.contains(static_cast<UChar32>(c));
}

}  // namespace pf
