#pragma once

// Text measured with the real glyph advances and vertical metrics of the
// DejaVu faces, for layout tests that must hold on real fonts too.

#include "platform/ui/TextLayout.h"

namespace pf {

/// The shared DejaVu back-end, or null when the font files are not installed.
/// Bold system fonts use the bold face. Thread-safe.
const TextMetricsBackend* dejaVuMetrics();

}  // namespace pf
