// The extensions' shared widgets: the new-folder alert (typed, pasted and
// raised by the keyboard through the kit's drivers), the progress bar as
// drawn, the online-device row, the border view and the choice of the
// string table in an extension process.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLELanguageSupport.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "extensions/shared/VLEOnlineDeviceTableViewCell.h"
#include "extensions/shared/VLEParentTableViewCell.h"
#include "extensions/shared/VLEProgressView.h"
#include "extensions/shared/VLERoundedBorderView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerRendering.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

namespace {

// Stands in for the screen that owns the alert. It counts cancels and keeps each saved name in
// order, so a missing or doubled callback shows.
struct AlertRecorder : VLENewFolderAlertControllerDelegate {
    int cancels = 0;
    std::vector<std::string> saves;
    void controllerDidCancel() override { ++cancels; }
    void controllerDidSaveWithFolderName(const std::string& name) override { saves.push_back(name); }
};

// The UI driver's state outlives a case, so it is reset on both sides. The fixture holds the root
// and the recorder, so a case can drop the recorder and see what the alert does without a
// delegate.
class WidgetsTest : public pftest::HomeTest {
protected:
    void SetUp() override { pf::UITestDriver::reset(); }
    void TearDown() override {
        pf::UITestDriver::reset();
        // Runs what the reset or the case left queued, so that it does not reach the next case.
        pf::test::runUntilIdle();
    }
    /// The alert presented over a plain screen, shown and with the keyboard up.
    std::shared_ptr<VLENewFolderAlertController> presentAlert(const std::optional<std::string>& duplicate = {}) {
        root = pf::ViewController::create();
        pf::UITestDriver::showRoot(root);
        auto alert = VLENewFolderAlertController::loadFromNib();
        EXPECT_TRUE(alert);
        if (!alert) return nullptr;
        alert->delegate = recorder;
        // Given before the alert is presented, so the name and the message are already there when
        // it appears.
        if (duplicate) alert->setDuplicateFolderName(duplicate);
        root->presentViewController(alert, false);
        // The keyboard comes up as a result of the presentation, so the loop has to run before a
        // case may look at it.
        pf::UITestDriver::runUntilIdle();
        return alert;
    }
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<AlertRecorder> recorder = std::make_shared<AlertRecorder>();
};

// Announces a keyboard of the given height at the bottom of a 320 by 568 screen, without raising
// one. A height of 300 gives a top edge at 268, and a height of 0 gives an empty rectangle at 568.
void postKeyboardFrameChange(double height) {
    const pf::Rect end(0, 568 - height, 320, height);
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        pf::kKeyboardWillChangeFrameNotification, nullptr,
        pf::Dictionary{{pf::kKeyboardFrameBeginUserInfoKey, pf::Value(pf::GeometryValue::withRect(end))},
                       {pf::kKeyboardFrameEndUserInfoKey, pf::Value(pf::GeometryValue::withRect(end))}});
}

}  // namespace

TEST_F(WidgetsTest, TheAlertShowsItsTextsRaisesTheKeyboardAndSavesOnlyAUsableName) {
    auto alert = presentAlert();
    ASSERT_TRUE(alert);
    const std::string screen = pf::UITestDriver::screenText();
    for (const char* text : {"New Folder", "Enter folder name.", "Folder name", "Cancel", "Save"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_TRUE(alert->folderNameTextField->isFirstResponder());
    EXPECT_TRUE(pf::Application::sharedApplication()->isKeyboardVisible());
    // Nothing has been typed yet, and an empty name cannot be saved.
    EXPECT_FALSE(alert->saveButton->isEnabled());

    ASSERT_TRUE(pf::UITestDriver::typeText(alert->folderNameTextField, "Holiday 2026"));
    EXPECT_EQ(alert->folderNameTextField->text(), "Holiday 2026");
    EXPECT_TRUE(alert->saveButton->isEnabled());
    ASSERT_TRUE(pf::UITestDriver::tap(alert->saveButton));
    // Cancel can still be tapped after Save because the alert stays on screen until its presenter
    // removes it.
    ASSERT_TRUE(pf::UITestDriver::tap(alert->cancelButton));
    EXPECT_EQ(recorder->saves, std::vector<std::string>{"Holiday 2026"});
    EXPECT_EQ(recorder->cancels, 1);

    // Emptied again, the name is no longer usable.
    while (!alert->folderNameTextField->text().empty()) ASSERT_TRUE(alert->folderNameTextField->deleteBackward());
    EXPECT_FALSE(alert->saveButton->isEnabled());

    // With the delegate gone the buttons reach nobody.
    recorder.reset();
    // The name is empty here, so Save is disabled and its tap may be refused. Either outcome
    // passes, and what matters is that nothing fails without a delegate.
    ASSERT_TRUE(pf::UITestDriver::tap(alert->saveButton) || !alert->saveButton->isEnabled());
    ASSERT_TRUE(pf::UITestDriver::tap(alert->cancelButton));
    EXPECT_EQ(alert->presentingViewController(), root) << "the alert dismisses nothing itself";
}

TEST_F(WidgetsTest, EachRefusedCharacterAndAnyPasteHoldingOneInsertNothingWhileDeletionsPass) {
    auto alert = presentAlert();
    ASSERT_TRUE(alert);
    auto field = alert->folderNameTextField;
    const std::string refused = "/?%*:;|\"<>{}.";
    // Guards the literal above, where the quote is escaped: the loop has to run over exactly 13
    // characters.
    ASSERT_EQ(refused.size(), 13u);
    for (char c : refused) {
        // Each round starts from the same text, so one character wrongly let in cannot affect the
        // check of the next.
        field->setText("Base");
        EXPECT_FALSE(field->insertText(std::string(1, c))) << c;
        // A paste is taken or refused as a whole. For a slash, "a/b" must not leave "ab" behind.
        EXPECT_FALSE(field->insertText(std::string("a") + c + "b")) << "a paste holding " << c;
        EXPECT_EQ(field->text(), "Base") << c;
    }
    // The accented letter takes more than one byte in UTF-8, so it also shows that such a
    // character passes undamaged.
    for (const char* allowed : {"-", "_", " ", "(", ")", "é", "#", "&", "!"}) {
        field->setText("Base");
        EXPECT_TRUE(field->insertText(allowed)) << allowed;
        EXPECT_EQ(field->text(), std::string("Base") + allowed);
    }
    field->setText("Base");
    EXPECT_TRUE(field->insertText("Photos 2026"));
    EXPECT_FALSE(field->insertText("my.folder"));
    // The refused "my.folder" leaves no trace, while the paste before it stays.
    EXPECT_EQ(field->text(), "BasePhotos 2026");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "BasePhotos 202");
}

TEST_F(WidgetsTest, ADuplicateNameShowsTheRedLineAndKeepsSaveDisabledUntilTheNameDiffers) {
    auto alert = presentAlert(std::string("Photos"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->folderNameTextField->text(), "Photos");
    EXPECT_EQ(alert->messageLabel->text(), "Enter folder name.\r\nFolder name already exists");
    // The field is filled with the very name that is taken, so Save starts out disabled although
    // the name is not empty.
    EXPECT_FALSE(alert->saveButton->isEnabled());

    const pf::AttributedString& message = alert->duplicateMessage();
    ASSERT_EQ(message.string(), "Enter folder name.\r\nFolder name already exists");
    // The first sentence has 18 characters and the line break 2, so plain is 20: indices 0 to 19
    // must not be red, and everything from 20 on must be.
    const std::size_t plain = std::string("Enter folder name.\r\n").size();
    for (std::size_t i = 0; i < message.length(); ++i) {
        const auto& color = message.attributesAtIndex(i).color;
        // A character without a colour attribute also counts as not red.
        if (i < plain)
            EXPECT_FALSE(color && color->isEqual(*pf::Color::redColor())) << i;
        else
            EXPECT_TRUE(color && color->isEqual(*pf::Color::redColor())) << i;
    }
    // Compares addresses, not texts: a second call has to return the same object.
    EXPECT_EQ(&alert->duplicateMessage(), &message) << "built once";

    auto field = alert->folderNameTextField;
    // "Photos2" differs from the duplicate, so Save opens at once. Deleting the 2 closes it again,
    // which shows that the check runs on each edit.
    ASSERT_TRUE(pf::UITestDriver::typeText(field, "2"));
    EXPECT_TRUE(alert->saveButton->isEnabled());
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "Photos");
    EXPECT_FALSE(alert->saveButton->isEnabled()) << "the duplicate typed again";
    // "Photo" is only the beginning of the taken name. The comparison is with the whole name, so
    // it may be saved.
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_TRUE(alert->saveButton->isEnabled());

    // Asked again without a duplicate: the plain message.
    alert->setDuplicateFolderName(std::nullopt);
    EXPECT_EQ(alert->messageLabel->text(), "Enter folder name.");
    // Clearing the duplicate also empties the field, so the old name is not offered again.
    EXPECT_EQ(field->text(), "");
}

TEST_F(WidgetsTest, TheBoxRisesByWhatTheKeyboardCoversAndNeverMovesBack) {
    // The box (150 high, centred on 568) leaves F = 209 under it.
    const struct {
        double keyboard;
        double lift;
    } cases[] = {{0, 0}, {150, 0}, {209, 0}, {210, 1}, {300, 91}};
    // The 209 is (568 - 150) / 2. Up to that height the keyboard stays below the box and the lift
    // is 0. Above it the lift is the difference: 210 gives 1 and 300 gives 91. Each height needs a
    // new alert because a lift is never taken back.
    for (const auto& c : cases) {
        auto alert = VLENewFolderAlertController::loadFromNib();
        ASSERT_TRUE(alert);
        // Without a layout pass the container would have no final frame to measure from.
        alert->view()->layoutIfNeeded();
        const double bottom = alert->alertContainer->frame().maxY();
        ASSERT_EQ(568 - bottom, 209);
        postKeyboardFrameChange(c.keyboard);
        // The constant is negative because up is towards smaller y.
        EXPECT_EQ(alert->centerConstraint->constant(), -c.lift) << c.keyboard;
        // Changing the constant moves nothing by itself. The frame follows at the next layout.
        alert->view()->layoutIfNeeded();
        EXPECT_EQ(alert->alertContainer->frame().maxY(), bottom - c.lift) << c.keyboard;
    }

    auto alert = VLENewFolderAlertController::loadFromNib();
    postKeyboardFrameChange(300);
    // Keyboards of 100 and 0 would need no lift at all, yet the 91 from the first one stays.
    postKeyboardFrameChange(100);
    postKeyboardFrameChange(0);
    EXPECT_EQ(alert->centerConstraint->constant(), -91) << "never moved back";

    // The kit's own keyboard (216 on a phone) as the alert appears.
    auto shown = presentAlert();
    ASSERT_TRUE(shown);
    // The same sum with the kit's keyboard: 216 - 209 = 7.
    EXPECT_EQ(shown->centerConstraint->constant(), -7);
    // Moves the kit's clock past the animation, so the frame is read at rest. The bottom of the
    // box is then at 568 - 209 - 7 = 352, exactly the top of the keyboard.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(shown->alertContainer->frame().maxY(), pf::Application::sharedApplication()->keyboardFrame().minY());
    shown->folderNameTextField->resignFirstResponder();
    EXPECT_FALSE(pf::Application::sharedApplication()->isKeyboardVisible());
    EXPECT_EQ(shown->centerConstraint->constant(), -7) << "the keyboard's going leaves it";
}

TEST_F(WidgetsTest, TheAlertKeepsItsOrientationPerIdiom) {
    auto alert = VLENewFolderAlertController::loadFromNib();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->shouldAutorotate());
    EXPECT_EQ(alert->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait));
    // The device object is shared by the process, so the idiom is set back below. Unspecified has
    // to give the same mask as the start of the case.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    EXPECT_EQ(alert->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskLandscape));
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Unspecified);
    EXPECT_EQ(alert->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait));
}

namespace {

/// The bar drawn from its layers as they show at the kit's time now.
std::shared_ptr<pf::Image> drawnProgressBar(VLEProgressView& bar) {
    // Not opaque, so places where nothing is drawn keep an alpha of 0, which the check of the
    // faded bar needs. At scale 1 a pixel position equals a point position.
    pf::GraphicsBeginImageContextWithOptions(bar.bounds().size, false, 1);
    // Rendering at the current media time includes running and held animations. The plain layer
    // values would miss the fade.
    pf::renderLayerInContext(*bar.layer(), *pf::GraphicsGetCurrentContext(), pf::currentMediaTime());
    auto image = pf::GraphicsGetImageFromCurrentImageContext();
    pf::GraphicsEndImageContext();
    return image;
}

constexpr std::uint32_t kProgressFill = 0xff0000ffu;        // opaque blue, ARGB
constexpr std::uint32_t kProgressBackground = 0xffff0000u;  // opaque red

}  // namespace

TEST_F(WidgetsTest, TheProgressBarFillsFadesOutAtTheEndAndShowsAgainBelowIt) {
    auto bar = std::make_shared<VLEProgressView>(pf::Rect(0, 0, 200, 4));
    bar->progressFillColor = pf::Color::blueColor();
    bar->backgroundFillColor = pf::Color::redColor();
    bar->setProgress(40);
    bar->layoutIfNeeded();
    ASSERT_TRUE(bar->fillLayer() && bar->backgroundLayer());
    // Sublayers are painted in order, so the first one lies at the bottom.
    EXPECT_EQ(bar->layer()->sublayers().front(), bar->backgroundLayer()) << "the background below the fill";
    // 40 % of a width of 200 is 80.
    EXPECT_EQ(bar->fillLayer()->frame(), pf::Rect(0, 0, 80, 4));
    EXPECT_EQ(bar->backgroundLayer()->frame(), pf::Rect(0, 0, 200, 4));
    auto drawn = drawnProgressBar(*bar);
    ASSERT_TRUE(drawn && drawn->bitmap());
    EXPECT_EQ(drawn->bitmap()->pixel(10, 2), kProgressFill);
    // With the fill ending at 80, pixel 79 is its last one, and 81 lies clear of the edge on the
    // background.
    EXPECT_EQ(drawn->bitmap()->pixel(79, 2), kProgressFill);
    EXPECT_EQ(drawn->bitmap()->pixel(81, 2), kProgressBackground);

    bar->setProgress(100);
    for (const auto& layer : {bar->fillLayer(), bar->backgroundLayer()}) {
        auto fade = std::dynamic_pointer_cast<pf::BasicAnimation>(layer->animationForKey("fadeAnimation"));
        ASSERT_TRUE(fade);
        // The expected value has to be the float widened to double. 0.35f becomes about
        // 0.34999999, which does not equal the double 0.35.
        EXPECT_EQ(fade->duration(), static_cast<double>(0.35f));
        // Filling forwards and staying attached after the end are both needed: they hold the
        // layers at the last value of the fade. With either one missing the bar would show again
        // once the animation ended.
        EXPECT_EQ(fade->fillMode(), pf::kFillModeForwards);
        EXPECT_FALSE(fade->isRemovedOnCompletion());
    }
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->fillLayer()->frame().width(), 200);
    // One second is well past the 0.35 of the fade, so the animation is over and only its held end
    // state is left.
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(bar->fillLayer()->animationForKey("fadeAnimation")) << "kept after it ended";
    drawn = drawnProgressBar(*bar);
    // The top byte of an ARGB pixel is its alpha.
    EXPECT_EQ(drawn->bitmap()->pixel(10, 2) >> 24, 0u) << "faded out and stays so";

    bar->setProgress(100);
    EXPECT_EQ(bar->fillLayer()->animationKeys().size(), 1u) << "the same value twice: one fade";

    bar->setProgress(40);
    // Dropping below 100 has to remove the held fades from both layers, or the bar would stay
    // invisible whatever its progress.
    EXPECT_TRUE(bar->fillLayer()->animationKeys().empty());
    EXPECT_TRUE(bar->backgroundLayer()->animationKeys().empty());
    bar->layoutIfNeeded();
    drawn = drawnProgressBar(*bar);
    EXPECT_EQ(drawn->bitmap()->pixel(10, 2), kProgressFill) << "visible again at 40 %";
    EXPECT_EQ(drawn->bitmap()->pixel(120, 2), kProgressBackground);
}

namespace {

// A device with just enough behaviour for the row: fixed texts, a chosen network type and a
// reachability that can be observed. It is its own observable, so the row's observation lands on
// this object and can be counted there.
class WidgetTestDevice final : public pf::Observable, public VLEZRVAccessProtocol {
public:
    WidgetTestDevice(std::string ssid, unsigned long type) : ssid_(std::move(ssid)), type_(type) {}
    // Name and SSID are the same string, so the expected row text does not depend on which of them
    // is read.
    std::optional<std::string> zrvDeviceName() const override { return ssid_; }
    std::optional<std::string> zrvDeviceAddress() const override { return std::string("http://192.0.2.7"); }
    std::optional<std::string> zrvDeviceSerial() const override { return std::string("SERIAL-7"); }
    std::optional<std::string> zrvDeviceSSID() const override { return ssid_; }
    unsigned long zrvDeviceNetworkType() const override { return type_; }
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override { return nullptr; }
    void saveItemToUserDefaults() override {}
    unsigned long zrvDeviceReachability() const override { return reachability_; }
    void setZrvDeviceReachability(unsigned long r) override {
        // Goes through setValue with the key instead of assigning the member, so that observers of
        // the reachability are told of the change.
        setValue(kVLEZRVDeviceReachabilityKey, reachability_, r);
    }
    pf::Observable& zrvObservable() override { return *this; }
    // Makes the reachability readable by key as a number. Other keys are left to the base class.
    pf::Value valueForKey(const std::string& key) const override {
        if (key == kVLEZRVDeviceReachabilityKey) return pf::Value(static_cast<long long>(reachability_));
        return pf::Observable::valueForKey(key);
    }

private:
    std::string ssid_;
    unsigned long type_;
    // Starts as 1, reachable, so a new row is drawn at full strength.
    unsigned long reachability_ = 1;
};

}  // namespace

TEST_F(WidgetsTest, TheOnlineRowShowsItsDeviceDimsWhenUnreachableAndFollowsOffMainChangesOnMain) {
    // The row looks its icons up by name, so the names must exist before a row is filled. The
    // registry is shared, and the last line of the case takes them out again.
    for (const char* name : {"icon-net", "icon-wifi", "icon-lan"}) pf::Image::registerNamed(name, {24, 24});
    const struct {
        unsigned long type;
        const char* image;
    } icons[] = {{1, "icon-net"}, {2, "icon-net"}, {3, "icon-wifi"}, {4, "icon-lan"}, {0, ""}, {9, ""}};
    for (const auto& c : icons) {
        auto cell = std::make_shared<VLEOnlineDeviceTableViewCell>();
        cell->setCurrentDevice(std::make_shared<WidgetTestDevice>("Den", c.type));
        auto icon = std::dynamic_pointer_cast<pf::ImageView>(cell->accessoryView());
        // The accessory view has to be there for each type. For 0 and 9, which have no icon, it is
        // an image view without an image.
        ASSERT_TRUE(icon) << c.type;
        EXPECT_EQ(icon->image() ? icon->image()->name() : "", c.image) << c.type;
        EXPECT_EQ(cell->textLabel()->text(), "Den") << "filled at once";
    }

    auto device = std::make_shared<WidgetTestDevice>("Attic", 3);
    auto cell = std::make_shared<VLEOnlineDeviceTableViewCell>();
    cell->setCurrentDevice(device);
    EXPECT_EQ(cell->textLabel()->alpha(), 1.0);
    device->setZrvDeviceReachability(0);
    // A change made on the main thread reaches the label before the setter returns, so the loop is
    // not run here.
    EXPECT_EQ(cell->textLabel()->alpha(), 0.5) << "no reload needed";
    device->setZrvDeviceReachability(1);
    EXPECT_EQ(cell->textLabel()->alpha(), 1.0);

    std::atomic<bool> changed{false};
    std::thread worker([&] {
        device->setZrvDeviceReachability(0);
        changed = true;
    });
    // After the join the change has certainly happened, while this thread has not run its loop
    // since. The label must therefore still be at 1.0, and dims only when the loop delivers the
    // update.
    worker.join();
    ASSERT_TRUE(changed);
    EXPECT_EQ(cell->textLabel()->alpha(), 1.0) << "not touched off the main thread";
    pf::test::runUntilIdle();
    EXPECT_EQ(cell->textLabel()->alpha(), 0.5);

    // Another device: the first one no longer reaches the row.
    auto other = std::make_shared<WidgetTestDevice>("Cellar", 4);
    cell->setCurrentDevice(other);
    EXPECT_EQ(cell->textLabel()->text(), "Cellar");
    EXPECT_EQ(cell->textLabel()->alpha(), 1.0);
    device->setZrvDeviceReachability(1);
    // The first device ends up unreachable, so an observation left over from it would dim the row
    // to 0.5.
    device->setZrvDeviceReachability(0);
    pf::test::runUntilIdle();
    EXPECT_EQ(cell->textLabel()->alpha(), 1.0);
    EXPECT_EQ(device->observationCount(), 0u);
    // Releasing the last reference destroys the row, and its observation of the second device must
    // go with it.
    cell.reset();
    EXPECT_EQ(other->observationCount(), 0u) << "a released row stops observing";
    for (const char* name : {"icon-net", "icon-wifi", "icon-lan"}) pf::Image::unregisterNamed(name);
}

TEST_F(WidgetsTest, TheParentRowAndTheBorderViewTakeTheirValues) {
    auto parent = std::make_shared<VLEParentTableViewCell>(pf::TableViewCellStyle::Default,
                                                           VLEParentTableViewCell::reusableIdentifier());
    // The row is made in code, so its label has to be supplied by hand before the title can be
    // set.
    parent->titleLabel = pf::Label::create();
    parent->setTitle("Up");
    EXPECT_EQ(parent->titleLabel->text(), "Up");
    EXPECT_EQ(VLEParentTableViewCell::reusableIdentifier(), "VLEParentTableViewCell");

    auto border = std::make_shared<VLERoundedBorderView>(pf::Rect(0, 0, 40, 40));
    border->borderWidth = 2;
    border->borderColor = pf::Color::redColor();
    border->cornerRadius = 6.5;
    // The three values are plain members, and setting them schedules nothing. The requested layout
    // pass is what carries them to the layer.
    border->setNeedsLayout();
    border->layoutIfNeeded();
    EXPECT_EQ(border->layer()->borderWidth(), 2.0);
    EXPECT_EQ(border->layer()->borderColor(), border->borderColor);
    // 6.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(border->layer()->cornerRadius(), 6.5);
    auto drawn = pf::snapshotView(*border, 1);
    ASSERT_TRUE(drawn && drawn->bitmap());
    // A border of width 2 covers rows 0 and 1. Column 20 is the middle of the top edge, away from
    // the rounded corners.
    EXPECT_EQ(drawn->bitmap()->pixel(20, 1), 0xffff0000u) << "the border drawn on the edge";
    EXPECT_EQ(drawn->bitmap()->pixel(20, 20) >> 24, 0u) << "nothing inside";
}

namespace {

// The selected table, the preferred languages and the shared defaults all outlast a case. The
// table is put back as it was, while the override and the two keys are removed.
class LanguageSupportTest : public pftest::HomeTest {
protected:
    void SetUp() override { previous_ = selectedLanguageTable(); }
    void TearDown() override {
        pf::Bundle::setPreferredLanguages(std::nullopt);
        auto shared = sharedUserDefaults();
        shared->removeObjectForKey(kVLEUserDefaultsUserLanguageKey);
        shared->removeObjectForKey(kVLEUserDefaultsSystemLanguageKey);
        setSelectedLanguageTable(previous_);
    }
    // Optional because there may have been no selected table, and that state is restored as well.
    std::optional<std::string> previous_;
};

}  // namespace

TEST_F(LanguageSupportTest, TheChoiceMadeInPelloranHoldsOnlyWhileTheSystemLanguageIsTheOneItSaw) {
    const struct {
        const char* why;
        const char* preferred;              // the process's first preferred language
        std::optional<std::string> user;    // U
        std::optional<std::string> system;  // S
        // The expected table. The preferred language counts by its first part, so de-DE is
        // compared as de. With S = de and U = fr the result is fr, but with it-IT the same pair
        // gives it.
        const char* table;
    } cases[] = {
        {"C == S: the user's choice", "de-DE", "fr", "de", "fr"},
        {"C != S: the system changed since", "it-IT", "fr", "de", "it"},
        {"keys absent: the system's", "es-ES", std::nullopt, std::nullopt, "es"},
        {"only S present", "es-ES", std::nullopt, "es", "es"},
        {"an unknown choice is not a table", "de-DE", "xx", "de", "de"},
        {"a path is not a table", "de-DE", "../../etc", "de", "de"},
        {"case matters", "de-DE", "FR", "de", "de"},
    };
    for (const auto& c : cases) {
        pf::Bundle::setPreferredLanguages(std::vector<std::string>{c.preferred});
        auto shared = sharedUserDefaults();
        // Both keys are removed first, so a row without a value tests a missing key and not what
        // the row before it stored.
        shared->removeObjectForKey(kVLEUserDefaultsUserLanguageKey);
        shared->removeObjectForKey(kVLEUserDefaultsSystemLanguageKey);
        if (c.user) shared->setObject(pf::Value(*c.user), kVLEUserDefaultsUserLanguageKey);
        if (c.system) shared->setObject(pf::Value(*c.system), kVLEUserDefaultsSystemLanguageKey);
        shared->synchronize();
        // No row expects en, so a call that left the table untouched would fail in each of them.
        setSelectedLanguageTable(std::string("en"));
        VLELanguageSupport().setCorrespondingLanguage();
        EXPECT_EQ(selectedLanguageTable(), std::optional<std::string>(c.table)) << c.why;
    }
}
