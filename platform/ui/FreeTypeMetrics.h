#pragma once

// Text measured on the DejaVu faces: runs shaped by HarfBuzz (kerning,
// ligatures), vertical metrics from FreeType; for layout that must hold on
// real fonts too.

#include "platform/ui/TextLayout.h"

namespace pf {

/// The shared DejaVu back-end, or null when the font files are not installed.
/// Bold system fonts use the bold face. Thread-safe.
const TextMetricsBackend* dejaVuMetrics();

}  // namespace pf
