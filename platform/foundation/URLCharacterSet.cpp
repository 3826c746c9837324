/*
 * Builds the sets of ASCII characters that may stand unescaped in each part of a URL, as tables of
 * 128 bits. Each named set starts from the letters and digits and adds its punctuation. adding and
 * removing change a copy, so calls can be chained. "%" is in none of the named sets.
 */
#include "platform/foundation/URLCharacterSet.h"

namespace pf {

namespace {

constexpr std::string_view kAlphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

URLCharacterSet alnumPlus(std::string_view extra) {
    return URLCharacterSet::alphanumerics().adding(extra);
}

}  // namespace

URLCharacterSet::URLCharacterSet(std::string_view characters) {
    // The unsigned type matters: where char is signed, a non-ASCII byte would be negative, pass
    // the test below and index outside the bitset.
    for (unsigned char c : characters)
        if (c < 128) bits_.set(c);
}

URLCharacterSet URLCharacterSet::adding(std::string_view characters) const {
    URLCharacterSet out = *this;
    for (unsigned char c : characters)
        if (c < 128) out.bits_.set(c);
    return out;
}

URLCharacterSet URLCharacterSet::removing(std::string_view characters) const {
    URLCharacterSet out = *this;
    for (unsigned char c : characters)
        if (c < 128) out.bits_.reset(c);
    return out;
}

URLCharacterSet URLCharacterSet::alphanumerics() {
    return URLCharacterSet(kAlphanumerics);
}
URLCharacterSet URLCharacterSet::URLQueryAllowed() {
    return alnumPlus("!$&'()*+,-./:;=?@_~");
}
// "?" is left out because it would start the query.
URLCharacterSet URLCharacterSet::URLPathAllowed() {
    return alnumPlus("!$&'()*+,-./:=@_~");
}
URLCharacterSet URLCharacterSet::URLHostAllowed() {
    return alnumPlus("!$&'()*+,-.:;=[]_~");
}
URLCharacterSet URLCharacterSet::URLFragmentAllowed() {
    return alnumPlus("!$&'()*+,-./:;=?@_~");
}
// ":" is left out because the first colon ends the user and starts the password.
URLCharacterSet URLCharacterSet::URLUserAllowed() {
    return alnumPlus("!$&'()*+,-.;=_~");
}
URLCharacterSet URLCharacterSet::URLPasswordAllowed() {
    return alnumPlus("!$&'()*+,-.;=_~");
}

}  // namespace pf
