#pragma once

// Installs the tablet's root screen behind the application delegate's root
// screen factory (the phone's browse list keeps the delegate's own until it
// lands) and, unless some are installed, the tablet screens' neighbours of
// the running application.
void installTabletRootScreen();
