#pragma once

// printf-style formatting with the platform's conversions, checked against
// the argument types at run time:
//
//   %@            the description of a pf::Value, an Object, a string or a number
//   %d %i %D      signed integers; %u %U %x %X %o %O unsigned (with hh h l ll q j z t L)
//   %f %F %e %E %g %G %a %A   reals (integers are widened)
//   %c            an 8-bit character (bytes past 0x7F read as Latin-1)
//   %C            a UTF-16 unit or a code point
//   %s %S         text (UTF-8, UTF-16, or a C string; a null C string prints "(null)")
//   %p            an address ("0x0" for null)
//   %%            a percent sign
//
// with flags (- + space # 0), widths and precisions ("%02d", "%-10s",
// "%5.2f", "%*d", "%.*s"), and positional arguments ("%2$@ %1$@") for
// reordered translations. Widths and precisions of text count UTF-16 units.
// An argument of the wrong kind prints "%!d(string)", a missing one
// "%!d(missing)"; surplus arguments are ignored; "%n" and unknown
// conversions are copied as they stand. Nothing is ever read past the
// arguments given.
//
// The format must be a literal or a string-table entry, never text that came
// from a user, a file or a peer: such text goes in as an argument ("%@").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

namespace detail {

/// One argument of pf::format, as the formatter sees it.
struct FormatArg {
    enum class Kind : std::uint8_t { Signed, Unsigned, Real, CString, String, Utf16, Pointer, Object, Value };
    Kind kind = Kind::Signed;
    std::uint8_t size = 8;  // bytes of an integer argument's type
    bool isBool = false;
    bool isNull = false;  // a null C or UTF-16 string pointer
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    std::string_view str;
    std::u16string_view u16;
    const void* pointer = nullptr;
    const pf::Object* object = nullptr;
    const pf::Value* value = nullptr;
    pf::Value owned;  // a container or date given directly

    const pf::Value& valueRef() const { return value ? *value : owned; }
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
inline constexpr bool kDependentFalse = false;

template <class T>
FormatArg makeFormatArg(const T& v) {
    using D = std::remove_cv_t<T>;
    using K = FormatArg::Kind;
    FormatArg a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = K::Signed;
        a.i = v ? 1 : 0;
        a.size = 1;
        a.isBool = true;
    } else if constexpr (std::is_enum_v<D>) {
        return makeFormatArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_integral_v<D>) {
        if constexpr (std::is_signed_v<D>) {
            a.kind = K::Signed;
            a.i = static_cast<long long>(v);
        } else {
            a.kind = K::Unsigned;
            a.u = static_cast<unsigned long long>(v);
        }
        a.size = sizeof(D);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = K::Real;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.kind = K::Pointer;
    } else if constexpr (std::is_array_v<D> || std::is_pointer_v<D>) {
        using E = std::remove_cv_t<std::remove_pointer_t<std::decay_t<D>>>;
        const E* p = v;
        if constexpr (std::is_same_v<E, char>) {
            a.kind = K::CString;
            a.isNull = p == nullptr;
            if (p) a.str = std::string_view(p);
            a.pointer = p;
        } else if constexpr (std::is_same_v<E, char16_t>) {
            a.kind = K::Utf16;
            a.isNull = p == nullptr;
            if (p) a.u16 = std::u16string_view(p);
            a.pointer = p;
        } else if constexpr (std::is_base_of_v<pf::Object, E>) {
            a.kind = K::Object;
            a.object = p;
            a.pointer = p;
        } else {
            a.kind = K::Pointer;
            a.pointer = static_cast<const void*>(p);
        }
    } else if constexpr (std::is_same_v<D, pf::Value>) {
        a.kind = K::Value;
        a.value = &v;
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        a.kind = K::String;
        a.str = std::string_view(v);
    } else if constexpr (std::is_convertible_v<const D&, std::u16string_view>) {
        a.kind = K::Utf16;
        a.u16 = std::u16string_view(v);
    } else if constexpr (IsSharedPtr<D>::value) {
        using E = std::remove_cv_t<typename D::element_type>;
        if constexpr (std::is_base_of_v<pf::Object, E>) {
            a.kind = K::Object;
            a.object = v.get();
            a.pointer = v.get();
        } else {
            a.kind = K::Pointer;
            a.pointer = static_cast<const void*>(v.get());
        }
    } else if constexpr (std::is_base_of_v<pf::Object, D>) {
        a.kind = K::Object;
        a.object = &v;
        a.pointer = &v;
    } else if constexpr (std::is_constructible_v<pf::Value, const D&>) {
        a.kind = K::Value;
        a.owned = pf::Value(v);
    } else {
        static_assert(kDependentFalse<T>, "pf::format: this argument type has no conversion");
    }
    return a;
}

}  // namespace detail

/// A format: a literal or a string-table entry (see above). A null pointer is the empty format.
class FormatString {
public:
    FormatString(const char* s) : s_(s ? s : "") {}
    FormatString(const std::string& s) : s_(s) {}
    FormatString(std::string_view s) : s_(s) {}
    std::string_view view() const { return s_; }

private:
    std::string_view s_;
};

std::string formatArgs(FormatString format, const detail::FormatArg* args, std::size_t count);

template <class... Args>
std::string format(FormatString fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, nullptr, 0);
    } else {
        const detail::FormatArg converted[] = {detail::makeFormatArg(args)...};
        return formatArgs(fmt, converted, sizeof...(Args));
    }
}

/// The same with arguments collected at run time (templates whose arguments
/// arrive with stored records).
std::string formatWithArguments(FormatString fmt, const std::vector<Value>& arguments);

}  // namespace pf
