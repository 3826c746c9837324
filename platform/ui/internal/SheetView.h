#pragma once

// The plain look of the system's sheets in the kit: a title, lines of text,
// then a column of buttons, so that the test driver can read them and tap
// them like any other. Not part of the platform's interface.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace pf::internal {

struct SheetButton {
    std::string title;
    std::function<void()> action;
};

/// A view as large as `frame` with the lines as labels and the buttons below.
std::shared_ptr<View> makeSheetView(const Rect& frame, const std::vector<std::string>& lines,
                                    const std::vector<SheetButton>& buttons);

}  // namespace pf::internal
