#pragma once

#include <string>

namespace pf {

/// The application's home folder and its standard sub-folders.
/// The root is PELLORAN_HOME, or "pelloran" under the user's data directory.
/// Every path returned exists (created on first use) and has no trailing "/",
/// except `temporaryDirectory()`, which ends with "/" as the platform's does.
class Home {
public:
    static std::string root();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string temporaryDirectory();
    /// The shared container of an app group, beside the application's home
    /// ("<root>-AppGroups/<group>").
    static std::string appGroupContainer(const std::string& groupIdentifier);

    /// Points the home somewhere else (tests give each test its own).
    static void setRoot(const std::string& path);
};

}  // namespace pf
