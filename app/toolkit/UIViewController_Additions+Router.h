#pragma once

// Any controller routes to the app's modal screens: each is wrapped in the
// app's navigation container and presented under a small screen tag, so a
// screen already up under its tag is never presented again. Entries answer
// YES when the screen was presented or already stands, NO when refused.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/ui/ViewController.h"

namespace pf {
class AlertView;
class BarButtonItem;
}  // namespace pf

// Screen tags.
inline constexpr long kVLScreenTagPower = 2;
inline constexpr long kVLScreenTagConnections = 3;
inline constexpr long kVLScreenTagDeviceSelection = 4;
inline constexpr long kVLScreenTagSettings = 6;
inline constexpr long kVLScreenTagHelp = 7;
inline constexpr long kVLScreenTagCloud = 8;
inline constexpr long kVLScreenTagGettingStarted = 9;
inline constexpr long kVLScreenTagRemoteAccessLogin = 10;
inline constexpr long kVLScreenTagScannerStatus = 11;
inline constexpr long kVLScreenTagFerrowyn = 15;
inline constexpr long kVLScreenTagWelcome = 16;
inline constexpr long kVLScreenTagStreamingService = 17;
inline constexpr long kVLScreenTagConnectToDrive = 18;
inline constexpr long kVLScreenTagAutoUploadSettings = 19;
inline constexpr long kVLScreenTagAutoUploadFilePicker = 20;
inline constexpr long kVLScreenTagDRMContentCard = 21;
inline constexpr long kVLScreenTagFerrowynCard = 22;
inline constexpr long kVLScreenTagSharedFoldersCard = 23;
inline constexpr long kVLScreenTagMetadataFilters = 25;
inline constexpr long kVLScreenTagHelpPage = 26;

using VLRouterController = std::shared_ptr<pf::ViewController>;
using VLRouterCompletion = std::function<void()>;

// ---- Presentation core
bool presentInNavigationHierarchyModally(const VLRouterController& receiver, const VLRouterController& controller,
                                         bool animated, VLRouterCompletion completion, bool dismissOtherModals,
                                         long tag, bool addDismissButton,
                                         pf::ModalPresentationStyle style = pf::ModalPresentationStyle::FormSheet);
bool modallyPresentedViewWithTagAlreadyOnScreen(const VLRouterController& receiver, long tag);
/// Dismisses what the receiver presents; with nothing presented runs the
/// completion at once; leaves the movie player up (and its completion unrun).
void dismissModals(const VLRouterController& receiver, const pf::ObjectPtr& sender, bool animated,
                   VLRouterCompletion completion);
/// The "Close" button's action: animated, no completion.
void dismissModals(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
std::shared_ptr<pf::BarButtonItem> dismissButton(const VLRouterController& receiver);
/// Whether the item is one made by `dismissButton`.
bool isDismissButton(const std::shared_ptr<pf::BarButtonItem>& item);
void updateDefaultControlsForLanguageChange(const VLRouterController& receiver);
bool isModal(const VLRouterController& receiver);
bool isDisplayedInPopover(const VLRouterController& receiver);
/// "Ok" on the "No Internet Access" alert opens the Wi-Fi list.
void alertViewDidDismissWithButtonIndex(const VLRouterController& receiver,
                                        const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex);
/// Puts the router behind the base screen (VLBaseScreenRouting); the
/// program calls it at launch.
void installBaseScreenRouting();

// ---- Web pages
bool presentWebViewForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                          const std::string& title, bool addDismissButton, bool dismissOtherModals, bool animated,
                          long tag);
bool presentWebViewForFerrowyn(const VLRouterController& receiver, const std::optional<std::string>& url,
                               const std::string& title, bool addDismissButton, bool dismissOtherModals, bool animated,
                               long tag);
bool presentHelpForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                       const std::string& title, bool addDismissButton);
bool presentHelpForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                       const std::string& title);
bool presentHelpForUrlWithTag(const VLRouterController& receiver, const std::optional<std::string>& url,
                              const std::string& title, bool addDismissButton, long tag);
bool presentUpdateHelp(const VLRouterController& receiver);

// ---- Entry operations
bool displayEcoModeStatus(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayWifiConnections(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displaySecureWirelessConnection(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool showStreamingDeviceListScreenAndCanShowPlaybackInfo(const VLRouterController& receiver, bool canShow);
bool showStreamingDeviceListScreen(const VLRouterController& receiver);
bool showAddRootViewsToFavoritesViewController(const VLRouterController& receiver);
bool displayDeviceSelection(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displaySettings(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayHelp(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool showCloudScreenForCloudType(const VLRouterController& receiver, long cloudType);
bool presentGettingStartedScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool showVorrelLoginScreen(const VLRouterController& receiver);
bool presentScannerStatusScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool presentFerrowyn(const VLRouterController& receiver, const std::optional<std::string>& url);
bool displayWelcomeScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayStreamingServiceScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayConnectToDriveScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayAutoUploadSettingsScreen(const VLRouterController& receiver);
bool displayAutoUploadFilePicker(const VLRouterController& receiver);
bool displayDRMContentScreen(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayFerrowynCardNew(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displayFerrowynCard(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displaySharedFoldersCardNew(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
bool displaySharedFoldersCard(const VLRouterController& receiver, const pf::ObjectPtr& sender = nullptr);
/// The filter type as a number; the proxy may be null.
bool displayMetadataFiters(const VLRouterController& receiver, long filterType, const pf::ObjectPtr& filtersProxy);
bool showConservingBatteryLife(const VLRouterController& receiver);
bool showConnectYourHalvornStorageDevice(const VLRouterController& receiver);
