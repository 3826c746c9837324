// The music handler's ways to the engine and the cast queue and its
// now-playing screen; the photo handler's slideshow over the selection.

#include "app/playback/PlayHandlerTestSupport.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"

#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"

namespace {

using playhandlertest::PlayHandlerTest;

// Runs the music and photo play handlers against the fakes of the shared fixture and checks where
// the items end up: in the engine's playlist, in the cast fake's call log, or on the screen's
// presenter. A test sets flags on the cast and screen fakes, calls a handler taken from the
// dispatcher, then reads those records back. The photo tests also put a viewer factory into a
// static provider, so the handler gets fake viewers that keep what it set on them. Both handlers
// hold on to the screen they present until they are told it is done, and much of the checking is
// about that lifetime.
class MusicHandlerTest : public PlayHandlerTest {
protected:
    const std::shared_ptr<VLMusicPlayHandler>& music() const { return dispatcher->musicPlayHandler(); }
    // No playlist and an empty one both read as 0 here. A test that must tell them apart looks at
    // delegate->playlist itself, as the single-song test does after the stop.
    long enginePlaylistLength() const { return delegate->playlist ? static_cast<long>(delegate->playlist->size()) : 0; }
};

TEST_F(MusicHandlerTest, SongsGoToTheQueueOrThePhone) {
    EXPECT_FALSE(music()->playMusicSongItems({}));
    cast->connected = true;
    cast->queue = true;
    // The queue starts at the delegate's current index, so two songs with index 1 are logged as
    // "playItems 2 at 1".
    delegate->currentItemIndex = 1;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), song("s01.wav")}));
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"playItems 2 at 1"}));
    EXPECT_EQ(enginePlaylistLength(), 0);

    // A receiver without a queue: the phone plays and the receiver stays.
    cast->queue = false;
    // The log only grows, so it is emptied here; otherwise the queue call above would still be in
    // it when the phone's turn is checked.
    cast->videoCalls.clear();
    screen->showNowPlaying = false;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), song("s01.wav")}));
    EXPECT_EQ(enginePlaylistLength(), 2);
    // An empty log also rules out a "disconnect", which the fake records as a call of its own.
    EXPECT_TRUE(cast->videoCalls.empty());
    EXPECT_TRUE(cast->connected);
}

TEST_F(MusicHandlerTest, NowPlayingOnThePhone) {
    delegate->currentItemIndex = 0;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav")}));
    auto shown = screen->presenter->presentedViewController();
    ASSERT_NE(shown, nullptr);
    // The same object is expected in both places: the handler keeps the very controller it
    // presented, which is how it can dismiss it later.
    EXPECT_EQ(shown, music()->nowPlayingControllerForiPhone());
    EXPECT_TRUE(delegate->playingFirstTappedSong);
    // A second ask while it is presented changes nothing.
    music()->showNowPlayingAnimated(true);
    EXPECT_EQ(screen->presenter->presentedViewController(), shown);
    // The screen's Done goes to the handler, which dismisses and drops it.
    auto now = std::dynamic_pointer_cast<VLNowPlayingViewControlleriPhone>(shown);
    ASSERT_NE(now, nullptr);
    // This link is what carries doneButtonPressed below back to the handler.
    EXPECT_EQ(now->delegate(), music());
    now->doneButtonPressed();
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    // Dismissal alone is not enough. The handler must also let go of its own pointer, so both the
    // presenter and the handler are checked.
    EXPECT_EQ(music()->nowPlayingControllerForiPhone(), nullptr);

    // A song outside the audio pattern plays without the screen.
    auto odd = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "/m/tune.ogg"}, {"title", "t"}});
    // The result tells whether the song plays, not whether a screen came up: it is true here
    // although nothing is presented.
    EXPECT_TRUE(music()->playMusicSongItems({odd}));
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
}

TEST_F(MusicHandlerTest, ASongPlaysWithTheListedSongsFromItOnOrAloneAndOneSongAfterAStop) {
    const auto listed = std::vector<std::shared_ptr<VLBaseItem>>{song("s00.wav"), song("s01.wav"), song("s02.wav")};
    screen->listed = listed;
    // Reads the engine's playlist at the moment of the call and reduces each url to its file name,
    // so "/x/s01.wav" becomes "s01.wav". A url without a slash is kept whole, because npos + 1
    // wraps round to 0. Without a playlist the result is empty.
    const auto playlistFiles = [this] {
        std::vector<std::string> files;
        for (const auto& entry : delegate->playlist.value_or(pf::Array())) {
            // An entry that is no dictionary gives an empty name, which fails the comparison
            // instead of dereferencing null.
            const std::string url = entry.dictionary() ? (*entry.dictionary())["url"].stringValue() : "";
            files.push_back(url.substr(url.rfind('/') + 1));
        }
        return files;
    };
    EXPECT_FALSE(music()->playMusicItem(nullptr));
    EXPECT_FALSE(music()->playMusicItem(video("movie.mp4"))) << "only a song plays";
    EXPECT_FALSE(music()->playSingleSong(nullptr));
    EXPECT_EQ(enginePlaylistLength(), 0);

    // The expected order is the screen's list rotated to begin with the tapped song: tapping index
    // 1 of three gives 1, 2, 0, so the songs before it are played last. A song that is not in the
    // list has nothing to rotate and plays alone.
    struct Case {
        const char* what;
        std::shared_ptr<VLBaseItem> tapped;
        std::vector<std::string> played;
    } cases[] = {
        {"the second listed song", listed[1], {"s01.wav", "s02.wav", "s00.wav"}},
        {"the first", listed[0], {"s00.wav", "s01.wav", "s02.wav"}},
        {"a song the screen does not list", song("s03.wav"), {"s03.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(music()->playMusicItem(c.tapped));
        EXPECT_EQ(playlistFiles(), c.played);
        // Playing from the list leaves the mode at 1; playing a single song further down leaves it
        // at 0.
        EXPECT_EQ(delegate->playMode(), 1);
        EXPECT_EQ(screen->presenter->presentedViewController(), music()->nowPlayingControllerForiPhone());
        // The comparison above would also hold if both sides were null, so the handler's
        // controller is checked on its own.
        ASSERT_NE(music()->nowPlayingControllerForiPhone(), nullptr);
        // Closes the screen so that each round has to present its own. A screen left from the
        // round before would satisfy the checks above.
        music()->doneButtonWasPressed();
    }

    // One song on its own: the list is stopped, the song is the engine's item, and the screen shows.
    EXPECT_TRUE(music()->playSingleSong(listed[2]));
    EXPECT_EQ(delegate->playMode(), 0);
    EXPECT_FALSE(delegate->playlist) << "the list went with the stop";
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(delegate->mediaItem());
    EXPECT_EQ((*delegate->mediaItem())["url"], listed[2]->convertToDictionary()["url"]);
    EXPECT_EQ(screen->presenter->presentedViewController(), music()->nowPlayingControllerForiPhone());
    music()->doneButtonWasPressed();

    // A screen that keeps the now-playing screen away gets none.
    screen->showNowPlaying = false;
    EXPECT_TRUE(music()->playMusicItem(listed[0]));
    // Only the screen is held back: both ways of playing still report success.
    EXPECT_TRUE(music()->playSingleSong(listed[0]));
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
}

TEST_F(MusicHandlerTest, TheNowPlayingBarButtonIsABareThirtyPointButtonThatDoesNothing) {
    auto item = std::dynamic_pointer_cast<VLBarButtonItemiPhone>(music()->nowPlayingBarButtonItem());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->customButton(), nullptr);
    EXPECT_EQ(item->customButton()->frame(), pf::Rect(0, 7, 30, 30));
    delegate->currentItemIndex = 0;
    // A song is started first so that there is a presented screen and a playlist of one that a tap
    // could disturb.
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav")}));
    auto shown = music()->nowPlayingControllerForiPhone();
    ASSERT_NE(shown, nullptr);
    // Its tap is left to the screens: nothing changes.
    item->customButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    EXPECT_EQ(screen->presenter->presentedViewController(), shown);
    EXPECT_EQ(enginePlaylistLength(), 1);
    music()->doneButtonWasPressed();
}

TEST_F(MusicHandlerTest, NowPlayingOnTheTabletIsANotification) {
    // The idiom belongs to the shared device object and outlives the test, so it is reset on the
    // last line. The checks in between are all EXPECT, which carry on after a failure, so a failed
    // one does not skip the reset.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    int posted = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLShowNowPlayingViewNotification, nullptr, [&posted](const pf::Notification&) { ++posted; });
    music()->showNowPlayingAnimated(true);
    // One notification is due if the delegate has a main view controller and none otherwise, so
    // the expected count is worked out from the delegate.
    EXPECT_EQ(posted, delegate->mainViewControllerScreen() ? 1 : 0);
    screen->showNowPlaying = false;
    music()->showNowPlayingAnimated(true);
    // The count is the same as before: with showNowPlaying off, the second call adds no
    // notification.
    EXPECT_EQ(posted, delegate->mainViewControllerScreen() ? 1 : 0);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    pf::Device::resetCurrentDevice();
}

TEST_F(MusicHandlerTest, StreamOnlyAlertForPhoneSongs) {
    cast->connected = true;
    cast->queue = true;
    auto d = playbacktest::songNamed("s02.wav");
    // One song marked as local is enough to hold back the whole list, including the remote song
    // beside it.
    d.set("isLocalContentItem", true);
    auto local = VLMusicSongItem::itemWithDictionary(d);
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), local}));
    EXPECT_TRUE(VLAlertManager::sharedManager()->isQueuingAlertWithTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
    EXPECT_TRUE(cast->videoCalls.empty());
    // Until the alert is answered neither the receiver nor the engine gets a song.
    EXPECT_EQ(enginePlaylistLength(), 0);
    auto alert = pf::AlertView::create("", kVLStreamOnlyRemoteFiles, nullptr, "Play Locally", {"Ok"});
    alert->setTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally);
    screen->showNowPlaying = false;
    // The handler is given just the alert and the button index, so the two songs played below must
    // be those it kept from the refused call.
    music()->clickedButtonAtIndex(alert, 0);
    // The order matters as well as the calls: the receiver is disconnected before the toast is
    // shown.
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"disconnect", "toast"}));
    EXPECT_EQ(enginePlaylistLength(), 2);
}

/// The photo viewer as the browse screens make it: what the handler set on it is kept.
class FakePhotoViewer : public pf::ViewController, public VLImageViewerScreen {
public:
    // Lets viewController() hand out a shared pointer to this same object. It is weak because a
    // strong pointer to itself would keep the viewer alive for ever. Until the factory fills it
    // in, viewController() returns null.
    std::weak_ptr<FakePhotoViewer> self;
    // Does not own the handler. While the handler lives, lock() gives null only if no delegate was
    // set or it was cleared.
    std::weak_ptr<VLImageViewerViewControllerDelegate> delegate;
    Items items;
    std::shared_ptr<VLBaseItem> current;
    bool slideshowButton = false, custom = false;
    // Stays -1 until setStyle is called, apart from the style the factory was asked for.
    long style = -1;

    std::shared_ptr<pf::ViewController> viewController() override { return self.lock(); }
    void setImageViewerDelegate(const std::shared_ptr<VLImageViewerViewControllerDelegate>& d) override {
        delegate = d;
    }
    Items dataSource() const override { return items; }
    void setDataSource(const Items& list) override { items = list; }
    void setCurrentItem(const std::shared_ptr<VLBaseItem>& item) override { current = item; }
    void setStartSlideshowForPlayButton(bool start) override { slideshowButton = start; }
    void setIsCustomSlideshow(bool on) override { custom = on; }
    void setStyle(long s) override { style = s; }
};

// Builds a new fake for every request and logs it, so the size of the log tells a reused viewer
// from a new one.
class RecordingViewers : public VLImageViewerServices {
public:
    /// Style and first photo each viewer was made with.
    std::vector<std::pair<long, std::shared_ptr<VLBaseItem>>> made;
    // A strong pointer, so a viewer can still be examined after the handler has dropped it. The
    // next request replaces it.
    std::shared_ptr<FakePhotoViewer> last;
    std::shared_ptr<VLImageViewerScreen> imageViewerWithStyle(long style, const std::shared_ptr<VLBaseItem>& first,
                                                              const VLImageViewerScreen::Items&) override {
        // The list passed as the third argument is ignored, so whatever a viewer holds in items
        // came through setDataSource.
        made.emplace_back(style, first);
        last = std::make_shared<FakePhotoViewer>();
        // Can only be set here, since no shared pointer owns the object while its constructor
        // runs.
        last->self = last;
        return last;
    }
};

// Adds the viewer factory to the shared fixture. The provider is static, so TearDown has to clear
// it or the next test would be served by this test's factory.
class PhotoHandlerTest : public PlayHandlerTest {
protected:
    void SetUp() override {
        PlayHandlerTest::SetUp();
        VLImageViewerServicesProvider::setCurrent(viewers);
    }
    void TearDown() override {
        VLImageViewerServicesProvider::setCurrent(nullptr);
        PlayHandlerTest::TearDown();
    }
    // Two calls with the same name give separate objects with the same id, which lets a test ask
    // for a match by entity rather than by pointer.
    static std::shared_ptr<VLPhotoItem> photo(const std::string& name) {
        return VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"url", "/p/" + name}, {"title", name}, {"size", 10}, {"id", "id-" + name}});
    }
    const std::shared_ptr<VLImagePlayHandler>& images() const { return dispatcher->imagePlayHandler(); }
    std::shared_ptr<pf::ViewController> presented() const { return screen->presenter->presentedViewController(); }
    /// The viewer says it is done, as its close button does.
    void viewerDone() const { images()->viewerViewControllerDone(*viewers->last, false); }

    std::shared_ptr<RecordingViewers> viewers = std::make_shared<RecordingViewers>();
};

TEST_F(PhotoHandlerTest, SlideshowOverTheSelection) {
    EXPECT_FALSE(images()->playPicturesFromLocalPlaylist());
    auto a = photo("a.jpg");
    select({a, photo("b.png")});
    // Goes in through the dispatcher, so its routing to the photo handler is covered too; the
    // later calls go to the handler directly.
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(3, 3, nullptr, false));
    ASSERT_EQ(viewers->made.size(), 1u);
    EXPECT_EQ(viewers->made[0].first, VLImagePlayHandler::kVLImageViewerStyleSlideshow);
    EXPECT_EQ(viewers->made[0].second, a);
    auto viewer = viewers->last;
    EXPECT_EQ(presented(), viewer);
    EXPECT_EQ(viewer->items.size(), 2u);
    EXPECT_EQ(viewer->current, a);
    EXPECT_TRUE(viewer->slideshowButton);
    EXPECT_TRUE(viewer->custom);
    EXPECT_EQ(viewer->delegate.lock(), images());
    ASSERT_NE(viewer->view()->backgroundColor(), nullptr);
    EXPECT_TRUE(viewer->view()->backgroundColor()->isEqual(*pf::Color::blackColor()));
    // Opening the viewer uses up the selection, just as the refusal below does.
    EXPECT_EQ(selectionCount(), 0u);
    // While the viewer exists another selection is refused, and flushed.
    select({photo("c.jpg")});
    EXPECT_FALSE(images()->playPicturesFromLocalPlaylist());
    EXPECT_EQ(selectionCount(), 0u);

    // Once it is done, the next one opens; a single photo has no slideshow start on the play button.
    viewerDone();
    EXPECT_EQ(images()->imageViewerVC, nullptr);
    EXPECT_EQ(presented(), nullptr);
    // The handler is still alive, so a null here means that it cleared the delegate, not that the
    // weak pointer ran out.
    EXPECT_EQ(viewer->delegate.lock(), nullptr);
    select({photo("c.jpg")});
    EXPECT_TRUE(images()->playPicturesFromLocalPlaylist());
    EXPECT_EQ(viewers->made.size(), 2u);
    // The viewer opened with two photos had this on; with one photo it stays off.
    EXPECT_FALSE(viewers->last->slideshowButton);
}

TEST_F(PhotoHandlerTest, LocalScreensDropPhotosNotDownloaded) {
    screen->local = true;
    select({photo("a.jpg"), photo("b.jpg")});
    EXPECT_FALSE(images()->playPicturesFromLocalPlaylist());
    EXPECT_TRUE(viewers->made.empty());
    // The selection is flushed even though nothing was left to show.
    EXPECT_EQ(selectionCount(), 0u);
}

TEST_F(PhotoHandlerTest, ATappedPhotoOpensTheViewerThereOrAsASlideshow) {
    EXPECT_FALSE(images()->presentPictureItem(nullptr, false));
    auto a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
    screen->displayed = {a, b, c};

    EXPECT_TRUE(images()->presentPictureItem(b, false));
    auto viewer = viewers->last;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(presented(), viewer);
    // The photo is cast to the base item so that the pair has the element type of the log;
    // make_pair would otherwise deduce the photo type.
    EXPECT_EQ(viewers->made.back(),
              std::make_pair(VLImagePlayHandler::kVLImageViewerStyleBrowse, std::shared_ptr<VLBaseItem>(b)));
    // The style reaches the viewer by setStyle as well as through the factory. A reused viewer
    // depends on this, because no factory call is made for it.
    EXPECT_EQ(viewer->style, VLImagePlayHandler::kVLImageViewerStyleBrowse);
    EXPECT_EQ(viewer->current, b);
    EXPECT_FALSE(viewer->custom);
    EXPECT_EQ(viewer->modalTransitionStyle(), pf::ModalTransitionStyle::CrossDissolve);
    // Refused while it is presented.
    EXPECT_FALSE(images()->presentPictureItem(c, false));
    EXPECT_EQ(viewer->current, b);

    // Gone from the screen without telling the handler: the same viewer takes the new start.
    screen->presenter->dismissViewControllerAnimated(false);
    // The presenter dismissed the viewer, but the handler still holds it, so it is presented again
    // with new settings.
    EXPECT_TRUE(images()->presentPictureItem(c, true));
    EXPECT_EQ(viewers->made.size(), 1u);
    EXPECT_EQ(presented(), viewer);
    EXPECT_EQ(viewer->style, VLImagePlayHandler::kVLImageViewerStyleSlideshow);
    // A slideshow starts at the first displayed photo, not the tapped one: c was tapped at index
    // 2, and the viewer begins with a at index 0.
    EXPECT_EQ(viewer->current, a);
    EXPECT_TRUE(viewer->custom);
    EXPECT_TRUE(viewer->slideshowButton);
}

TEST_F(PhotoHandlerTest, ATappedItemThatIsNoPhotoIsCastOpenedAsAFileOrRefused) {
    screen->displayed = {photo("a.jpg")};
    auto movie = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/clip.mov"}, {"title", "clip.mov"}});
    // Connected to a cast receiver: it shows the device's file.
    cast->connected = true;
    // False although the receiver was given the file: the result says whether the photo viewer was
    // opened. The alert and the document viewer below give false for the same reason.
    EXPECT_FALSE(images()->presentPictureItem(movie, false));
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"streamPhoto /p/clip.mov"}));
    cast->connected = false;
    // Neither castable nor downloaded: the unsupported-media alert.
    EXPECT_FALSE(images()->presentPictureItem(movie, false));
    // The count is checked again at the end, where it must still be 1: a downloaded file raises no
    // second alert.
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedMedia), 1);
    EXPECT_TRUE(viewers->made.empty());
    EXPECT_TRUE(screen->calls.empty());

    // Downloaded: the document viewer offers the copy to other apps.
    auto fm = pf::FileManager::defaultManager();
    fm->createDirectoryAtPath(VLLocalContentManager::picturePath(), true);
    const std::string copy = VLLocalContentManager::picturePath() + "/clip.mov";
    // The ten bytes agree with the size of 10 on the item below, and the file name with its title.
    pftest::writeFile(copy, std::string(10, 'c'));
    auto downloaded =
        VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/clip.mov"}, {"title", "clip.mov"}, {"size", 10}});
    EXPECT_FALSE(images()->presentPictureItem(downloaded, false));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"documentViewer " + copy}));
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedMedia), 1);
    // The file is on disk and would outlast the test, so a later one could take the same item for
    // downloaded.
    fm->removeItemAtPath(copy);
}

TEST_F(PhotoHandlerTest, CastFormatsAreTheSixPictureFormatsInAnyCase) {
    // Mixed case such as "JPG" and "WebP" must pass, and a name without any extension counts as
    // not castable.
    const std::pair<const char*, bool> cases[] = {
        {"a.jpeg", true}, {"b.JPG", true},   {"c.png", true},   {"d.gif", true},        {"e.bmp", true},
        {"f.WebP", true}, {"g.tiff", false}, {"h.heic", false}, {"noextension", false},
    };
    for (const auto& [name, castable] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VLImagePlayHandler::isPhotoCompatibleWithCast(photo(name)), castable);
    }
    EXPECT_FALSE(VLImagePlayHandler::isPhotoCompatibleWithCast(nullptr));
}

TEST_F(PhotoHandlerTest, TheViewerAsksForThumbnailFactsAndFurtherPages) {
    auto a = photo("a.jpg"), b = photo("b.jpg");
    screen->displayed = {a, b};
    ASSERT_TRUE(images()->presentPictureItem(a, false));
    auto viewer = viewers->last;
    // Found by its entity in the viewer's list: the screen answers with that index.
    auto sameEntity = photo("b.jpg");
    auto info = images()->infoDidChangeInViewController(*viewer, sameEntity);
    ASSERT_TRUE(info.has_value());
    // b stands at index 1 of the viewer's list, and it is found although sameEntity is another
    // object.
    EXPECT_EQ((*info)["index"].integerValue(), 1);
    EXPECT_FALSE(images()->infoDidChangeInViewController(*viewer, photo("z.jpg")).has_value());
    // Photos without an entity match none.
    auto anonymous = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/a.jpg"}, {"title", "a.jpg"}});
    // This photo has the url and title of a, which is in the list, so neither of them is used as a
    // fallback for the missing id.
    EXPECT_FALSE(images()->infoDidChangeInViewController(*viewer, anonymous).has_value());

    // The next page: the viewer's list becomes what the screen shows once the page arrived.
    images()->refreshDataSourceWithNextBatch(true);
    images()->refreshDataSourceWithNextBatch(false);
    EXPECT_EQ(screen->pagesAsked, (std::vector<bool>{true, false}));
    // Asking for pages does not touch the list yet; it changes when the page arrives.
    EXPECT_EQ(viewer->items.size(), 2u);
    screen->displayed = {a, b, photo("c.jpg")};
    // Calling an empty function would throw, so the test first makes sure that the handler left a
    // callback with the screen.
    ASSERT_TRUE(screen->pageArrived);
    // Must come after the screen's list has grown, because the handler reads that list when the
    // callback runs: 2 photos become 3.
    screen->pageArrived();
    EXPECT_EQ(viewer->items.size(), 3u);
}

TEST_F(PhotoHandlerTest, ThePhotoNotSupportedToastGoesOnTheKeyWindow) {
    auto window = pf::Application::sharedApplication()->keyWindow();
    ASSERT_NE(window, nullptr);
    images()->displayPhotoNotSupportedToastNotification();
    std::shared_ptr<VLToastNotificationView> toast;
    for (const auto& v : window->subviews())
        if (auto t = std::dynamic_pointer_cast<VLToastNotificationView>(v)) toast = t;
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->toastTitle(), "Chromecast");
    EXPECT_EQ(toast->toastMessage(), "Item not supported.");
    // The window belongs to the shared application, so a toast left on it would still be there for
    // later tests.
    toast->removeFromSuperview();
}

}  // namespace
