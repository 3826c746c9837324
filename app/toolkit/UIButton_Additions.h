#pragma once

// The styled search-and-control button (a class method of the button
// category, as a free function).

#include <memory>
#include <string>

namespace pf {
class Button;
}

/// Button types of `customSearchAndControlButtonWithTitle`; any other value is the normal style.
inline constexpr long kVLSearchAndControlButtonDone = 1;
inline constexpr long kVLSearchAndControlButtonForward = 2;

/// A new custom-type button with the title, in the done, forward or normal style.
std::shared_ptr<pf::Button> customSearchAndControlButtonWithTitle(const std::string& title, long type);
