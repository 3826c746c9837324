#pragma once

// What the result screens tell the search screen: hits were deleted on the
// device, so it searches again.
class VLAdvSearchDetailsDelegate {
public:
    virtual ~VLAdvSearchDetailsDelegate() = default;
    virtual void didDeleteItems() = 0;
};
