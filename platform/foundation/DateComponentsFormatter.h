#pragma once

// A time interval as text in the positional style ("1:02:03", "59:00"): the
// allowed units from the largest down, the largest taking what the ones
// above it would have held; with zero padding every field has two digits.
// Only the positional style is modelled.

#include <optional>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace pf {

enum class DateComponentsFormatterUnitsStyle : long { Positional = 0, Abbreviated = 1, Short = 2, Full = 3 };

enum DateComponentsFormatterZeroFormattingBehavior : unsigned long {
    DateComponentsFormatterZeroFormattingBehaviorNone = 0,
    DateComponentsFormatterZeroFormattingBehaviorDefault = 1,
    DateComponentsFormatterZeroFormattingBehaviorPad = 0x10000,
};

class DateComponentsFormatter {
public:
    DateComponentsFormatterUnitsStyle unitsStyle() const { return style_; }
    void setUnitsStyle(DateComponentsFormatterUnitsStyle style) { style_ = style; }
    unsigned long zeroFormattingBehavior() const { return zero_; }
    void setZeroFormattingBehavior(unsigned long behavior) { zero_ = behavior; }
    /// Hours, minutes and seconds only; none allowed counts as all three.
    unsigned long allowedUnits() const { return units_; }
    void setAllowedUnits(unsigned long units) { units_ = units; }

    /// Whole seconds (rounded down); none for a value that is not finite.
    std::optional<std::string> stringFromTimeInterval(TimeInterval interval) const;

private:
    DateComponentsFormatterUnitsStyle style_ = DateComponentsFormatterUnitsStyle::Positional;
    unsigned long zero_ = DateComponentsFormatterZeroFormattingBehaviorDefault;
    unsigned long units_ = 0;
};

}  // namespace pf
