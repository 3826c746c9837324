// Linked into the test programs of the screens' floor: at the start of each
// test, every screen seam that nothing has installed gets the application's
// own implementation where it needs nothing around it (the environments the
// rows, bars and lists read), else an answer of nothing known; a test
// installs its own fake to say otherwise. The composition's tests, which must
// see what the application installs, do without this.

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/casting/VLStreamingDeviceListNeighbours.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/moments/VLImportNeighbours.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "app/phone/VLPlaylistPickerScreensiPhone.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/settings/VLSettingsAdministrationNeighbours.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

template <class Interface, class Filling>
void fillScreenSeam() {
    if (!VLServiceProvider<Interface>::current()) VLServiceProvider<Interface>::setCurrent(std::make_shared<Filling>());
}

class ScreenSeamDefaults final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        // The application's own.
        fillScreenSeam<VLActionBarEnvironment, VLActionBarAppEnvironment>();
        fillScreenSeam<VLCellEnvironment, VLCellAppEnvironment>();
        fillScreenSeam<VLTransferEnvironment, VLTransferAppEnvironment>();
        fillScreenSeam<VLDownloadRecordQueries, VLDownloadRecordAppQueries>();
        fillScreenSeam<VLNotificationsManagerNeighbours, VLNotificationsManagerAppNeighbours>();
        fillScreenSeam<VLItemListNeighbours, VLItemListAppNeighbours>();
        fillScreenSeam<VLGettingStartedNeighbours, VLGettingStartedAppNeighbours>();
        fillScreenSeam<VLRatewellNeighbours, VLRatewellAppNeighbours>();
        fillScreenSeam<VLMomentsNeighbours, VLMomentsAppNeighbours>();
        fillScreenSeam<VLImportWidgets, VLImportAppWidgets>();
        fillScreenSeam<VLImportEnvironment, VLImportAppEnvironment>();
        fillScreenSeam<VLAdvSearchPlayerNeighbours, VLAdvSearchPlayerAppNeighbours>();
        fillScreenSeam<VLImageViewerNeighbours, VLImageViewerAppNeighbours>();
        fillScreenSeam<VLStreamingDeviceListNeighbours, VLStreamingDeviceListAppNeighbours>();
        fillScreenSeam<VLSettingsAdministrationNeighbours, VLSettingsAdministrationAppNeighbours>();
        fillScreenSeam<VLCloudAuthorizationHandOff, VLCloudAuthorizationAppHandOff>();
        fillScreenSeam<VLCloudSyncNeighbours, VLCloudSyncAppNeighbours>();
        fillScreenSeam<VLNavigationBarThemeServices, VLApplicationNavigationBarTheme>();
        fillScreenSeam<VLPlaylistPickerScreens, VLPlaylistPickerScreensiPhone>();
        // Nothing known.
        fillScreenSeam<VLNotificationsStateSource, NullNotificationsStateSource>();
        fillScreenSeam<VLNotificationTransfers, NullNotificationTransfers>();
        fillScreenSeam<VLStreamingServices, NullStreamingServices>();
        fillScreenSeam<VLStreamingProxyNeighbours, NullStreamingProxyNeighbours>();
        fillScreenSeam<DownloadAndPlayNeighbours, NullDownloadAndPlayNeighbours>();
        fillScreenSeam<VLFileBrowserOffer, NullFileBrowserOffer>();
        fillScreenSeam<VLTabletMainScreenServices, NullTabletMainScreenServices>();
        fillScreenSeam<VLTabletNeighbours, NullTabletNeighbours>();
        fillScreenSeam<VLVorrelDownloadLookup, NullVorrelDownloadLookup>();
        fillScreenSeam<VLBrowseMenuNeighbours, NullBrowseMenuNeighbours>();
    }
};

[[maybe_unused]] const bool screenSeamDefaultsListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenSeamDefaults);
    return true;
}();

}  // namespace
