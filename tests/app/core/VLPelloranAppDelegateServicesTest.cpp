// The delegate's application-wide services: opened URLs and received files,
// orientations, postponed modals, link taps, alert responses, the feedback
// mail, analytics labels, the location upload and the partition refresh.

#include <gtest/gtest.h>

#include <fstream>

#include "AppDelegateTestSupport.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using delegatetest::DelegateTest;
using delegatetest::FakeContentScreen;
using delegatetest::PartitionListing;

std::shared_ptr<pf::UserDefaults> servicesDefaults() {
    return pf::UserDefaults::standardUserDefaults();
}

// Replaces a file that is already there, and a count of 0 leaves it empty. The directory has to
// exist, since a stream does not create one and a failed write is not reported here.
void writeFile(const std::string& path, std::size_t bytes, char fill = 'x') {
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

// MARK: - Files from other apps

TEST_F(DelegateTest, OnlyFilesHandedOverInTheInboxAreReceived) {
    // The test writes no Model.sqlite itself, yet its last loop expects that file on disk, so the
    // delegate is asked for its store first.
    ASSERT_TRUE(delegate->persistentStoreCoordinator());
    launch();
    const std::string docs = pf::Home::documents();
    auto files = pf::FileManager::defaultManager();
    ASSERT_TRUE(files->createDirectoryAtPath(docs + "/Inbox", true));
    writeFile(docs + "/Inbox/photo.jpg", 10);
    writeFile(docs + "/secret.txt", 10);
    ASSERT_TRUE(files->createDirectoryAtPath(pf::Home::library() + "/index", true));
    writeFile(pf::Home::library() + "/index/videos.plist", 10);
    // By its path the link lies in the inbox, but it leads to a file outside. It has to be judged
    // by where it leads, so a comparison of path prefixes alone would let it through.
    ASSERT_EQ(::symlink((docs + "/secret.txt").c_str(), (docs + "/Inbox/link.txt").c_str()), 0);

    // The ".." row is put together by hand, so that building the URL cannot fold the dots away
    // first. Its text starts with the inbox path although it names secret.txt one level up.
    const struct {
        const char* name;
        std::string url;
        bool received;
    } cases[] = {
        {"inbox file", pf::URL::fileURLWithPath(docs + "/Inbox/photo.jpg")->absoluteString(), true},
        {"the store", pf::URL::fileURLWithPath(docs + "/Model.sqlite")->absoluteString(), false},
        {"out of the inbox by ..", "file://" + docs + "/Inbox/../secret.txt", false},
        {"an index", pf::URL::fileURLWithPath(pf::Home::library() + "/index/videos.plist")->absoluteString(), false},
        {"a link out of the inbox", pf::URL::fileURLWithPath(docs + "/Inbox/link.txt")->absoluteString(), false},
        {"the inbox itself", pf::URL::fileURLWithPath(docs + "/Inbox")->absoluteString(), false},
        {"missing file", pf::URL::fileURLWithPath(docs + "/Inbox/none.jpg")->absoluteString(), false},
        {"not a file URL", "https://example.test/Inbox/photo.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours->clear();
        // The first row sets this flag; without the removal its true would still be there in the
        // refused rows.
        servicesDefaults()->removeObjectForKey(kVLFileFromExternalSourceReceived);
        // The answer is true for refused URLs as well. What tells them apart is the alert, the
        // flag and the absence of a move.
        EXPECT_EQ(app->openURLFromApplication(pf::URL::URLWithString(c.url), "com.other.app"), true);
        // The condition is never met, so the loop runs for the full 2.5 seconds. That is longer
        // than the two-second delay of the move, and a count of 0 therefore means refused and not
        // merely still waiting.
        pf::test::runUntil([] { return false; }, 2.5);
        EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + c.url), c.received ? 1 : 0);
        EXPECT_EQ(neighbours->count("showShareTargetErrorAlert"), c.received ? 0 : 1);
        EXPECT_EQ(servicesDefaults()->boolForKey(kVLFileFromExternalSourceReceived), c.received);
    }
    // Nothing was moved by the refused ones.
    for (const char* kept : {"/secret.txt", "/Model.sqlite"}) EXPECT_TRUE(files->fileExistsAtPath(docs + kept));
}

TEST_F(DelegateTest, TheMoveWaitsTwoSeconds) {
    launch();
    const std::string inbox = pf::Home::documents() + "/Inbox";
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(inbox, true));
    writeFile(inbox + "/a.pdf", 4);
    const std::string url = pf::URL::fileURLWithPath(inbox + "/a.pdf")->absoluteString();
    app->openURLFromApplication(pf::URL::URLWithString(url), "com.other.app");
    // The two waits bracket the delay: nothing has moved after 1.9 seconds, and the move has
    // happened by 1.9 + 0.2 = 2.1 seconds.
    pf::test::runUntil([] { return false; }, 1.9);
    EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + url), 0);
    pf::test::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + url), 1);
}

// The file is looked at again when it is moved: one swapped for a link out of
// the inbox meanwhile is not moved, and what the link names stays.
TEST_F(DelegateTest, AFileSwappedForALinkBeforeTheMoveIsNotMoved) {
    launch();
    const std::string docs = pf::Home::documents();
    const std::string inbox = docs + "/Inbox";
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(inbox, true));
    writeFile(inbox + "/a.pdf", 4);
    writeFile(docs + "/secret.txt", 10);
    const std::string url = pf::URL::fileURLWithPath(inbox + "/a.pdf")->absoluteString();
    app->openURLFromApplication(pf::URL::URLWithString(url), "com.other.app");
    // No alert at this point means that the first check accepted the file, so the refusal further
    // down comes from the second look.
    EXPECT_EQ(neighbours->count("showShareTargetErrorAlert"), 0);
    // The swap has to fall between the two checks: one second is after the opening and well before
    // the move at two.
    pf::test::runUntil([] { return false; }, 1);
    ASSERT_EQ(::unlink((inbox + "/a.pdf").c_str()), 0);
    ASSERT_EQ(::symlink((docs + "/secret.txt").c_str(), (inbox + "/a.pdf").c_str()), 0);
    // With the second already spent this makes 2.5 seconds, enough for the move to have come due.
    // The URL is still the same; what has changed is the thing its path leads to.
    pf::test::runUntil([] { return false; }, 1.5);
    EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + url), 0);
    EXPECT_EQ(neighbours->count("showShareTargetErrorAlert"), 1);
    EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(docs + "/secret.txt"));
}

// Both forms of openURL have to offer the callback to the sign-in handler, and a URL it takes must
// not go on to the file import, which would show the error alert.
TEST_F(DelegateTest, TheSignInCallbackGoesToTheSignInLibraryFirst) {
    launch();
    pf::SignInURLHandler::setCallbackScheme("com.googleusercontent.apps.test");
    auto callback = pf::URL::URLWithString("com.googleusercontent.apps.test:/oauth?code=1");
    EXPECT_EQ(delegate->openURL(*app, callback, "com.other.app", pf::Value()), true);
    EXPECT_EQ(delegate->openURL(*app, callback, pf::Dictionary{}), true);
    // The size is asserted before front() is used, since an empty list has no first element. The
    // first call is the one that named its source application.
    ASSERT_EQ(pf::SignInURLHandler::calls().size(), 2u);
    EXPECT_EQ(pf::SignInURLHandler::calls().front().sourceApplication, "com.other.app");
    EXPECT_EQ(neighbours->count("showShareTargetErrorAlert"), 0);
    // The options form sends file URLs through the same guarded import.
    const std::string inbox = pf::Home::documents() + "/Inbox";
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(inbox, true));
    writeFile(inbox + "/b.txt", 4);
    const std::string good = pf::URL::fileURLWithPath(inbox + "/b.txt")->absoluteString();
    const std::string bad = pf::URL::fileURLWithPath(pf::Home::documents() + "/Model.sqlite")->absoluteString();
    EXPECT_EQ(delegate->openURL(*app, pf::URL::URLWithString(good), pf::Dictionary{}), true);
    // The refused file is answered with true as well, just as in the other form. Both files are
    // opened before the wait, so a single run of 2.5 seconds covers the two of them, and the
    // single alert belongs to this one.
    EXPECT_EQ(delegate->openURL(*app, pf::URL::URLWithString(bad), pf::Dictionary{}), true);
    pf::test::runUntil([] { return false; }, 2.5);
    EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + good), 1);
    EXPECT_EQ(neighbours->count("moveToLocalContentFileFromURL " + bad), 0);
    EXPECT_EQ(neighbours->count("showShareTargetErrorAlert"), 1);
}

TEST_F(DelegateTest, TheImportScreenReplacesTheWindowContentUntilDismissed) {
    launch();
    auto importer = pf::ViewController::create();
    // A null controller is ignored. Otherwise the window would lose its root and have nothing to
    // show.
    delegate->presentImportController(nullptr);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootNavigationController());
    delegate->presentImportController(importer);
    EXPECT_EQ(delegate->window()->rootViewController(), importer);
    delegate->dismissImportController();
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootNavigationController());
}

// MARK: - Presentation

TEST_F(DelegateTest, OrientationsByPresentedScreenAndIdiom) {
    using K = VLPelloranAppDelegate::PresentedKind;
    using I = pf::UserInterfaceIdiom;
    // The missing idiom gets rows of its own because the mask function takes an optional, and no
    // value must not be mistaken for a tablet.
    const std::optional<I> phone = I::Phone, pad = I::Pad, none = std::nullopt;
    // In the kinds that have a row without an idiom, that row equals the phone's. A tablet gets 24
    // for alerts, movies and navigation containers, and 30 when nothing or some other screen is
    // presented.
    const struct {
        K kind;
        std::optional<I> idiom;
        unsigned long mask;
    } cases[] = {
        {K::none, phone, 30},
        {K::none, pad, 30},
        {K::none, none, 30},
        {K::activitySheetOrAlert, phone, 2},
        {K::activitySheetOrAlert, pad, 24},
        {K::activitySheetOrAlert, none, 2},
        {K::moviePlayer, phone, 30},
        {K::moviePlayer, pad, 24},
        {K::moviePlayer, none, 30},
        {K::navigationContainer, phone, 2},
        {K::navigationContainer, pad, 24},
        {K::navigationContainer, none, 2},
        {K::other, phone, 30},
        {K::other, pad, 30},
    };
    // A failing row prints its kind and idiom as numbers, with -9 standing in for a missing idiom.
    for (const auto& c : cases)
        EXPECT_EQ(VLPelloranAppDelegate::orientationMaskFor(c.kind, c.idiom), c.mask)
            << static_cast<int>(c.kind) << " " << (c.idiom ? static_cast<int>(*c.idiom) : -9);

    // A presented alert controller on the window's root.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    launch();
    // This takes the whole way through the delegate, where the table above calls the mask function
    // directly. The presented alert has to be recognised as activitySheetOrAlert, which on a
    // tablet gives 24.
    delegate->window()->rootViewController()->presentViewController(
        pf::AlertController::alertControllerWithTitle("t", "m", pf::AlertControllerStyle::Alert), false);
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*app, delegate->window()), 24u);
}

/// A photo viewer presented by the root screen.
struct PhotoViewer : pf::ViewController, VLPhotoViewerScreen {
    // With 1 the filtered slideshow query answers false and with 0 it answers true. The tests
    // write it directly to switch between the two.
    long state = 1;
    long slideShowState() const override { return state; }
};

// Each reason is switched on alone and off again before the next, so every true can be put down to
// a single cause.
TEST_F(DelegateTest, ModalsWaitForMoviesTheViewerMailAndTheReconnectingAlert) {
    launch();
    EXPECT_FALSE(delegate->shouldPostponeDisplayingModals());
    delegate->setIsVideoMediaAssetPlaying(true);
    EXPECT_TRUE(delegate->shouldPostponeDisplayingModals());
    delegate->setIsVideoMediaAssetPlaying(false);
    neighbours->root->videoFlow = true;
    EXPECT_TRUE(delegate->shouldPostponeDisplayingModals());
    neighbours->root->videoFlow = false;

    // The viewer with its slideshow stopped still holds modals back; the filtered query does not count it.
    auto viewer = std::make_shared<PhotoViewer>();
    neighbours->root->presentViewController(viewer, false);
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->shouldPostponeDisplayingModals());
    EXPECT_FALSE(delegate->isDisplayingPhotoSlideshowAndFilterActiveState(true));
    // The viewer stays presented and just its state changes, so the query has to read the state
    // anew on each call instead of remembering it from the presentation.
    viewer->state = 0;
    EXPECT_TRUE(delegate->isDisplayingPhotoSlideshowAndFilterActiveState(true));
}

TEST_F(DelegateTest, TheIdleTimerComesBackOnlyWhenNothingNeedsTheScreen) {
    launch();
    const struct {
        const char* name;
        bool busy, cast;
        bool disabledAfter;
    } cases[] = {{"idle", false, false, false}, {"transfers", true, false, true}, {"casting", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The timer starts out disabled, so a false at the end can come from nothing but the calls
        // below. Transfers and casting are tried separately, as either is enough to keep the
        // screen on.
        app->setIdleTimerDisabled(true);
        neighbours->facts.itemQueueBusy = c.busy;
        neighbours->facts.castConnected = c.cast;
        delegate->enableSystemIdleTimer();
        // The second call checks that asking twice gives the same result as asking once. The
        // outcome is read after the loop is idle, so the delegate may do the work later than the
        // call.
        delegate->enableSystemIdleTimer();
        pf::test::runUntilIdle();
        EXPECT_EQ(app->isIdleTimerDisabled(), c.disabledAfter);
    }
}

// The delegate watches the number of operations in the queue and acts when it falls to zero. A
// movie or a presented photo viewer holds it back, even though the queue itself is empty.
TEST_F(DelegateTest, AQueueThatEmptiesBringsTheIdleTimerBackUnlessAMovieOrTheViewerIsOn) {
    launch();
    auto queue = pf::OperationQueue::create();
    delegate->observeQueueOperationCount(queue);
    auto viewer = std::make_shared<PhotoViewer>();
    const struct {
        const char* name;
        bool movie, viewer;
        bool disabledAfter;
    } cases[] = {{"nothing plays", false, false, false},
                 {"a movie", true, false, true},
                 {"the photo viewer", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->setIsVideoMediaAssetPlaying(c.movie);
        if (c.viewer) neighbours->root->presentViewController(viewer, false);
        pf::test::runUntilIdle();
        // This comes after the loop has been idle, so that nothing left over from presenting the
        // viewer can change the timer between here and the check.
        app->setIdleTimerDisabled(true);
        // An empty block is enough: the count rises to 1 and drops back to 0, and the drop is what
        // the delegate reacts to. Waiting for the queue ends the work, and the idle run after it
        // lets the reaction take place.
        queue->addOperationWithBlock([] {});
        queue->waitUntilAllOperationsAreFinished();
        pf::test::runUntilIdle();
        EXPECT_EQ(app->isIdleTimerDisabled(), c.disabledAfter);
    }
}

TEST_F(DelegateTest, AnOverlayLinkOpensOnlyWebPages) {
    launch();
    // All four schemes are registered, so the application itself has a taker for each of them.
    // When tel or file stays closed, it is the delegate that has refused.
    app->registerURLScheme("http");
    app->registerURLScheme("https");
    app->registerURLScheme("tel");
    app->registerURLScheme("file");
    const struct {
        std::string text;
        bool opened;
    } cases[] = {
        {"https://support.example.test/fw", true},
        {"http://support.example.test/", true},
        {"tel:123", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        auto label = pf::Label::create();
        label->setText(c.text);
        // The recognizer has no handler of its own. The test passes it to the delegate by hand,
        // which finds the link in the text of the label the recognizer is attached to.
        auto tap = pf::TapGestureRecognizer::create({});
        label->addGestureRecognizer(tap);
        // The list of opened URLs grows over the whole test, so each row compares the size before
        // and after instead of expecting a fixed number.
        const std::size_t before = app->openedURLs().size();
        delegate->handleLinkTap(tap);
        EXPECT_EQ(app->openedURLs().size() - before, c.opened ? 1u : 0u) << c.text;
    }
}

TEST_F(DelegateTest, TheMomentsScreensKeepTheirOrientation) {
    const struct {
        pf::UserInterfaceIdiom idiom;
        bool rotates;
        unsigned long mask;
    } cases[] = {{pf::UserInterfaceIdiom::Phone, false, 2},
                 {pf::UserInterfaceIdiom::Pad, true, 24},
                 {pf::UserInterfaceIdiom::Unspecified, false, 2}};
    // One controller serves all three idioms, so it has to ask the device at each call; a value
    // kept from its construction would fail the tablet row.
    VLMomentsNavigationController moments;
    for (const auto& c : cases) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(moments.shouldAutorotate(), c.rotates);
        EXPECT_EQ(moments.supportedInterfaceOrientations(), c.mask);
    }
}

// MARK: - Alert responses

TEST_F(DelegateTest, AlertResponsesByTagAndButton) {
    // The calls must match in full and in order, so an extra call fails a row too, and an empty
    // list means the response does nothing. A row without a dataPlan value leaves that flag
    // unchecked.
    const struct {
        const char* name;
        long tag;
        long button;
        bool relaySelected;
        std::vector<std::string> calls;
        std::optional<bool> dataPlan;
    } cases[] = {
        {"captive portal authenticate",
         kVLAlertTagCaptivePortal,
         1,
         false,
         {"openSupportPage https://support.example.test"},
         {}},
        {"captive portal cancel", kVLAlertTagCaptivePortal, 0, false, {}, {}},
        {"cellular ok, no relay",
         kVLAlertTagSwitchingBetweenWiFiAndDataPlan,
         1,
         false,
         {"validateAvailabilityOfIPAddress"},
         true},
        {"cellular ok, relay",
         kVLAlertTagSwitchingBetweenWiFiAndDataPlan,
         1,
         true,
         {"reconnectRelayAfterDataPlanAllowed"},
         true},
        {"cellular cancel", kVLAlertTagSwitchingBetweenWiFiAndDataPlan, 0, false, {"dropConnectionForDataPlan"}, false},
        {"resume", kVLAlertTagResumeDownload, 1, false, {"setStateForAllDownloads 0", "restoreDownload"}, {}},
        {"pause", kVLAlertTagResumeDownload, 2, false, {"setStateForAllDownloads 2", "resetItemQueue"}, {}},
        {"cancel downloads",
         kVLAlertTagResumeDownload,
         0,
         false,
         {"removeAllItemsForCurrentTalmetDevice", "resetItemQueue"},
         {}},
        {"not responding", kVLAlertTagConnectionNotEstablished, 0, false, {"root.presentWiFiConnections"}, {}},
        {"unknown tag", 4242, 1, false, {}, {}},
    };
    // This link has to come back as the argument of openSupportPage in the captive portal row,
    // which shows that the page is read from the defaults and is not built in.
    servicesDefaults()->setObject("https://support.example.test", kVLSupportLinkKey);
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours->facts.relayDeviceSelected = c.relaySelected;
        neighbours->facts.firstItemToResumeURLString = "http://d/v.mp4";
        // A stale value is planted before each response. Resuming replaces it with the URL of the
        // first item to resume, while pausing and cancelling remove it, so in none of the three
        // cases may "stale" survive.
        servicesDefaults()->setObject("stale", lastDownloadedVideoURLDefaultsKey());
        // The flag starts as the opposite of what the row expects, so a response that leaves it
        // alone is noticed. For an expected true it starts as false, and for an expected false as
        // true.
        delegate->setAllowsCommunicationOverDataPlan(!c.dataPlan.value_or(false));
        neighbours->clear();
        delegate->respondToAlert(c.tag, c.button);
        EXPECT_EQ(neighbours->calls(), c.calls);
        if (c.dataPlan) {
            EXPECT_EQ(delegate->allowsCommunicationOverDataPlan(), *c.dataPlan);
        }
        if (c.tag == kVLAlertTagResumeDownload) {
            EXPECT_EQ(servicesDefaults()->stringForKey(lastDownloadedVideoURLDefaultsKey()),
                      c.button == 1 ? std::optional<std::string>("http://d/v.mp4") : std::nullopt);
        }
    }
}

// The item is 500 bytes long. 500 free bytes are enough and 499 are not, so the comparison
// includes equality. Button 1 asks for the download and 0 just closes the alert. On a tablet the
// popover is dismissed in both cases, after the disk alert if there is one.
TEST_F(DelegateTest, TheUnsupportedMediaDownloadNeedsTheSpace) {
    const struct {
        const char* name;
        bool tablet;
        long button;
        unsigned long long free;
        std::vector<std::string> calls;
    } cases[] = {
        {"room", false, 1, 1000, {"downloadItemWithURL http://d/s.flac"}},
        {"exactly the size", false, 1, 500, {"downloadItemWithURL http://d/s.flac"}},
        {"full", false, 1, 499, {"showDiskIsFullAlert"}},
        {"ok on a phone", false, 0, 1000, {}},
        {"full, tablet", true, 1, 10, {"showDiskIsFullAlert", "root.dismissNowPlayingPopover"}},
        {"ok on a tablet", true, 0, 10, {"root.dismissNowPlayingPopover"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.tablet ? pf::UserInterfaceIdiom::Pad
                                                                    : pf::UserInterfaceIdiom::Phone);
        // The idiom is set before the delegate is made and launched, so the whole start-up already
        // runs as a phone or a tablet. Reusing one delegate would carry the previous row's idiom
        // along.
        makeDelegate();
        launch();
        delegate->setMediaItem(pf::Dictionary{{"size", 500}, {"url", "http://d/s.flac"}});
        neighbours->facts.freeDiskSpace = c.free;
        // The launch makes calls of its own, and the comparison below is against the complete
        // list.
        neighbours->clear();
        delegate->respondToAlert(1024, c.button);
        EXPECT_EQ(neighbours->calls(), c.calls);
    }
}

// MARK: - Mail

TEST_F(DelegateTest, TheFeedbackMailCarriesTheLogAndAnAttachmentUpToOneMebibyte) {
    launch();
    // Writing a file does not create its directory, so the one for the log has to be there before
    // the streams below open it.
    pf::FileManager::defaultManager()->createDirectoryAtPath(pf::stringByDeletingLastPathComponent(LogFileName()),
                                                             true);
    writeFile(LogFileName(), 0);
    // Opening the stream again drops what the file held, so the log now begins with this line. It
    // carries a password on purpose, to see that the value is taken out before the text is mailed.
    std::ofstream(LogFileName()) << "line one password=hunter2\n";
    // The limit is inclusive: 1024 * 1024 = 1048576 bytes are still attached, and 1048577 are not.
    // A file that is too large is left out, but the mail opens all the same with the log alone.
    const struct {
        const char* name;
        std::size_t size;
        bool attached;
    } cases[] = {{"exactly 1 MiB", 1048576, true}, {"one byte more", 1048577, false}, {"small", 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two parts are joined without a separator, so the directory has to end in one;
        // otherwise the attachment's name would not be fw_logs.tgz.
        const std::string archive = pf::Home::temporaryDirectory() + "fw_logs.tgz";
        writeFile(archive, c.size);
        delegate->presentMailViewControllerWithAttachmentPath(archive);
        EXPECT_TRUE(delegate->isDuringMailPresentation());
        auto composer =
            std::dynamic_pointer_cast<pf::MailComposeViewController>(neighbours->root->presentedViewController());
        ASSERT_TRUE(composer);
        const auto& message = composer->message();
        ASSERT_EQ(message.attachments.size(), c.attached ? 2u : 1u);
        // The log always takes the first place under this fixed name, whatever its file on disk is
        // called, and the archive follows it.
        EXPECT_EQ(message.attachments[0].fileName, "Media_App.txt");
        const std::string log(message.attachments[0].data.begin(), message.attachments[0].data.end());
        // The text starts with the log's own first line, so the version line looked for below has
        // been added after it and not in front.
        EXPECT_TRUE(pf::hasPrefix(log, "line one"));
        EXPECT_EQ(log.find("hunter2"), std::string::npos);
        EXPECT_NE(log.find("Application Version 2.15\n"), std::string::npos);
        if (c.attached) {
            EXPECT_EQ(message.attachments[1].fileName, "fw_logs.tgz");
            EXPECT_EQ(message.attachments[1].data.size(), c.size);
            EXPECT_EQ(message.attachments[1].mimeType, "text/plain");
        }
        EXPECT_TRUE(composer->userCancel());
        // The composer goes away with some delay, up to five seconds being allowed here. The next
        // pass presents from the same root screen, which has to be free by then.
        ASSERT_TRUE(pf::test::runUntil([&] { return !neighbours->root->presentedViewController(); }, 5));
        EXPECT_FALSE(delegate->isDuringMailPresentation());
    }
    // The calls are not cleared between the passes, so 3 means one reminder for each of the three
    // cancelled mails.
    EXPECT_EQ(neighbours->count("shouldRemindUserToRate"), 3);
}

// Reporting a problem starts the log download and puts up the indicator for the countdown. Opening
// the mail ends both, and sending it postpones the request for a rating.
TEST_F(DelegateTest, AProblemReportThatIsSentPostponesTheRatingAndNoComposerBlocksNothing) {
    launch();
    delegate->reportAProblemAfterNegativeRate();
    ASSERT_TRUE(delegate->activityIndicatorView());
    EXPECT_EQ(neighbours->count("getLogs"), 1);
    delegate->presentMailViewControllerWithAttachmentPath(std::nullopt);
    // Composing closes the countdown, which stops the log download and is let go.
    EXPECT_EQ(neighbours->count("cancelAllDownloadsInSharedQueue"), 1);
    EXPECT_FALSE(delegate->activityIndicatorView());
    auto composer =
        std::dynamic_pointer_cast<pf::MailComposeViewController>(neighbours->root->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->userSend());
    pf::test::runUntilIdle();
    EXPECT_EQ(neighbours->count("postponeRateApp"), 1);
    // A later mail cancels no download.
    pf::MailComposeViewController::setCanSendMail(false);
    // The device now cannot send mail, so no composer appears and nothing would ever report its
    // closing. The mail flag therefore has to stay false, or modals would be held back from here
    // on.
    delegate->presentMailViewControllerWithAttachmentPath(std::nullopt);
    EXPECT_FALSE(delegate->isDuringMailPresentation());
    EXPECT_FALSE(delegate->shouldPostponeDisplayingModals());
    // Still 1 from the first mail: with no countdown running there is no download left to cancel.
    EXPECT_EQ(neighbours->count("cancelAllDownloadsInSharedQueue"), 1);
    EXPECT_EQ(neighbours->count("showCantSendEmailError"), 1);
}

// MARK: - Analytics

std::vector<std::string> fields(const std::string& label) {
    // The labels are read by position, so a comma inside a value would shift all fields behind it.
    // The size checks in the test below would show that.
    return pf::componentsSeparatedByString(label, ",");
}

TEST_F(DelegateTest, AnalyticsLabelsHaveTheirFieldsInOrder) {
    launch();
    neighbours->facts.firmwareRevision = "3.0.1";
    neighbours->facts.connectionType = "WiFi";
    neighbours->facts.deviceModelForAnalytics = "Skellan";
    // The launch sends hits of its own. They are dropped here so that index 0 is the failure and
    // index 1 the battery event.
    delegate->googleDataFormatTracker()->clearSentHits();

    delegate->sendGoogleAnalyticsEventForAPIFailure("getVideos");
    delegate->sendGoogleAnalyticsEventForBatteryCharge(55);
    auto hits = delegate->googleDataFormatTracker()->sentHits();
    ASSERT_EQ(hits.size(), 2u);
    const auto failure = fields(hits[0].label);
    // The size is asserted first because the fields are then read by index.
    ASSERT_EQ(failure.size(), 10u);
    EXPECT_EQ(failure[0], "2.15");
    EXPECT_EQ(failure[5], "Skellan");
    EXPECT_EQ(failure[6], "3.0.1");
    EXPECT_EQ(failure[7], "NA");  // no battery status on this device
    EXPECT_EQ(failure[8], "WiFi");
    EXPECT_EQ(failure[9], "Failure for API: getVideos");
    EXPECT_EQ(hits[0].category, "API Request");
    EXPECT_EQ(hits[0].action, "Failure");
    const auto battery = fields(hits[1].label);
    ASSERT_EQ(battery.size(), 9u);
    // The connection type sits at 7 here but at 8 in the failure label, as this label has one
    // field fewer ahead of it. Code that reads the fields cannot use one set of positions for
    // both.
    EXPECT_EQ(battery[7], "WiFi");
    EXPECT_EQ(hits[1].category, "Battery Event");
    const auto screen = fields(delegate->googleAnalyticsDescriptionForScreen("Videos"));
    ASSERT_EQ(screen.size(), 10u);
    EXPECT_EQ(screen[9], "Videos");
}

TEST_F(DelegateTest, AnOptedOutUserSendsNothing) {
    // True under this key means that the user has opted out, whatever the key's name suggests. It
    // has to be set before the launch, because that is when the delegate takes it over and the
    // first hits are tried.
    servicesDefaults()->setBool(true, kUserDefaultsEnableGoogleAnalyticsKey);
    launch();
    EXPECT_TRUE(pf::Analytics::optOut());
    EXPECT_TRUE(delegate->googleDataFormatTracker()->sentHits().empty());
    // At least one hit was attempted and turned away, so the empty list above is the work of the
    // opt-out and not of a delegate that had nothing to send.
    EXPECT_GE(delegate->googleDataFormatTracker()->hitsRefusedByOptOut(), 1u);
}

// MARK: - Location

TEST_F(DelegateTest, ALocationChangeStartsTheUploadOnlyInTheBackground) {
    // The permission is already granted, so starting the updates must not ask for it again.
    pf::LocationManager::setAuthorizationStatus(pf::AuthorizationStatus::AuthorizedAlways);
    launch();
    delegate->startSignificantChangeUpdates();
    EXPECT_EQ(pf::LocationManager::authorizationRequests(), 0);
    pf::LocationManager::deliverSignificantChange({1, 2});
    pf::test::runUntilIdle();
    // In the foreground the change is ignored altogether: no upload starts and no background task
    // is taken.
    EXPECT_EQ(neighbours->count("startUploadsFromBackground"), 0);
    EXPECT_EQ(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);

    neighbours->facts.connectedToNASDevice = true;
    app->enterBackground();
    // Entering the background may take a task of its own. Running until idle lets it end, so that
    // the list of names below holds the upload's task alone.
    pf::test::runUntilIdle();
    pf::LocationManager::deliverSignificantChange({1, 3});
    ASSERT_TRUE(pf::test::runUntil([&] { return neighbours->count("startUploadsFromBackground") == 1; }, 5));
    EXPECT_NE(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);
    EXPECT_EQ(app->backgroundTaskNames(), std::vector<std::string>{"Auto Upload based on location"});
    // The task has to stay open until the upload says it is done, since the system may suspend the
    // application as soon as no task is left. This call plays the uploader's part in reporting the
    // end.
    neighbours->endUploadTask();
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);
    EXPECT_TRUE(app->backgroundTaskNames().empty());
}

TEST_F(DelegateTest, StartingLocationAsksOnceAndStoppingFirstIsHarmless) {
    launch();
    delegate->stopSignificantLocationChangeUpdates();
    // The pointer is asserted because the checks below go through it.
    ASSERT_TRUE(delegate->locationManager());
    // With the services switched off a start must neither begin monitoring nor ask for permission.
    // The single request counted at the end covers both starts, so the refused one added none.
    pf::LocationManager::setLocationServicesEnabled(false);
    delegate->startSignificantChangeUpdates();
    EXPECT_FALSE(delegate->locationManager()->isMonitoringSignificantLocationChanges());
    pf::LocationManager::setLocationServicesEnabled(true);
    delegate->startSignificantChangeUpdates();
    EXPECT_EQ(pf::LocationManager::authorizationRequests(), 1);
    EXPECT_TRUE(delegate->locationManager()->isMonitoringSignificantLocationChanges());
}

// MARK: - Partitions

TEST_F(DelegateTest, APartitionRefreshEmptiesTheListUnlessAFetchRunsAndPopsOnlyADeviceFolderScreen) {
    using Kind = FakeContentScreen::Kind;
    // The first row has all that a pop needs: a folder screen, not local, of type 7. The last
    // three rows each change one of these and stay on the stack. The tablet row pops as well, so a
    // fetch already under way does not stop it.
    const struct {
        const char* name;
        bool fetching;
        Kind kind;
        bool local;
        long type;
        bool pops;
    } cases[] = {
        {"phone folder list", false, Kind::phoneItemList, false, 7, true},
        {"tablet category, fetching", true, Kind::tabletCategory, false, 7, true},
        {"local folder list", false, Kind::phoneItemList, true, 7, false},
        {"video list", false, Kind::phoneItemList, false, 1, false},
        {"other screen", false, Kind::other, false, 7, false},
    };
    ASSERT_TRUE(delegate->persistentStoreCoordinator());
    launch();
    PartitionListing listing(delegate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screens = neighbours->root->screens;
        auto screen = std::make_shared<FakeContentScreen>(neighbours.get(), c.kind, c.local, c.type);
        if (c.fetching) delegate->fetchPartitions();  // its page has not come yet
        screens->pushViewController(screen, false);
        // Cleared after the optional first fetch, so removeAllPartitions counts for the second
        // one. That count is 0 while the first is still unanswered, since its page will be added
        // to the list, and 1 otherwise.
        neighbours->clear();
        const std::size_t asked = listing.asked();
        delegate->fetchPartitions();
        pf::test::runUntilIdle();
        ASSERT_TRUE(delegate->partitionsContentHandler());
        // The device is asked once more even while an earlier fetch is open; the open fetch spares
        // the list from being emptied, but does not suppress the request.
        EXPECT_EQ(listing.asked(), asked + 1) << "the delegate's handler asks the device";
        EXPECT_EQ(neighbours->count("removeAllPartitions"), c.fetching ? 0 : 1);
        EXPECT_EQ(neighbours->count("screen.clearPersistentDataShowingActivity"), c.pops ? 1 : 0);
        // One screen means that just the root is left, two that the pushed screen is still above
        // it.
        EXPECT_EQ(screens->viewControllers().size(), c.pops ? 1u : 2u);
        // In the rows that popped, the screen is put back so that it is on show when the answer
        // arrives and can be told to refresh.
        screens->pushViewController(screen, false);
        listing.answer({"Data"});
        // The answer is worked through in later turns of the loop. restoreDownload is awaited
        // because it comes after the partitions have been added, so the counts below are read when
        // that part is done.
        ASSERT_TRUE(PartitionListing::settleUntil([&] { return neighbours->count("restoreDownload") == 1; }));
        EXPECT_EQ(neighbours->count("addPartitions 1"), 1);
        EXPECT_EQ(neighbours->count("screen.refreshView"), c.pops ? 1 : 0);
        // Downloads may be restored once the list is filled, not before.
        EXPECT_LT(neighbours->indexOf("addPartitions 1"), neighbours->indexOf("restoreDownload"));
        EXPECT_EQ(neighbours->count("autoUploadAllAssetsAfterLastUploadedTimestamp"), 1);
        // The stack goes back to its root, or the screen counts of the next pass would start from
        // the wrong size.
        screens->popToRootViewControllerAnimated(false);
        pf::test::runUntilIdle();
    }
    // One handler for the process, made by the first refresh.
    const auto handler = delegate->partitionsContentHandler();
    // A second refresh has to reuse the handler, so the pointer taken before it must still be the
    // same afterwards.
    delegate->fetchPartitions();
    EXPECT_EQ(delegate->partitionsContentHandler(), handler);
}

}  // namespace
