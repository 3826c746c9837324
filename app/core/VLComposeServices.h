#pragma once

// The services' floor of the application's composition: what the delegate,
// the connection spine, the network manager and the device links install.
// The application's composition root calls it before the screens' floor;
// tests of these floors call it to compose the services as the application does.

#include <memory>

class VLPelloranAppDelegate;

void VLComposeServices(const std::shared_ptr<VLPelloranAppDelegate>& delegate);
