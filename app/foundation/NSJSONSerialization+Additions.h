#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Value.h"

/// The parsed reply body. No body (null) gives none at once and leaves
/// `error` untouched, so "no reply" and "a reply that does not parse" stay
/// apart; otherwise exactly what the JSON reader gives, with its error.
pf::Value JSONObjectWithDataProtected(const pf::Data* data, pf::JSONReadingOptions options,
                                      pf::ErrorPtr* error = nullptr);
