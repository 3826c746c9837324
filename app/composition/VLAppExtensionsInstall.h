#pragma once

// The application's three extensions (the document picker, the share
// extension and the file provider), installed at launch from their bundles
// so the share sheets and document menus offer them.

/// Installs the extensions; a missing one is logged and left out.
void VLInstallAppExtensions();
