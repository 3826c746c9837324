#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

/// Number styles, with the platform's values.
enum class NumberFormatterStyle { None = 0, Decimal = 1 };

/// Formats and parses numbers in a locale. The plain style (None) writes
/// integers without grouping (fractions rounded half-even); the decimal style
/// groups and keeps up to three fraction digits. Parsing is strict and must
/// consume the whole text. One formatter may be shared between threads.
class NumberFormatter : public Object {
public:
    /// The plain style in the current locale.
    NumberFormatter();
    ~NumberFormatter() override;
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    static std::shared_ptr<NumberFormatter> create() { return std::make_shared<NumberFormatter>(); }

    NumberFormatterStyle numberStyle() const;
    /// Also resets grouping and fraction digits to the style's.
    void setNumberStyle(NumberFormatterStyle style);
    Locale locale() const;
    void setLocale(Locale locale);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);

    std::string stringFromNumber(double number) const;
    std::string stringFromNumber(long long number) const;
    /// None for a value that is not a number.
    std::optional<std::string> stringFromNumber(const Value& number) const;
    /// An integer value for a whole number, a real one otherwise; none when the
    /// text is not a number of this style and locale as a whole.
    Value numberFromString(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
