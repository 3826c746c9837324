// The favourites end to end against the simulated device, with the real
// network manager, web-service client and content handlers: 180 pins made
// from the device's own listings of every kind (root views, media, groups,
// folders and other files), listed in their 15 sections and each opened again
// (device items after their availability check, root views through the
// browse menu); and a simple search asked of the device and paged to its end,
// its keyword reaching the device as typed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "FavoritesTestSupport.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "app/tablet/VLFavoritesRootViewsTableViewController.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLRootView.h"
#include "app/tablet/VLSearchCategoryViewController.h"
#include "app/tablet/VLSearchViewController.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TextField.h"
#include "support/SimDevice.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace {

// A test fixture used as a member object. The using lines make the named members public, so that
// VLFavoritesDeviceTest can run SetUp() and TearDown() at the moments it needs; the test framework
// does not call them on this object.
struct FavoritesDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // testing::Test leaves TestBody() pure virtual, so an empty one is needed before the struct
    // can be instantiated.
    void TestBody() override {}
};

// Creates missing folders first and replaces an existing file; binary mode writes the text byte
// for byte on any platform.
void favWriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Pads to two digits, so 7 becomes "07" and 12 stays "12", which makes titles sort in numeric
// order up to 99. Expects a number of 0 or more.
std::string favTwo(long i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

/// What each tap asked of the play dispatcher.
class RecordingPlays : public VLItemPlayDispatcher {
public:
    bool playSelectedItemsForContentType(unsigned long contentType, unsigned long, const std::shared_ptr<VLFolderItem>&,
                                         bool) override {
        // Nothing is played. Returning true reports success to the caller, and the kept content
        // type lets a tap be matched to its kind.
        plays.push_back(contentType);
        return true;
    }
    std::vector<unsigned long> plays;
};

// The tablet's browse menu, recording the root views it is asked to open.
class RecordingMenu : public pf::ViewController, public VLRootScreen {
public:
    void handleSelectionWithTag(long tag, bool autoNavigate) override { selections.emplace_back(tag, autoNavigate); }
    std::vector<std::pair<long, bool>> selections;
};

// One dispatcher and one menu serve the whole test whichever screen asks, so their lists grow from
// tap to tap and are compared by size.
class FavoritesDeviceNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>&) override {
        return plays;
    }
    std::shared_ptr<pf::ViewController> makeBrowseMenu() override { return menu; }
    std::shared_ptr<RecordingPlays> plays = std::make_shared<RecordingPlays>();
    std::shared_ptr<RecordingMenu> menu = std::make_shared<RecordingMenu>();
};

class VLFavoritesDeviceTest : public favtest::FavoritesTest {
protected:
    void SetUp() override {
        FavoritesTest::SetUp();
        recording = std::make_shared<FavoritesDeviceNeighbours>();
        VLTabletNeighboursProvider::setCurrent(recording);
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        pf::test::advance(2);  // animated pushes and pops end before the store goes
        pf::UITestDriver::runUntilIdle();
        // Screens are let go while the device and the managers still exist, because they may have
        // requests out that depend on both.
        for (const auto& window : pf::Application::sharedApplication()->windows())
            window->setRootViewController(nullptr);
        windows.clear();
        if (simDevice) {
            // The device is reset first, then outstanding requests and the wake-up ping are
            // cancelled, and the loop runs once more so that pending callbacks end before the
            // managers are taken apart.
            simDevice->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            // What the store's teardown still asks meets answers of nothing known.
            VLDataManagerServicesProvider::setCurrent(std::make_shared<NullDataManagerServices>());
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        FavoritesTest::TearDown();
    }

    /// A library of its own: media of every kind with real files, groups
    /// named apart across kinds, and a folder of folders and other files.
    void writeLibrary() {
        library = std::filesystem::path(home_.path()) / "DeviceLibrary";
        const auto data = library / "Data";
        std::string videos, photos, documents, songs, playlists;
        // Joins JSON objects: the comma goes in front of an entry unless the list is still empty,
        // so nothing has to be trimmed at the end.
        auto add = [](std::string& list, const std::string& entry) { list += (list.empty() ? "" : ",") + entry; };
        // Makes twenty of each kind. Albums come from i % 8, so each kind has 8: Trip 0 holds
        // videos 00, 08 and 16, while Trip 4 holds only 04 and 12. Each date lies 86400 after the
        // one before, so no two are equal within a kind.
        for (long i = 0; i < 20; ++i) {
            const std::string title = "Video " + favTwo(i);
            favWriteFile(data / "Videos" / (title + ".mp4"), "video " + title);
            add(videos, "{\"title\":\"" + title + "\",\"file\":\"" + title +
                            ".mp4\",\"genre\":\"Drama\",\"year\":\"2020\"," + "\"album\":\"Trip " +
                            std::to_string(i % 8) + "\",\"date\":" + std::to_string(1622505600 + i * 86400) +
                            ",\"duration\":60}");
            const std::string photo = "Photo " + favTwo(i) + ".png";
            favWriteFile(data / "Photos" / photo, "png " + photo);
            add(photos, "{\"title\":\"" + photo + "\",\"file\":\"" + photo + "\",\"album\":\"Shots " +
                            std::to_string(i % 8) + "\",\"date\":" + std::to_string(1622505600 + i * 86400) + "}");
            const std::string doc = "Doc " + favTwo(i) + ".txt";
            favWriteFile(data / "Documents" / doc, "text " + doc);
            add(documents, "{\"title\":\"" + doc + "\",\"file\":\"" + doc + "\",\"album\":\"Papers " +
                               std::to_string(i % 8) + "\",\"date\":" + std::to_string(1622505600 + i * 86400) + "}");
        }
        const char* genres[] = {"Folk", "Rock", "Jazz", "Blues"};
        // Thirty songs are spread by remainders over 6 singers, 10 records and 4 genres. Song 23
        // is by Singer 5, on Record 3, in Blues, and is track 23 / 10 + 1 = 3, so each record
        // holds tracks 1 to 3.
        for (long i = 0; i < 30; ++i) {
            const std::string title = "Song " + favTwo(i);
            favWriteFile(data / "Music" / (title + ".wav"), "wav " + title);
            add(songs, "{\"title\":\"" + title + "\",\"file\":\"" + title + ".wav\",\"artist\":\"Singer " +
                           std::to_string(i % 6) + "\",\"album\":\"Record " + std::to_string(i % 10) +
                           "\",\"genre\":\"" + genres[i % 4] + "\",\"track\":" + std::to_string(i / 10 + 1) +
                           ",\"duration\":1,\"date\":" + std::to_string(1622505600 + i * 86400) + "}");
        }
        // Each playlist names two songs ten apart: Mix 2 lists Song 02.wav and Song 12.wav. The
        // .m3u file has only its header line, as the songs are named in library.json.
        for (long i = 0; i < 4; ++i) {
            const std::string title = "Mix " + std::to_string(i);
            favWriteFile(data / "Music" / (title + ".m3u"), "#EXTM3U\n");
            add(playlists, "{\"title\":\"" + title + "\",\"file\":\"" + title + ".m3u\",\"songs\":[\"Song " +
                               favTwo(i) + ".wav\",\"Song " + favTwo(i + 10) + ".wav\"]}");
            // The slideshows' own files, which the availability check asks for.
            favWriteFile(data / "Photos" / "Playlists" / ("Slides " + std::to_string(i) + ".ppls"), "ppls");
        }
        // These folders and files exist on disk only and are not entered in library.json. The
        // differing counts, 16 and 15, keep their two sections apart in the checks.
        for (long i = 0; i < 16; ++i) std::filesystem::create_directories(data / "Stuff" / ("Box " + favTwo(i)));
        for (long i = 0; i < 15; ++i) favWriteFile(data / "Stuff" / ("Thing " + favTwo(i) + ".bin"), "bin");
        favWriteFile(library / "library.json", "{\"videos\":[" + videos + "],\"photos\":[" + photos +
                                                   "],\"documents\":[" + documents + "],\"songs\":[" + songs +
                                                   "],\"playlists\":[" + playlists + "]}");
    }
    // Called without arguments it writes the library above and has the device serve it. A failed
    // assertion inside ends start() but not the test that called it.
    void start(std::vector<std::string> generate = {}) {
        if (generate.empty()) {
            writeLibrary();
            simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.string()});
        } else {
            simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::move(generate));
        }
        ASSERT_TRUE(simDevice->running());
        if (!generate.empty()) {
            startManagers();
            return;
        }
        // Four slideshows, made on the device as the phone would.
        for (long i = 0; i < 4; ++i) {
            // The space in the photo's path is escaped inside the JSON, and the JSON as a whole is
            // then encoded as one query parameter: two separate layers.
            const std::string members =
                "{\"data\":{\"Photos\":[\"/static/Data/Photos/Photo%20" + favTwo(i) + ".png\"],\"count\":1}}";
            const auto made = simDevice->get("/createPhotoPlaylist.psp?ownerId=device&force_flag=false&url=" +
                                             encodedURLParameterString("Slides " + std::to_string(i) + ".ppls") +
                                             "&Photos=" + encodedURLParameterString(members));
            ASSERT_EQ(made.status, 200) << made.body;
        }
        startManagers();
    }
    void startManagers() {
        // The caches' folders as a launch makes them (an earlier test's cache manager made them in its own home).
        std::filesystem::create_directories(VLCacheManager::documentCachePath());
        // The managers used below are set up by this call, so it comes before their services are
        // installed.
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        // Documents come from the device through the network manager.
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NetManagerOnlyDataManagerServices>(managers.net));
        // The address is set before the ping result is reported, so that the connection is made to
        // the simulated device. The result itself is made up, which spares the tests a wait for a
        // first ping.
        managers.manager->updateIP(simDevice->address());
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        // Pings still due are cancelled, as they could otherwise turn up in the device's request
        // log or change the connection during a test.
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        managers.manager->setCurrentDevice(device);
        simDevice->clearRequests();
    }

    /// Waits until the screen has no request out, woken by the device's answers.
    bool idle(VLCategoryViewController& screen) {
        // Every listing here has rows: a screen waiting for the partitions fetches nothing yet.
        const bool done = pf::test::runUntilWoken(
            [&] {
                // A listing that stays empty does not meet this condition and makes idle() return
                // false at the limit, so a screen expected to show no rows needs a wait of its
                // own, as in the search test.
                return !screen.fetchContentHandler()->fetchingContent() &&
                       screen.dataHelper().totalNumberOfDataSourceItems() > 0;
            },
            60);
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
        return done;
    }
    /// Every item a listing screen shows once it has paged to its end.
    std::vector<std::shared_ptr<VLBaseItem>> listAll(VLCategoryViewController& screen) {
        std::vector<std::shared_ptr<VLBaseItem>> out;
        if (!idle(screen)) {
            ADD_FAILURE() << "the listing did not end";
            return out;
        }
        // Ends after 20 pages, when no page is left, or when one is refused or does not arrive, so
        // it cannot loop forever. The callers' counts catch a short list.
        for (int page = 0; page < 20 && screen.nextPageAvailable(); ++page) {
            if (!screen.getNextPage()) break;
            if (!idle(screen)) break;
        }
        for (const auto& v : screen.dataItems()) {
            if (auto item = v.objectAs<VLBaseItem>()) out.push_back(item);
        }
        return out;
    }
    /// A category screen of the content type over its own content handler.
    template <class T = VLCategoryViewController>
    std::vector<std::shared_ptr<VLBaseItem>> listCategory(unsigned long type) {
        auto screen = showCategory<T>(type, VLListStyleList);
        auto items = listAll(*screen);
        for (const auto& w : windows) w->setRootViewController(nullptr);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
        return items;
    }
    /// The items of a partition of the device, opened from the partition chooser.
    std::vector<std::shared_ptr<VLBaseItem>> listPartition(const std::string& title) {
        auto chooser = VLFolderCategoryViewController::create();
        auto nav = pf::NavigationController::create(chooser);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        std::vector<std::shared_ptr<VLBaseItem>> items;
        std::shared_ptr<VLBaseItem> partition;
        for (const auto& item : listAll(*chooser)) {
            if (item->title() == std::optional<std::string>(title)) partition = item;
        }
        // This is EXPECT and not ASSERT because the function returns a value, and a fatal
        // assertion compiles only where the function returns void.
        EXPECT_TRUE(partition) << "no partition " << title;
        if (partition) {
            (void)chooser->handleItemSelection(partition, std::nullopt, nullptr);
            pf::test::advance(1);  // the push
            pf::UITestDriver::runUntilIdle();
            auto opened = std::dynamic_pointer_cast<VLFolderCategoryViewController>(nav->topViewController());
            // If the push did not happen, the chooser is still on top, and as it is of the same
            // class the cast alone would succeed.
            EXPECT_TRUE(opened && opened != chooser);
            if (opened && opened != chooser) items = listAll(*opened);
        }
        for (const auto& w : windows) w->setRootViewController(nullptr);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
        return items;
    }
    // Waits for the total to grow by exactly the number of items, so each item passed must make a
    // new pin. The total is read first, as pins from earlier calls are still there.
    void pin(const std::vector<std::shared_ptr<VLBaseItem>>& items, unsigned long rootType = 0) {
        auto data = VLDataManager::sharedInstance();
        const long before = data->totalNumberOfFavorites();
        data->createFavoritesFromItems(items, rootType);
        ASSERT_TRUE(pump([&] { return data->totalNumberOfFavorites() == before + static_cast<long>(items.size()); }))
            << data->totalNumberOfFavorites() << " of " << before + static_cast<long>(items.size());
    }

    std::shared_ptr<FavoritesDeviceNeighbours> recording;
    std::filesystem::path library;
    std::unique_ptr<pftest::SimDevice> simDevice;
    FavoritesDeviceManagers managers;
};

// Matches the content type exactly and keeps the listing's order, since one folder can list
// folders and files together.
std::vector<std::shared_ptr<VLBaseItem>> favOfType(const std::vector<std::shared_ptr<VLBaseItem>>& items,
                                                   unsigned long type) {
    std::vector<std::shared_ptr<VLBaseItem>> out;
    for (const auto& item : items) {
        if (item->contentType() == type) out.push_back(item);
    }
    return out;
}

// Pins are made in three steps: 142 from the category listings, 31 from the Stuff partition and 7
// root views, 180 in all. Each is then tapped once, and the way it opens is judged by its section.
TEST_F(VLFavoritesDeviceTest, OneHundredEightyPinsOfEveryKindListInFifteenSectionsAndEachOpensAgain) {
    start();
    // Pins made from what the device lists, kind by kind, as the "Add to Favorites" command makes them.
    struct Listed {
        unsigned long type;  // the listing screen's content type
        unsigned long kind;  // the content type of the rows pinned
        std::size_t count;
    };
    // The rows are in the order in which the sections appear later. The counts follow from
    // writeLibrary() and start(): 20 videos in 8 albums, for example, and 30 songs on 10 records
    // by 6 singers in 4 genres.
    const Listed listings[] = {{1, 1, 20},   {35, 35, 8}, {3, 3, 20},  {31, 31, 8}, {30, 30, 4}, {2, 2, 30},
                               {18, 18, 10}, {16, 16, 6}, {20, 20, 4}, {14, 14, 4}, {4, 4, 20},  {37, 37, 8}};
    for (const auto& l : listings) {
        SCOPED_TRACE(l.type);
        const auto rows = favOfType(listCategory(l.type), l.kind);
        ASSERT_EQ(rows.size(), l.count);
        pin(rows);
    }
    const auto stuff = listPartition("Stuff");
    // In the partition's listing, content type 7 marks the folders and 0 the files without a media
    // kind.
    ASSERT_EQ(favOfType(stuff, 7).size(), 16u);
    ASSERT_EQ(favOfType(stuff, 0).size(), 15u);
    pin(favOfType(stuff, 7));
    pin(favOfType(stuff, 0));
    ASSERT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), 173);

    // The tablet's root screen, its browse menu, and the favourites as its screen.
    auto root = VLMainViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
    pf::UITestDriver::runUntilIdle();
    // Root view pins are delivered to the browse menu, so it has to be in place before they are
    // tapped.
    root->showBrowseMenu(nullptr);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->browseMenu(), recording->menu);

    // The seven root views through the "Add View" chooser.
    {
        auto chooser = VLTableViewControlleriPhone::initWithStyle<VLFavoritesRootViewsTableViewController>(
            pf::TableViewStyle::Grouped);
        auto modal = pf::NavigationController::create(chooser);
        root->presentViewController(modal, false);
        pf::UITestDriver::runUntilIdle();
        auto table = chooser->tableView();
        ASSERT_EQ(table->numberOfRowsInSection(0), 7);
        // No root view is pinned so far, so all seven rows can be chosen. The pins are written on
        // dismissal, and 173 + 7 gives the 180 waited for.
        for (long row = 0; row < 7; ++row) chooser->didSelectRowAtIndexPath(table, {0, row});
        root->dismissViewControllerAnimated(false);
        ASSERT_TRUE(pump([] { return VLDataManager::sharedInstance()->totalNumberOfFavorites() == 180; }))
            << VLDataManager::sharedInstance()->totalNumberOfFavorites();
    }

    root->loadPinsCategory();
    pf::UITestDriver::runUntilIdle();
    auto container = root->navigationControllerForScreens();
    auto screen = std::dynamic_pointer_cast<VLFavoritesCollectionViewController>(container->topViewController());
    ASSERT_TRUE(screen) << "the favourites are the root screen's screen";
    // Moves time past the second after which an empty screen fades its star in, so that the later
    // check for alpha 0 means something.
    pf::test::advance(1.5);
    pf::UITestDriver::runUntilIdle();

    // 15 sections in the priority order, each as many as pinned.
    auto cv = screen->collectionViewOutlet();
    // Root views come first, then the counts of the listings table in its own order, then the 16
    // folders and 15 other files. The sum is 180.
    const long expected[] = {7, 20, 8, 20, 8, 4, 30, 10, 6, 4, 4, 20, 8, 16, 15};
    ASSERT_EQ(cv->numberOfSections(), 15);
    for (long section = 0; section < 15; ++section) {
        EXPECT_EQ(cv->numberOfItemsInSection(section), expected[section]) << section;
        for (long item = 0; item < cv->numberOfItemsInSection(section); ++item) {
            auto pin = std::dynamic_pointer_cast<VLFavoriteItem>(
                screen->fetchedResultsController()->objectAtIndexPath({section, item}));
            ASSERT_TRUE(pin);
            // With a pin of each kind present there are no gaps, so the stored kind number equals
            // the section's index. The section numbers used below, such as 13 for folders, rely on
            // this.
            EXPECT_EQ(pin->pinItemContentType(), std::optional<long long>(section));
        }
    }
    EXPECT_DOUBLE_EQ(screen->outletImgStar()->alpha(), 0) << "no empty state over pins";

    // Each pin opens again.
    long documentsShown = 0;
    // A document leaves no trace in the two recorders, so its arrival is counted through the
    // notification.
    auto center = pf::NotificationCenter::defaultCenter();
    auto counter = center->addObserverForName(kVLDocumentBecameAvailableNotification, nullptr,
                                              [&](const pf::Notification&) { ++documentsShown; });
    auto data = VLDataManager::sharedInstance();
    std::size_t heads = 0;
    long opened = 0;
    for (long section = 0; section < 15; ++section) {
        for (long item = 0; item < expected[section]; ++item) {
            const pf::IndexPath path{section, item};
            auto pin =
                std::dynamic_pointer_cast<VLFavoriteItem>(screen->fetchedResultsController()->objectAtIndexPath(path));
            ASSERT_TRUE(pin);
            // The pinned item's own title (a group's cell title also counts its items).
            const auto archived = pin->itemDictionary();
            ASSERT_TRUE(archived);
            const std::string title = (*archived)["title"].stringValue();
            SCOPED_TRACE(title);
            // Emptied so that front() further down is the item this tap put there.
            data->removeAllLocalPlaylists();
            // These are the totals before the tap. The recorders are not cleared between pins, so
            // the wait below looks for one more than this.
            const std::size_t plays = recording->plays->plays.size();
            const std::size_t menus = recording->menu->selections.size();
            const long documents = documentsShown;
            simDevice->clearRequests();
            cv->scrollToItemAtIndexPath(path, pf::kCollectionViewScrollPositionNone, false);
            pf::UITestDriver::runUntilIdle();
            screen->didSelectItemAtIndexPath(cv, path);
            // Sections 11 and 14 hold documents and other files; 1, 3 and 6 hold videos, photos
            // and songs. Section 0 goes to the menu, and the remaining ones push a screen of their
            // own.
            const bool document = section == 11 || section == 14;
            const bool played = section == 1 || section == 3 || section == 6;
            // Null while the favourites themselves, or a screen that is no category screen, are on
            // top. The cast brings the favourites to a base-class pointer for the comparison.
            auto detail = [&]() -> std::shared_ptr<VLCategoryViewController> {
                auto top = std::dynamic_pointer_cast<VLCategoryViewController>(container->topViewController());
                return top && top != std::static_pointer_cast<pf::ViewController>(screen) ? top : nullptr;
            };
            // Opened: played, shown through the menu, fetched as a document, or its screen pushed.
            ASSERT_TRUE(pf::test::runUntilWoken(
                [&] {
                    if (section == 0) return recording->menu->selections.size() == menus + 1;
                    if (played) return recording->plays->plays.size() == plays + 1;
                    if (document) return documentsShown > documents;
                    auto pushed = detail();
                    // The title is compared too, so a screen opened for some other pin cannot pass
                    // for this one.
                    return pushed && pushed->referenceItem() && pushed->referenceItem()->title() == title;
                },
                60));
            pf::UITestDriver::runUntilIdle();
            // A pin without a link has nothing to ask the device for, and folders open unchecked,
            // so the expectation is worked out from each pin and not from a fixed list.
            const bool checked = pin->url() && section != 13;
            bool headSeen = false;
            for (const auto& r : simDevice->requests()) headSeen = headSeen || r.method == "HEAD";
            EXPECT_EQ(headSeen, checked) << "the availability check, folders and unlinked groups aside";
            heads += headSeen ? 1 : 0;
            if (section == 0) {
                EXPECT_EQ(recording->menu->selections.back(),
                          std::make_pair(static_cast<long>(*pin->rootContentType()), false));
            } else if (played) {
                EXPECT_EQ(recording->plays->plays.back(),
                          static_cast<unsigned long>(data->localPlaylists().front()->contentType()));
                EXPECT_EQ(data->localPlaylists().front()->title(), std::optional<std::string>(title));
            } else if (!document) {
                // The pushed screen is removed so that the next tap starts from the favourites and
                // detail() is null again.
                container->popToRootViewControllerAnimated(false);
                pf::UITestDriver::runUntilIdle();
            }
            // Other alerts are tolerated here; only the one for a moved or deleted target is a
            // failure. The queue is then emptied so that nothing carries over to the next pin.
            for (const auto& queued : VLAlertManager::sharedManager()->alertQueue()) {
                auto alert = std::dynamic_pointer_cast<pf::AlertView>(queued);
                EXPECT_FALSE(alert && alert->tag() == 1068) << "no pin reads as gone";
            }
            VLAlertManager::sharedManager()->discardAllAlerts();
            ++opened;
        }
    }
    EXPECT_EQ(opened, 180);
    // This is a lower bound because groups are checked only if they carry a link. The files alone,
    // 20 videos, 20 photos, 30 songs, 20 documents and 15 others, come to 105.
    EXPECT_GT(heads, 100u);
    data->removeAllLocalPlaylists();
}

// An entry that is no item becomes a question mark instead of being skipped, so a comparison shows
// it at its place. Without an array the result is empty.
std::vector<std::string> favShownTitles(const VLCategoryViewController& screen) {
    std::vector<std::string> out;
    if (const pf::Array* rows = screen.dataHelper().dataSource().array()) {
        for (const auto& v : *rows) {
            auto item = v.objectAs<VLBaseItem>();
            out.push_back(item ? item->title().value_or("") : "?");
        }
    }
    return out;
}

TEST_F(VLFavoritesDeviceTest, ASimpleSearchOnTheDevicePagesToItsEndWithItsKeywordAsTyped) {
    start({"videos=400"});
    auto root = VLMainViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
    pf::UITestDriver::runUntilIdle();
    // A search from the videos screen searches videos.
    root->loadVideoCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->searchContentType(), 1u);
    auto entry = VLSearchViewController::create();
    // The search form is not put in a window, so its view is loaded by hand before the first
    // search fills in its text field.
    entry->loadViewIfNeeded();
    auto container = root->navigationControllerForScreens();
    auto search = [&](const std::string& keyword) -> std::shared_ptr<VLSearchCategoryViewController> {
        simDevice->clearRequests();
        entry->searchTextField()->setText(keyword);
        entry->onSearch(nullptr);
        pf::test::advance(1);  // the push
        pf::UITestDriver::runUntilIdle();
        return std::dynamic_pointer_cast<VLSearchCategoryViewController>(container->topViewController());
    };
    auto sentKeywords = [&] {
        std::vector<std::string> out;
        for (const auto& r : simDevice->requests()) {
            // Requests to other endpoints are ignored. A search sent without the parameter yields
            // a marker that equals none of the keywords, so it fails the comparison instead of
            // going unnoticed.
            if (r.endpoint != "search.psp") continue;
            const auto* name = r.param("name");
            out.push_back(name ? name->value : "<none>");
        }
        return out;
    };

    // Paged to its end, the results are the device's own matches in its order.
    auto results = search("er 0");
    ASSERT_TRUE(results);
    ASSERT_TRUE(idle(*results));
    const long total = results->dataHelper().allCount();
    std::vector<std::string> expected;
    // Puts the same question to the device directly, er%200 being "er 0" with its space escaped.
    // The sort order is spelt out, as the comparison below depends on it.
    const pf::Value all = simDevice->get("/search.psp?type=VIDEO&name=er%200&order=ASC&orderby=ALPHA").json();
    if (const pf::Array* items = all["data"]["items"].array()) {
        for (const auto& v : *items) expected.push_back(v["title"].stringValue());
    }
    ASSERT_GT(expected.size(), 56u) << "more than two pages of matches";
    EXPECT_EQ(total, static_cast<long>(expected.size()));
    long pages = 1;
    // The loop is cut off after 50 pages, in which case the check of nextPageAvailable() below
    // fails.
    for (int i = 0; i < 50 && results->nextPageAvailable(); ++i) {
        // The row count before the request is the mark to wait past, as idle() alone could be met
        // by the rows already shown.
        const long shown = results->dataHelper().totalNumberOfDataSourceItems();
        ASSERT_TRUE(results->getNextPage());
        ASSERT_TRUE(
            pf::test::runUntilWoken([&] { return results->dataHelper().totalNumberOfDataSourceItems() > shown; }, 60));
        ASSERT_TRUE(idle(*results));
        ++pages;
    }
    EXPECT_FALSE(results->nextPageAvailable());
    EXPECT_GT(pages, 2);
    EXPECT_EQ(favShownTitles(*results), expected) << "no gap, no overlap";
    EXPECT_FALSE(results->activityOverlay()->superview()) << "no spinner left";
    for (const auto& keyword : sentKeywords()) EXPECT_EQ(keyword, "er 0");
    EXPECT_EQ(alertCount(), 0u);

    // Keywords of quotes, percent signs and format marks reach the device as typed, padding kept.
    for (const std::string& keyword :
         {std::string("\"50%\" off"), std::string("%@ and %d%%"), std::string("  it's ")}) {
        // Read as a format string, %@ and %d would be replaced and %% folded into one sign; an
        // unescaped percent sign could garble the query; and trimming would take the two leading
        // spaces and the trailing one from the last keyword.
        SCOPED_TRACE(keyword);
        auto none = search(keyword);
        ASSERT_TRUE(none);
        // idle() will not do here, since it waits for rows and these keywords match none. Asking
        // for a sent request as well keeps the wait from ending before the search has begun.
        ASSERT_TRUE(pf::test::runUntilWoken(
            [&] { return !none->fetchContentHandler()->fetchingContent() && !sentKeywords().empty(); }, 60));
        pf::UITestDriver::runUntilIdle();
        const auto sent = sentKeywords();
        ASSERT_FALSE(sent.empty());
        for (const auto& k : sent) EXPECT_EQ(k, keyword);
        EXPECT_EQ(none->dataHelper().allCount(), 0);
        EXPECT_EQ(alertCount(), 0u);
    }
}

}  // namespace
