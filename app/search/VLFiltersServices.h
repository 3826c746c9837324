#pragma once

/// Makes the filters module answer the seams the lower layers read: the
/// filters argument, language and clearing of the device's list requests
/// (VLWebServiceFilters), and the router's filters screen. Called at launch.
void VLInstallFiltersServices();
/// Takes them out again (tests).
void VLUninstallFiltersServices();
