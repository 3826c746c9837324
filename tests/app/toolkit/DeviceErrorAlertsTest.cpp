// The device error-code table: each code is a refusal of the simulated
// device, reaches the documents request's delegate as its error and goes
// from there to the catalogue.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItem.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/RecordingDelegate.h"
#include "platform/ui/Device.h"
#include "support/SimDevice.h"
#include "tests/app/toolkit/AlertCatalogueSupport.h"

namespace alerttest {
namespace {

using wstest::runMainUntil;

// The three ends an error can come to: an entry in the alert queue, a notification, or no visible
// reaction at all.
enum class Kind { Alert, Notice, Nothing };
// Whose object the alert must report to: nobody, the delegate passed along with the error, or the
// application's own.
enum class ErrorAlertDelegate { None, Caller, App };

// One row of the error table. The first three fields are given in every row and the rest have
// defaults, so a row for an unlisted code can stop after its kind.
struct ErrorCase {
    long code;
    // No value means that the device refuses without a text of its own, which can change the
    // wording that is shown.
    std::optional<std::string> deviceMessage;
    Kind kind;
    // Not always the code itself: 95 is expected under 1072, and 1250 to 1254 share 1003.
    long tag = 0;  // the alert's tag, or the notice's identifier type
    std::string title = {}, message = {};
    ErrorAlertDelegate delegate = ErrorAlertDelegate::None;
    // Values that belong to the %@ marks of a notice. They are expected beside the message, not
    // merged into it.
    std::vector<std::string> parameters = {};
    // What the application double must have logged, in order. It is checked for every kind, so an
    // empty list demands that nothing happened.
    std::vector<std::string> effects = {};
};

// Takes an error along its full path: the simulated device refuses a documents request, the
// request reports to its delegate, and that error goes to showAlertForError. The results are read
// from the shared alert queue, the notices and the application's log.
class DeviceErrorAlertsTest : public wstest::WithDelegate<wstest::WebServiceTest, wstest::RecordingDelegate> {
protected:
    void SetUp() override {
        wstest::WebServiceTest::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without a device.
        ASSERT_TRUE(device.running());
        // Points the web service at the simulated device; requests made by the tests go there.
        connection->address = device.address();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        pf::UITestDriver::reset();
        resetAlertCatalogueState();
        pf::Application::sharedApplication()->setDelegate(appDelegate);
        window = pf::Window::create(pf::Rect(0, 0, 320, 568));
        // The alert rows expect a visible alert, so a window is on screen before any is raised.
        window->makeKeyAndVisible();
        VLAlertConnectionFactsProvider::setCurrent(facts);
        VLAlertApplicationFactsProvider::setCurrent(application);
        VLAlertNotificationsProvider::setCurrent(notifications);
    }
    void TearDown() override {
        // The queue, the providers and the playlists belong to shared objects that outlive the
        // fixture. They are emptied here so that the next test does not inherit them.
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        VLAlertApplicationFactsProvider::setCurrent(nullptr);
        VLAlertNotificationsProvider::setCurrent(nullptr);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        pf::UITestDriver::reset();
        // The base comes last because it was set up first.
        wstest::WebServiceTest::TearDown();
    }

    /// The error the documents request reports after the device refused it with the code.
    pf::ErrorPtr refusal(long code, const std::optional<std::string>& message) {
        device.reset();
        // Must happen before the request. The wait below ends as soon as the list is not empty, so
        // an old entry would end it at once and its error would be returned.
        delegate->calls.clear();
        device.refuse("getDoc.psp", code, message, -1);
        made<VLGetDocumentsAPI>()->fecthDocumentsListing();
        // The reply arrives later, so the main loop runs until the delegate has been called. A
        // failure is noted with the code.
        EXPECT_TRUE(runMainUntil([&] { return !delegate->calls.empty(); })) << code;
        // Null if no call came, which callers have to expect.
        return delegate->calls.empty() ? nullptr : delegate->calls.front().error;
    }

    // A fatal failure leaves this function but not the loop that calls it, so the remaining rows
    // still run.
    void check(const ErrorCase& c) {
        // Adds the code to each failure message raised below, as the checks themselves do not name
        // the row.
        SCOPED_TRACE(c.code);
        // All three records are emptied, since alerts, notices and effects of the previous row
        // would be counted in this one.
        VLAlertManager::sharedManager()->discardAllAlerts();
        notifications->notices.clear();
        application->log.clear();
        pf::ErrorPtr error = refusal(c.code, c.deviceMessage);
        ASSERT_TRUE(error);
        // Makes sure the device's code came through the request unchanged before judging what is
        // shown for it.
        ASSERT_EQ(error->code(), c.code);
        // The caller is passed for every row, though only the rows for 95 expect it as the alert's
        // delegate.
        showAlertForError(error, caller);
        auto shown = queued();
        EXPECT_EQ(application->log, c.effects);
        switch (c.kind) {
            case Kind::Nothing:
                EXPECT_TRUE(shown.empty());
                EXPECT_TRUE(notifications->notices.empty());
                break;
            case Kind::Notice: {
                EXPECT_TRUE(shown.empty());
                ASSERT_EQ(notifications->notices.size(), 1u);
                const Notice& n = notifications->notices[0];
                EXPECT_EQ(n.title, c.title);
                EXPECT_EQ(n.message, c.message);
                // The message is compared with its %@ still in place. For code 80 it is "Your %@
                // device is performing a system health check" with "Skellan" as the separate
                // parameter.
                EXPECT_EQ(n.messageParameters, c.parameters);
                EXPECT_TRUE(n.titleParameters.empty());
                // Code 76 is the one notice of type 1; the others have type 2.
                EXPECT_EQ(n.type, c.code == 76 ? 1 : 2);
                EXPECT_EQ(n.identifierType, c.tag);
                break;
            }
            case Kind::Alert: {
                EXPECT_TRUE(notifications->notices.empty());
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].tag, c.tag);
                EXPECT_EQ(shown[0].title, c.title);
                EXPECT_EQ(shown[0].message, c.message);
                EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Ok"});
                EXPECT_TRUE(shown[0].visible);
                // Compared by address, so the alert must hold the very object and not one that
                // merely looks alike.
                const void* expected = c.delegate == ErrorAlertDelegate::Caller ? caller.get()
                                       : c.delegate == ErrorAlertDelegate::App  ? application->delegate.get()
                                                                                : nullptr;
                EXPECT_EQ(shown[0].delegate, expected);
            }
        }
    }

    pftest::SimDevice device;
    pftest::TempHome home;
    std::shared_ptr<alerttest::FakeConnection> facts = std::make_shared<alerttest::FakeConnection>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    std::shared_ptr<FakeAppDelegate> appDelegate = std::make_shared<FakeAppDelegate>();
    // Spelled with its namespace because the fixture's base uses another RecordingDelegate, which
    // receives the web service calls; this one receives the alerts.
    std::shared_ptr<alerttest::RecordingDelegate> caller = std::make_shared<alerttest::RecordingDelegate>();
    std::shared_ptr<pf::Window> window;
};

// The identifier type of every notice in the table except those for 76 and 80, which have 24 and
// 25.
constexpr long kDebug = 32;
// Used for code 80 in two tests, with the mark left open. Code 81 is an alert and expects the same
// sentence with the device name filled in.
const std::string kHealth = "Your %@ device is performing a system health check";

// The device's text matters for some codes. For 95, "PhotoPlaylist exists" selects the slideshow
// wording, while "Playlist exists" or no text gives the playlist wording. For 906 the text
// replaces the default message. For 904 it becomes the parameter of a bare "%@".
TEST_F(DeviceErrorAlertsTest, EveryListedCodeAsTheTableSays) {
    const auto none = std::nullopt;
    // The last rows pin down the edges: 1249 and 1255 lie just outside the run from 1250 to 1254
    // and show nothing, even when a text comes with the code. Code 516 is also silent here,
    // although it raises an alert in another error domain.
    const ErrorCase cases[] = {
        {75, none, Kind::Alert, 75, "Video operation failed", "File with same exists."},
        {76, none, Kind::Notice, 24, "",
         "An error has occurred while communicating with the app. Wait a moment and try again. If the error "
         "persists, confirm that your storage device is powered on and running."},
        {80,
         none,
         Kind::Notice,
         25,
         "An error has occurred scanning the content.",
         kHealth,
         ErrorAlertDelegate::None,
         {"Skellan"},
         {"popToRoot NO"}},
        {81, none, Kind::Alert, 81, "An error has occurred scanning the content.",
         "Your Skellan device is performing a system health check"},
        {84, none, Kind::Alert, 84, "Error occured",
         "Only playlists created from this mobile device can be deleted or modified. Please connect to your "
         "computer to complete the operation."},
        {85, none, Kind::Alert, 85, "Playlist operation failed",
         "The playlist you are trying to save has been altered by another user."},
        {95, std::string("PhotoPlaylist exists"), Kind::Alert, 1072, "Error attempting the Slideshow operation",
         "A Slideshow with the same name already exists.", ErrorAlertDelegate::Caller},
        {95, std::string("Playlist exists"), Kind::Alert, 1072, "Playlist operation failed",
         "Playlist with same name exists.", ErrorAlertDelegate::Caller},
        {95, none, Kind::Alert, 1072, "Playlist operation failed", "Playlist with same name exists.",
         ErrorAlertDelegate::Caller},
        {97, none, Kind::Alert, 97, "Playlist operation failed", "Operation failed on Filesystem/DB."},
        {121,
         none,
         Kind::Notice,
         kDebug,
         "Playlist operation failed",
         "File with given url doesn't exist on %@ device.",
         ErrorAlertDelegate::None,
         {"Skellan"}},
        {122, none, Kind::Notice, kDebug, "The operation couldn't be completed",
         "Invalid playlist URL given or playlist has been renamed/deleted."},
        {147, none, Kind::Notice, kDebug, "Start or stop service operation is in progress",
         "If any operation is in progress like start or stop."},
        {148, none, Kind::Notice, kDebug, "Invalid status parameter value", "If parameter value is invalid."},
        {149, none, Kind::Notice, kDebug, "Status parameter is missing", "If status parameter is not passed."},
        {201, none, Kind::Notice, kDebug, "Photo operation failed", "Equipment name not provided."},
        {202, none, Kind::Notice, kDebug, "Photo operation failed", "Date is not provided."},
        {204, none, Kind::Notice, kDebug, "Photo operation failed", "Photo album name not provided."},
        {211, none, Kind::Notice, kDebug, "Video operation failed", "Name parameter (video genre) missing in request."},
        {212, none, Kind::Notice, kDebug, "Video operation failed", "Year not provided."},
        {213, none, Kind::Notice, kDebug, "Video operation failed", "Director not provided."},
        {601, none, Kind::Alert, 601, "Cloud Service", "Could not connect to Cloud Services"},
        {611, none, Kind::Alert, 611, "Cloud Service", "Could not connect to Cloud Services"},
        {602, none, Kind::Alert, 602, "Cloud Service", "Link a Cloud Services account to get started."},
        {612, none, Kind::Alert, 612, "Cloud Service", "Link a Cloud Services account to get started."},
        {603, none, Kind::Notice, kDebug, "Synchronization already in progress",
         "If this API has been called before, FW will throw this error mentioning that synchronization is already "
         "in progress."},
        {605, none, Kind::Notice, kDebug, "Cloud Service", "Invalid Url. Folder does not exists on Cloud Services"},
        {615, none, Kind::Notice, kDebug, "Cloud Service", "Invalid Url. Folder does not exists on Cloud Services"},
        {610, none, Kind::Notice, kDebug, "Sync is already stopped",
         "If no sync activity is running, API call will return this error."},
        {620, none, Kind::Notice, kDebug, "Cloud Service", "Sync is already stopped."},
        {701, none, Kind::Alert, 701, "Battery Status API failed", "Failed to get battery status."},
        {801, none, Kind::Notice, kDebug, "Change Network Security failed",
         "The security argument is not provided or has invalid value."},
        {802, none, Kind::Alert, 802, "Change Network Security failed", "Failed to enable network security flag"},
        {803, none, Kind::Alert, 803, "Change Network Security failed", "Failed to disable network security flag."},
        {804, none, Kind::Alert, 804, "Change Network Security failed",
         "Network security is being changed by another process."},
        {904, none, Kind::Notice, kDebug, "Rename Error", "Required argument is missing in request."},
        {904,
         std::string("Name is missing"),
         Kind::Notice,
         kDebug,
         "Rename Error",
         "%@",
         ErrorAlertDelegate::None,
         {"Name is missing"}},
        {905, none, Kind::Notice, kDebug, "Rename Error", "Invalid source url given"},
        {906, none, Kind::Alert, 906, "Rename Error", "Operation Failed due to system error."},
        {906, std::string("Disk failure"), Kind::Alert, 906, "Rename Error", "Disk failure"},
        {907, none, Kind::Alert, 907, "Rename Error",
         "File with the same name already exist at the destination location"},
        {1250, none, Kind::Alert, 1003, "Video", "Unable to view videos. Please try again.", ErrorAlertDelegate::App},
        {1251, none, Kind::Alert, 1003, "Photos", "Unable to view photos. Please try again.", ErrorAlertDelegate::App},
        {1252, none, Kind::Alert, 1003, "Playlist", "Unable to view playlists. Please try again.",
         ErrorAlertDelegate::App},
        {1253,
         none,
         Kind::Alert,
         1003,
         "Files",
         "Unable to view files. Please try again.",
         ErrorAlertDelegate::App,
         {},
         {"lostConnection YES"}},
        {1254, none, Kind::Alert, 1003, "Cloud Service", "An error has occured. Please try again."},
        // Codes the table does not list.
        {77, none, Kind::Nothing},
        {96, none, Kind::Nothing},
        {203, none, Kind::Nothing},
        {516, none, Kind::Nothing},
        {604, none, Kind::Nothing},
        {1249, none, Kind::Nothing},
        {1255, std::string("What"), Kind::Nothing},
    };
    // Each row makes its own request to the device, so the table covers the transport as well as
    // the lookup.
    for (const ErrorCase& c : cases) check(c);
}

TEST_F(DeviceErrorAlertsTest, HealthCheckEmptiesTheSelectionAndOnATabletOpensTheOnDeviceCategory) {
    itemtest::ItemStack stack;
    auto selected = VLBaseItem::baseItem(stack.main);
    // Gives the local playlist an item, so that finding it empty at the end means something.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(selected);
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The same notice as in the table, but with a different effect: the tablet logs "onDevice NO"
    // where the table's row expects "popToRoot NO".
    check({80,
           std::nullopt,
           Kind::Notice,
           25,
           "An error has occurred scanning the content.",
           kHealth,
           ErrorAlertDelegate::None,
           {"Skellan"},
           {"onDevice NO"}});
    // Nothing in check touches the playlists, so it is the handling of the error that emptied
    // them.
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
}

TEST_F(DeviceErrorAlertsTest, AQueuedKindDropsTheNextErrorButItsSideEffectsStay) {
    // Occupies tag 1003, which the alerts for 1250 and 1253 use as well.
    showUnableToFetchMusic();
    showAlertForError(refusal(1250, std::nullopt));
    showAlertForError(refusal(1253, std::nullopt));
    EXPECT_EQ(queuedTags(), std::vector<long>{1003});
    EXPECT_EQ(queued()[0].title, "Music");
    // The alert for 1253 was dropped, yet its lost connection was still reported. The effect must
    // not depend on the alert being queued.
    EXPECT_EQ(application->log, std::vector<std::string>{"lostConnection YES"});
    showAlertForError(refusal(601, std::nullopt));
    showAlertForError(refusal(611, std::nullopt));
    showAlertForError(refusal(601, std::nullopt));
    // 601 and 611 have the same wording but separate tags, so both are queued; the second 601
    // finds its tag taken and is dropped.
    EXPECT_EQ(queuedTags(), (std::vector<long>{1003, 601, 611}));
    showAlertForError(refusal(603, std::nullopt));
    showAlertForError(refusal(603, std::nullopt));
    EXPECT_EQ(notifications->notices.size(), 2u) << "notifications are never suppressed";
}

TEST_F(DeviceErrorAlertsTest, DeviceMessagesShowLiterally) {
    // 65,536 characters, to show that a long text arrives whole.
    const std::string big(64 * 1024, 'x');
    // Texts full of format marks. Were one used as a format, "%d%%%ld" would come out changed.
    for (const std::string& message :
         {std::string("%@ and %@"), std::string("100%n done %s"), std::string("%d%%%ld"), big}) {
        // All the rounds use code 906 and so the same tag; a leftover alert would block the next
        // one.
        VLAlertManager::sharedManager()->discardAllAlerts();
        showAlertForError(refusal(906, message));
        auto shown = queued();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, message);
    }
}

TEST_F(DeviceErrorAlertsTest, OtherDomainsOnlyKnowTheFileExistsCodeAndNothingComesOfNoError) {
    showAlertForError(nullptr);
    showAlertForError(pf::Error::create("NSCocoaErrorDomain", 0));
    // 906 is listed for device errors, but the same number from another domain must show nothing.
    showAlertForError(pf::Error::create("NSCocoaErrorDomain", 906));
    EXPECT_TRUE(queued().empty());
    showAlertForError(pf::Error::create("NSCocoaErrorDomain", 516));
    // Dropped because the previous line has already queued tag 516, so the default wording stays
    // although this error brings its own text.
    showAlertForError(pf::Error::create("NSCocoaErrorDomain", 516, pf::Dictionary{{"message", "Exists: %@"}}));
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u) << "one of the tag at a time";
    EXPECT_EQ(shown[0].tag, 516);
    EXPECT_EQ(shown[0].title, "Rename Error");
    EXPECT_EQ(shown[0].message, "File with the same name already exist at the destination location");
    VLAlertManager::sharedManager()->discardAllAlerts();
    // With the queue empty, the same error now appears with its own text, and the %@ in it stays
    // as written.
    showAlertForError(pf::Error::create("NSCocoaErrorDomain", 516, pf::Dictionary{{"message", "Exists: %@"}}));
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].message, "Exists: %@");
}

}  // namespace
}  // namespace alerttest
