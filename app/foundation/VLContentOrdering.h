#pragma once

// The ordering a list screen shows, as its display proxy keeps it; the
// display proxy of the content subsystem implements it.

class VLContentOrdering {
public:
    virtual ~VLContentOrdering() = default;

    /// The order criterion (1 to 7, as the sort buttons name them).
    virtual long contentOrderCriteria() const = 0;
    /// 1 ascending, 2 descending.
    virtual long contentOrderMode() const = 0;
};
