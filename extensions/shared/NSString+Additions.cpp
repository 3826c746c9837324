#include "extensions/shared/NSString+Additions.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

namespace vle {

namespace {

constexpr std::size_t kMinimumEmailAddressLength = 6;

}  // namespace

bool isValidEmailAddressFormat(std::string_view text) {
    if (pf::utf16Length(text) < kMinimumEmailAddressLength || isNilOrEmpty(text)) return false;
    // \A and \z: a trailing line break is not part of an address.
    static const auto expression =
        pf::RegularExpression::create(R"(\A[a-z0-9]+([-._+][a-z0-9]+)*@([a-z0-9]+(-[a-z0-9]+)*\.)+[a-z]{2,4}\z)",
                                      pf::RegularExpression::CaseInsensitive);
    return expression && expression->firstMatch(text).has_value();
}

bool isValidPasswordFormat(std::string_view text) {
    return pf::evaluateMatches(text, R"(^\S{4,64}$)");
}

}  // namespace vle
