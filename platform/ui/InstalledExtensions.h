#pragma once

// The app extensions installed on the phone beside the application. Each
// comes from its bundle folder, whose Info.plist says under "PFExtension"
// which extension point it serves and what it offers there; its program is
// a process of its own, started through an ExtensionHost on first use. A
// share extension joins the share sheets under its activity types, a
// document provider joins the document menus and pickers under its title,
// and a file provider is found by its point.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class ExtensionHost;

inline constexpr char kExtensionInfoKey[] = "PFExtension";
inline constexpr char kExtensionPointKey[] = "PFExtensionPoint";
inline constexpr char kExtensionTitleKey[] = "PFExtensionTitle";
inline constexpr char kExtensionActivityTypesKey[] = "PFExtensionActivityTypes";
inline constexpr char kExtensionDocumentTypesKey[] = "PFExtensionDocumentTypes";
/// The provider's storage folder, inside the bundle's app-group container.
inline constexpr char kExtensionDocumentStorageKey[] = "PFExtensionDocumentStorage";
inline constexpr char kExtensionGroupKey[] = "VLApplicationGroupContainerIdentifier";

inline constexpr char kExtensionPointShare[] = "share";
inline constexpr char kExtensionPointDocumentProvider[] = "document-provider";
inline constexpr char kExtensionPointFileProvider[] = "file-provider";

struct InstalledExtension {
    std::string identifier;
    std::string point;
    std::string title;
    std::vector<std::string> activityTypes;
    std::vector<std::string> documentTypes;
    /// Empty when the bundle names none.
    std::string storagePath;
    std::string bundlePath;
    std::shared_ptr<ExtensionHost> host;
};

class InstalledExtensions {
public:
    struct Location {
        std::string bundlePath;
        std::string executable;
    };
    /// Installs each readable bundle (one that is not is skipped and logged)
    /// in place of an installed one of the same identifier; the ones installed.
    static std::vector<InstalledExtension> install(const std::vector<Location>& locations);
    /// The first installed extension of the point, or none.
    static std::optional<InstalledExtension> find(const std::string& point);
    static std::vector<InstalledExtension> all();
    /// Removes them from the sheets and menus, and ends their processes.
    static void uninstallAll();
};

}  // namespace pf
