#pragma once

// What the web-service request classes ask of their neighbours beyond the
// foundation's connection services (VLConnectionServices: the device address
// and kind): more of the connection manager's device state, the API-version
// gates, the search's metadata filters, the analytics tracker of the
// application core, the log, and the link to the request engine. Each
// is a narrow interface its owner installs through VLServiceProvider at
// launch; tests install recording fakes. Until one is installed the request
// classes behave as with nothing connected, no gate open and no filter set,
// and events go nowhere.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLWebServiceLink;
class VLBaseWebServiceAPI;

/// The connection manager's tests of the device in use.
class VLWebServiceConnection {
public:
    virtual ~VLWebServiceConnection() = default;
    /// The phone's Wi-Fi address with its last part "1", or "192.168.0.1" without Wi-Fi.
    virtual std::string reachabilityIPAddress() const { return "192.168.0.1"; }
    virtual bool isConnectedToNASDevice() const { return false; }
    virtual bool isBrisolaDevice() const { return false; }
    virtual bool isQuillonDevice() const { return false; }
    virtual bool isMarrowindDevice() const { return false; }
    virtual bool isTessalyDevice() const { return false; }
    virtual bool isMarrowind2Device() const { return false; }
    virtual bool firmwareIsEqualOrGreaterThanQiullon() const { return false; }

    // Device state the status, folder, search and host-name requests read and keep.
    /// At least 2.0 and below 3.0, and not a NAS.
    virtual bool firmwareIsEqualToQiullon() const { return false; }
    /// Firmware revision 1.2 or later.
    virtual bool isDocumentSortAvailable() const { return false; }
    /// The device's media scanner is running.
    virtual bool isScanning() const { return false; }
    /// 1 while the device's service answers.
    virtual long serviceOK() const { return 0; }
    virtual void setPelloranIPAddress(const std::string& address) { (void)address; }
    /// Forgets the current device serial and the last client registration.
    virtual void resetClientDeviceRegistrationInfo() {}
    virtual void setCurrentHalvornDeviceSerialNumber(const std::string& serial) { (void)serial; }
    virtual void setHostname(const std::string& hostname) { (void)hostname; }

    // Network facts and firmware rules the content tables read.
    /// The phone is joined to the device's own access point.
    virtual bool isAPMode() const { return false; }
    /// A direct Wi-Fi connection to the device.
    virtual bool wifiMode() const { return false; }
    /// The internet was last found reachable.
    virtual bool internetReachable() const { return false; }
    /// Not on the device's own 172.25.0.x network.
    virtual bool isConnectedToRouter() const { return false; }
    /// Firmware revision 1.1 or later.
    virtual bool isSortAvailable() const { return false; }
    /// Firmware revision 1.2 or later.
    virtual bool isAlbumSortAvailable() const { return false; }
    virtual bool isVideoSortAvailable() const { return false; }
};

/// The gates that say which endpoints the device offers.
class VLWebServiceFeatureGates {
public:
    virtual ~VLWebServiceFeatureGates() = default;
    virtual bool isMetadataFilteringSupported() const { return false; }
    virtual bool isGetQuillonVideosSupported() const { return false; }
    virtual bool isGetQuillonPhotosSupported() const { return false; }
    virtual bool isGetDocumentsSupported() const { return false; }
    virtual bool isSongListingSupported() const { return false; }
    virtual bool isGetPhotoPlaylistSupported() const { return false; }
    virtual bool isGetPhotoAlbumsSupported() const { return false; }
    virtual bool isGetPhotoDatesSupported() const { return false; }
    virtual bool isGetVideoGenreSupported() const { return false; }
    virtual bool isGetVideoYearSupported() const { return false; }
    virtual bool isVideoAlbumsSupported() const { return false; }
    virtual bool isDocumentAlbumsSupported() const { return false; }
    /// Whether the photo-date listing takes its filter as "name" (else as "date").
    virtual bool isNameArgumentSupportedForPhotoDayTakenAPIForTalmet() const { return false; }

    // Gates of the content lists (the API-version manager's).
    virtual bool isHomeVideosSupported() const { return false; }
    virtual bool isDocumentAlbumsDetailsSupported() const { return false; }
    virtual bool isMusicGroupsSupported() const { return false; }
    /// Copy, move and album deletion.
    virtual bool isFileControlOperationSupported() const { return false; }

    // Sorting gates: whether the device sorts the list by the order mode (1
    // ascending, 2 descending) and, for the two-argument ones, the criterion.
    virtual bool isVideoSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isMusicSongsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isPhotoSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isDocumentsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isFoldersSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isMusicPlaylistsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isMusicPlaylistDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isMusicArtistsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isMusicArtistDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isMusicAlbumsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isMusicAlbumDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isMusicGenreSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isMusicGenreDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isPhotoPlaylistsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isPhotoAlbumsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isPhotoDayTakenSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isPhotoPlaylistDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isPhotoAlbumDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isPhotoDayTakenDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isVideoGenresSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isVideoYearsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isVideoAlbumsSortingSupported(long /*orderMode*/) const { return false; }
    virtual bool isVideoGenreHomeVideosDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const {
        return false;
    }
    virtual bool isVideoGenreDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isVideoYearDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isVideoAlbumsDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
    virtual bool isDocumentAlbumsDetailsSortingSupported(long /*orderMode*/, long /*criterion*/) const { return false; }
};

/// The user's metadata filters.
class VLWebServiceFilters {
public:
    virtual ~VLWebServiceFilters() = default;
    /// The selected filters of a type (1 videos, 2 music, 3 photos, 4
    /// documents) as one escaped argument, none when nothing is selected.
    virtual std::optional<std::string> formatedArgumentForSelectedFilters(long filterType) {
        (void)filterType;
        return std::nullopt;
    }
    virtual std::string currentLanguageID() const { return "en-US"; }
    /// Forgets the saved filter selections of a type.
    virtual void clearAllFiltersForType(long filterType) { (void)filterType; }
    /// Forgets those of every type (another device is connected).
    virtual void clearAllFiltersForAllTypes() {}
};

/// The analytics tracker.
class VLWebServiceAnalytics {
public:
    virtual ~VLWebServiceAnalytics() = default;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           std::optional<long> value) {
        (void)category, (void)action, (void)label, (void)value;
    }
    /// The application delegate's failure event of a device request, with the failure text.
    virtual void sendGoogleAnalyticsEventForAPIFailure(const std::string& failure) { (void)failure; }
};

/// Makes the link that runs a request object's engine requests.
class VLWebServiceLinkFactory {
public:
    virtual ~VLWebServiceLinkFactory() = default;
    virtual std::unique_ptr<VLWebServiceLink> makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) = 0;
};

using VLWebServiceConnectionProvider = VLServiceProvider<VLWebServiceConnection>;
using VLWebServiceFeatureGatesProvider = VLServiceProvider<VLWebServiceFeatureGates>;
using VLWebServiceFiltersProvider = VLServiceProvider<VLWebServiceFilters>;
using VLWebServiceAnalyticsProvider = VLServiceProvider<VLWebServiceAnalytics>;
using VLWebServiceLinkFactoryProvider = VLServiceProvider<VLWebServiceLinkFactory>;

/// The installed service, or one that knows nothing.
template <class Interface>
std::shared_ptr<Interface> VLInstalledOrDefault() {
    if (std::shared_ptr<Interface> installed = VLServiceProvider<Interface>::current()) return installed;
    static const std::shared_ptr<Interface> nothingKnown = std::make_shared<Interface>();
    return nothingKnown;
}
