#pragma once

#include <cstdint>

namespace Kesp {

class EventSource;

/// The three callbacks through which an event loop drives a source.
struct EventSourceFuncs {
    /// Before polling: set *timeout to the longest the loop may block for this
    /// source (-1 = no limit); return true when the source is already ready.
    bool (*prepare)(EventSource* source, int32_t* timeout);
    /// After polling: true when the source is ready.
    bool (*check)(EventSource* source);
    /// Does the work; returning false detaches the source from the loop.
    bool (*dispatch)(EventSource* source, void* userData);
};

}  // namespace Kesp
