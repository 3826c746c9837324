// The large-files picker over a photo library of real JPEG and PNG files:
// the authorisation states, the list from the per-device key, vanished items
// merged out of the current stored list, late and doubled thumbnails after
// cell reuse, uploading some of the items (each handed to the upload's
// header check), an item kept when its look-up fails, and the router's
// presentation under its tag.

#include <filesystem>
#include <set>

#include "GettingStartedTestSupport.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/VLAutoUploadFilePicker.h"
#include "app/notifications/VLAutoUploadFilePickerCell.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "support/ImageFixtures.h"
#include "support/app/ServiceSeamDoubles.h"

using pf::UITestDriver;

namespace large_files_test {

using Status = pf::PhotoAuthorizationStatus;

// Puts a seeded photo library and a stored URL list behind the picker. The library, the image
// managers and the user defaults are shared between tests, so they are cleaned on both sides of
// each one.
class LargeFilesPickerTest : public gstest::GettingStartedFixture {
protected:
    void SetUp() override {
        gstest::GettingStartedFixture::SetUp();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        pf::CachingImageManager::reset();
        // Thumbnail sizes depend on this scale: 66 points become 132 pixels, the figure checked
        // further down.
        pf::Screen::mainScreen()->setScale(2);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(key());
    }
    void TearDown() override {
        // Some tests only instantiate the picker and never present it, hence the check for a
        // presenting screen.
        if (picker && picker->presentingViewController()) picker->dismissViewControllerAnimated(false);
        picker.reset();
        // Background work ends first and its main-queue part runs next. Only then is the key
        // removed, because a merge landing later would write the list again.
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(key());
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        pf::CachingImageManager::reset();
        gstest::GettingStartedFixture::TearDown();
    }

    static std::string key() { return userDefaultsAutoUploadLargeFilesURLArrayKey(); }

    /// `count` real pictures, every other one a PNG, each a different width
    /// (120 + 10 x i by 100), as assets of the saved-photos album; their URLs
    /// stored as the large-files list, in order.
    std::vector<pf::AssetPtr> recordLargeFiles(int count) {
        // The files lie under the test's home folder, and the library is seeded from everything
        // found in it.
        const std::string folder = pf::Home::root() + "/large-files";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Two digits keep the alphabetical order of the names equal to their numeric order:
            // IMG_00.JPG, IMG_01.PNG, IMG_02.JPG. Tests rely on assets[i] being picture i.
            std::snprintf(name, sizeof name, "IMG_%02d.%s", i, i % 2 ? "PNG" : "JPG");
            // The width identifies the picture later: i = 3 gives a blue PNG of 150 x 100, and no
            // two pictures share a width.
            pftest::makeSolidImage(std::to_string(120 + 10 * i) + "x100", i % 2 ? "blue" : "orange",
                                   folder + "/" + name);
        }
        auto assets = pf::AssetsLibrary::seedFromFolder(folder);
        std::vector<std::string> urls;
        for (const auto& a : assets) urls.push_back(a->assetURL()->absoluteString());
        storeList(urls);
        return assets;
    }
    // Replaces the whole stored list, keeping the given order.
    static void storeList(const std::vector<std::string>& urls) {
        pf::Array array;
        for (const auto& u : urls) array.emplace_back(u);
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(array), key());
    }
    // A missing key reads as an empty list, so tests need not tell the two apart.
    static std::vector<std::string> storedList() {
        std::vector<std::string> out;
        if (auto array = pf::UserDefaults::standardUserDefaults()->arrayForKey(key()))
            for (const auto& v : *array) out.push_back(v.stringValue());
        return out;
    }
    static std::string urlOf(const pf::AssetPtr& a) { return a->assetURL()->absoluteString(); }

    /// The picker as the router makes it, presented in its navigation stack.
    void presentPicker() {
        picker = VLAutoUploadFilePicker::instantiateFromStoryboard();
        // Presented without animation, so the picker is on screen once the pending work has run.
        nav = present(picker, false);
        UITestDriver::runUntilIdle();
    }
    /// Waits for the vanished-item check: it runs on a background queue and lands on the main queue.
    void settle() {
        // The background queue has to drain before the main queue, since its last step posts
        // there; the other way round the result could still be waiting.
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
    }

    std::shared_ptr<VLAutoUploadFilePicker> picker;
    std::shared_ptr<pf::NavigationController> nav;
};

// Instantiating the picker is enough to start the authorisation check. Each case ends either with
// both recorded files listed or with the no-permission flag set, and the wait stops at whichever
// comes first.
TEST_F(LargeFilesPickerTest, AuthorisationStates) {
    recordLargeFiles(2);
    struct Case {
        const char* name;
        Status status;
        Status answer;
        // Makes the answer arrive away from the main thread, as the system's permission callback
        // may do.
        bool answerElsewhere;
        bool listed;
    };
    for (const Case& c :
         {Case{"undecided, granted on another thread", Status::NotDetermined, Status::Authorized, true, true},
          Case{"undecided, refused", Status::NotDetermined, Status::Denied, false, false},
          Case{"restricted", Status::Restricted, Status::Authorized, false, false},
          Case{"denied", Status::Denied, Status::Authorized, false, false},
          Case{"granted", Status::Authorized, Status::Authorized, false, true}}) {
        SCOPED_TRACE(c.name);
        pf::PhotoLibrary::setAuthorizationStatus(c.status);
        pf::PhotoLibrary::setRequestAnswer(c.answer);
        pf::PhotoLibrary::setAnswersOnAnotherThread(c.answerElsewhere);
        // The request counter runs on through all cases, so each one looks at the difference. Only
        // the undecided state may ask, and exactly once.
        const long asked = pf::PhotoLibrary::authorizationRequests();
        auto made = VLAutoUploadFilePicker::instantiateFromStoryboard();
        ASSERT_TRUE(pf::test::runUntil(
            [&] { return made->dataSource().size() == 2 || made->shouldDismissAndShowNoPermissionAlert(); }, 5));
        EXPECT_EQ(pf::PhotoLibrary::authorizationRequests() - asked, c.status == Status::NotDetermined ? 1 : 0);
        EXPECT_EQ(made->dataSource().size(), c.listed ? 2u : 0u);
        EXPECT_EQ(made->shouldDismissAndShowNoPermissionAlert(), !c.listed);
        // A refused picker must not create an image manager at all, which the count after the loop
        // confirms.
        EXPECT_EQ(made->imageManager() != nullptr, c.listed);
    }
    // Two of the five cases are granted, the first and the last, and the counter was reset in
    // SetUp.
    EXPECT_EQ(pf::CachingImageManager::cacheResets(), 2) << "each new manager starts with an empty cache";
}

// The denied picker is presented and closes itself, and the alert comes afterwards over the root.
TEST_F(LargeFilesPickerTest, ARefusedPickerClosesAndTheDeniedAlertFollows) {
    recordLargeFiles(1);
    pf::PhotoLibrary::setAuthorizationStatus(Status::Denied);
    // The second round shows that a refusal leaves nothing behind that would stop the next picker
    // from closing and alerting in the same way.
    for (int time = 0; time < 2; ++time) {
        presentPicker();
        UITestDriver::advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr) << "closed as soon as it appeared";
        EXPECT_NE(UITestDriver::screenText().find("Access Denied"), std::string::npos) << UITestDriver::screenText();
        // Accepts either spelling of the button; the second is tried only if the first finds no
        // such button.
        EXPECT_TRUE(UITestDriver::answerAlert("OK") || UITestDriver::answerAlert("Ok"));
        UITestDriver::advance(1);
    }
    EXPECT_EQ(storedList().size(), 1u) << "a refusal removes nothing";
}

TEST_F(LargeFilesPickerTest, TheListComesFromThePerDeviceKeyInItsOrder) {
    auto assets = recordLargeFiles(3);
    presentPicker();
    settle();
    EXPECT_EQ(picker->dataSource(), storedList());
    // 66 points times the scale of 2 set in SetUp.
    EXPECT_EQ(picker->thumbnailSize(), (pf::Size{132, 132})) << "66 points at the screen's scale";
    auto rows = UITestDriver::visibleRowsText(picker->tableView());
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NE(rows[i].find(*assets[i]->defaultRepresentation()->filename()), std::string::npos) << rows[i];
    // A search from the end limited to position 0 succeeds only if the key starts with this text;
    // what follows it depends on the device.
    EXPECT_EQ(key().rfind("com.halvorn.pelloran.kUserDefaultsAutoUploadLargeFilesURLArrayKey", 0), 0u);

    // Another device's list is another key.
    EXPECT_NE(userDefaultsAutoUploadLargeFilesURLArrayKey(std::string("OTHER-UID")), key());
}

// SetUp removed the key and nothing is recorded here, so the picker starts without a list. Upload
// must then act as a plain close.
TEST_F(LargeFilesPickerTest, AnEmptyListUploadsNothingAndOnlyCloses) {
    presentPicker();
    settle();
    EXPECT_TRUE(picker->dataSource().empty());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(UITestDriver::tapBarItem("Upload"));
    UITestDriver::advance(1);
    // Gives an upload started by mistake the time to reach the fake before its list is checked for
    // being empty.
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(gs->uploaded.empty());
}

// The picker's own list and the stored one differ when the check runs. It holds 0 to 4, while the
// store holds 0, 1, 2, 3 and the appended entry. With 1 and 3 gone from the library, the picker
// must end with 0, 2, 4 and the store with 0, 2 and the appended one.
TEST_F(LargeFilesPickerTest, VanishedItemsLeaveTheCurrentStoredListOnly) {
    auto assets = recordLargeFiles(5);
    // Instantiated before the changes below, so it holds the older list of five when it is
    // presented later.
    picker = VLAutoUploadFilePicker::instantiateFromStoryboard();
    ASSERT_EQ(picker->dataSource().size(), 5u);
    // Deleted from the library since they were recorded.
    ASSERT_TRUE(pf::AssetsLibrary::removeAsset(assets[1]));
    ASSERT_TRUE(pf::AssetsLibrary::removeAsset(assets[3]));
    // Meanwhile the upload path appends one and another upload took one off.
    std::vector<std::string> now = storedList();
    // Index 4 is a picture that still exists in the library, so it must stay in the picker
    // although it has left the stored list.
    now.erase(now.begin() + 4);
    now.push_back("assets-library://asset/asset.JPG?id=appended");
    storeList(now);
    nav = present(picker, false);
    UITestDriver::runUntilIdle();
    // The check runs in the background, so the test waits for the picker's list to shrink from
    // five to three.
    ASSERT_TRUE(pf::test::runUntil([&] { return picker->dataSource().size() == 3; }, 5));
    settle();
    EXPECT_EQ(storedList(), (std::vector<std::string>{urlOf(assets[0]), urlOf(assets[2]),
                                                      "assets-library://asset/asset.JPG?id=appended"}))
        << "the appended entry stays and the uploaded one does not come back";
    EXPECT_EQ(picker->dataSource(), (std::vector<std::string>{urlOf(assets[0]), urlOf(assets[2]), urlOf(assets[4])}));
    EXPECT_EQ(UITestDriver::visibleRowsText(picker->tableView()).size(), 3u) << "the table was reloaded";
}

TEST_F(LargeFilesPickerTest, LateAndDoubledThumbnailsShowOnlyInTheirOwnRows) {
    const int count = 24;
    auto assets = recordLargeFiles(count);
    // Set before the picker is presented, because the first visible rows ask for their thumbnails
    // as soon as they appear.
    pf::CachingImageManager::setHoldsAnswers(true);
    pf::CachingImageManager::setAnswersTwice(true);
    presentPicker();
    auto table = picker->tableView();
    // Scroll through before any thumbnail arrives, so cells are reused for other rows.
    for (double y : {300.0, 700.0, 1100.0, 1300.0}) UITestDriver::scrollTo(table, pf::Point{0, y});
    // More than 12 of the 24 rows must be waiting, so that many answers will meet a cell that now
    // shows another row.
    EXPECT_GT(pf::CachingImageManager::heldRequests(), static_cast<std::size_t>(count / 2))
        << "requests for rows that have scrolled away";
    // The newest answer first: the rows that scrolled away answer last.
    pf::CachingImageManager::answerHeldRequests(true);
    // Delivers the released answers, doubled ones included, before the cells are read.
    settle();
    UITestDriver::runUntilIdle();
    const auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    for (const auto& c : cells) {
        auto cell = std::dynamic_pointer_cast<VLAutoUploadFilePickerCell>(c);
        ASSERT_TRUE(cell);
        // The row comes from the table's present layout; a reused cell could have been made for a
        // different one.
        auto path = table->indexPathForCell(cell);
        ASSERT_TRUE(path);
        SCOPED_TRACE(path->row);
        const auto& asset = assets[static_cast<std::size_t>(path->row)];
        EXPECT_EQ(cell->fileNameLabel()->text(), *asset->defaultRepresentation()->filename());
        auto image = cell->thumbImage()->image();
        ASSERT_TRUE(image);
        // Aspect fill of 132 x 132 never enlarges: the final image is the picture's own size.
        EXPECT_EQ(image->size().width * image->scale(), 120 + 10 * path->row) << "the final image of this row";
    }
}

TEST_F(LargeFilesPickerTest, UploadingTwoOfFiveHandsThemOverAndKeepsTheOtherThreeInOrder) {
    auto assets = recordLargeFiles(5);
    presentPicker();
    settle();
    auto table = picker->tableView();
    // Row 3 is selected before row 1, so the order of tapping differs from the order of the list.
    ASSERT_TRUE(UITestDriver::selectRow(table, pf::IndexPath::indexPathForRow(3, 0)));
    ASSERT_TRUE(UITestDriver::selectRow(table, pf::IndexPath::indexPathForRow(1, 0)));
    auto marked = std::dynamic_pointer_cast<VLAutoUploadFilePickerCell>(
        table->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(marked);
    EXPECT_FALSE(marked->selectionImage()->isHidden()) << "a selected row shows its check mark";
    ASSERT_TRUE(UITestDriver::tapBarItem("Upload"));
    // The closing is checked before settle, as the picker must not wait for the uploads to be
    // handed over.
    UITestDriver::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the picker closes at once";
    settle();
    ASSERT_EQ(gs->uploaded.size(), 2u);
    // A set, because the order in which the two look-ups finish is not part of what is tested; the
    // count was checked just before.
    std::set<std::string> names;
    for (const auto& item : gs->uploaded) {
        names.insert(item->title().value_or(""));
        EXPECT_EQ(item->contentType(), 63u);
        EXPECT_EQ(item->itemContentType(), 63);
        EXPECT_TRUE(item->isLibraryAsset());
        EXPECT_EQ(item->containingFolderName(), std::optional<std::string>("Camera Roll"));
        EXPECT_GT(item->size(), 0u);
    }
    EXPECT_EQ(names, (std::set<std::string>{*assets[1]->defaultRepresentation()->filename(),
                                            *assets[3]->defaultRepresentation()->filename()}));
    const std::vector<std::string> rest{urlOf(assets[0]), urlOf(assets[2]), urlOf(assets[4])};
    // Compared as an ordered list: taking out 1 and 3 must leave 0, 2, 4 in their old sequence.
    EXPECT_EQ(storedList(), rest);
    // Across a restart of the store stack: a new picker lists exactly the rest.
    openStore();
    picker = VLAutoUploadFilePicker::instantiateFromStoryboard();
    EXPECT_EQ(picker->dataSource(), rest);
}

// Separates two outcomes that both yield no asset: an error says nothing about the picture and
// keeps its entry, while a clean look-up that finds nothing removes it. Neither may hand anything
// to the upload.
TEST_F(LargeFilesPickerTest, AFailedLookUpKeepsTheEntryAndAVanishedOneLeaves) {
    auto assets = recordLargeFiles(3);
    presentPicker();
    settle();
    pf::AssetsLibraryFaults faults;
    faults.lookupFails = true;
    pf::AssetsLibrary::setFaults(faults);
    // Called without a picker instance, so the URL and the key are all it has to find the list it
    // must change.
    VLAutoUploadFilePicker::uploadAssetWithUrl(urlOf(assets[0]), key());
    settle();
    EXPECT_EQ(storedList().size(), 3u) << "a look-up error keeps the entry";
    EXPECT_TRUE(gs->uploaded.empty());
    // With the fault lifted, the next look-up can answer that the picture is missing instead of
    // failing.
    pf::AssetsLibrary::setFaults({});
    ASSERT_TRUE(pf::AssetsLibrary::removeAsset(assets[2]));
    VLAutoUploadFilePicker::uploadAssetWithUrl(urlOf(assets[2]), key());
    settle();
    EXPECT_EQ(storedList(), (std::vector<std::string>{urlOf(assets[0]), urlOf(assets[1])})) << "positively gone";
    EXPECT_TRUE(gs->uploaded.empty());
}

// Calls the router function directly with the root, without the redirection handler, and checks
// that the stored files are listed and that Cancel closes the stack.
TEST_F(LargeFilesPickerTest, TheRouterPresentsTheRealPickerUnderItsTag) {
    recordLargeFiles(2);
    class UpRouter : public NullScreenRouterServices {
    public:
        // Presenting the picker needs a running service, for which 1 is the accepted value.
        long serviceOK() const override { return 1; }
    };
    VLScreenRouterServicesProvider::setCurrent(std::make_shared<UpRouter>());
    ASSERT_TRUE(displayAutoUploadFilePicker(root));
    UITestDriver::advance(1);
    auto shown = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(shown);
    auto real = std::dynamic_pointer_cast<VLAutoUploadFilePicker>(shown->topViewController());
    ASSERT_TRUE(real);
    EXPECT_EQ(real->dataSource().size(), 2u);
    // The same tag that the redirection to this picker is checked against.
    EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(root, 20));
    EXPECT_EQ(real->navigationItem()->rightBarButtonItem()->title(), "Upload") << "no dismiss button added";
    ASSERT_TRUE(UITestDriver::tapBarItem("Cancel"));
    UITestDriver::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // LargeFilesPickerTest::TearDown does not reset this provider, so the test removes its own
    // router.
    VLScreenRouterServicesProvider::setCurrent(nullptr);
}

}  // namespace large_files_test
