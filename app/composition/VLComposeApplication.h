#pragma once

// The one place the application is put together: every service and screen
// seam gets its real implementation here, in an order written once. `main`
// and the tests that start the application compose it with the same call.

#include <memory>
#include <string>
#include <vector>

class VLPelloranAppDelegate;

/// The device the application runs on.
enum class VLApplicationIdiom { phone, tablet };

/// Composes the application for `idiom`: the device, the window and every
/// seam installed, ready for the application loop. Network stand-ins (the
/// reachability model, the services on the network) are the caller's: they
/// are the world the phone is in, not the application.
std::shared_ptr<VLPelloranAppDelegate> VLComposeApplication(VLApplicationIdiom idiom);

/// The launch check: the names of the required services that are empty
/// (each reported as missing) or answer with a placeholder (each logged as
/// an error). Empty when the composition is whole.
std::vector<std::string> VLCheckComposition();
