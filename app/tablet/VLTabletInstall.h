#pragma once

// Installs the tablet's root screen behind the application delegate's root
// screen factory (the phone's browse list keeps the delegate's own until it lands).
void installTabletRootScreen();
