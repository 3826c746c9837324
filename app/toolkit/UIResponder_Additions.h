#pragma once

// The application's current first responder, found by sending an action to
// no one in particular: the platform hands it to the first responder.

#include <memory>

namespace pf {
class Responder;
}

/// The first responder now, or none.
std::shared_ptr<pf::Responder> currentFirstResponder();
/// What the probe action does on the responder it reaches: remembers it.
void findFirstResponder(pf::Responder& responder);
