#pragma once

// Installs the tablet's root screen behind the application delegate's root
// screen factory, the main screen's services the action bar asks and, unless
// some are installed, the tablet screens' neighbours of the running application.
void installTabletRootScreen();
