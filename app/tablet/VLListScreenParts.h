#pragma once

// The item list a navigation shows on top, the phone's or the tablet's
// alike: its data and its play dispatcher, for the lessons and the hosted
// downloads that play what that list shows.

#include <memory>

class VLDataHelper;
class VLItemPlayDispatcher;

namespace pf {
class ViewController;
}

struct VLListScreenParts {
    const VLDataHelper* data = nullptr;
    std::shared_ptr<VLItemPlayDispatcher> dispatcher;
};

/// None when `screen` is neither list.
VLListScreenParts VLListScreenPartsOf(const std::shared_ptr<pf::ViewController>& screen);
