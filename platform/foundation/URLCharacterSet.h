#pragma once

#include <bitset>
#include <string_view>

namespace pf {

/// A set of ASCII characters, as the URL percent-escaping sets of the
/// platform are: every byte outside the set (and every non-ASCII byte) is
/// escaped. The platform's alphanumerics also hold non-ASCII letters, but a
/// URL escapes those anyway, so ASCII letters and digits stand for them here.
class URLCharacterSet {
public:
    constexpr URLCharacterSet() = default;
    explicit URLCharacterSet(std::string_view characters);

    static URLCharacterSet alphanumerics();
    static URLCharacterSet URLQueryAllowed();
    static URLCharacterSet URLPathAllowed();
    static URLCharacterSet URLHostAllowed();
    static URLCharacterSet URLFragmentAllowed();
    static URLCharacterSet URLUserAllowed();
    static URLCharacterSet URLPasswordAllowed();

    bool contains(unsigned char c) const { return c < 128 && bits_.test(c); }
    URLCharacterSet adding(std::string_view characters) const;
    URLCharacterSet removing(std::string_view characters) const;

    bool operator==(const URLCharacterSet&) const = default;

private:
    std::bitset<128> bits_;
};

}  // namespace pf
