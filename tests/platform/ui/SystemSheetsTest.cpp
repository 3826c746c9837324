/*
 * Presents the sheets an app borrows from the system (open-in and options menus, previews,
 * sharing, document picking, mail) and plays the user's part in them. The fixture shows one screen
 * to present from and a recorder that serves as delegate, so callbacks land in one log in the
 * order they came. Applications, document providers, share extensions and the ability to send mail
 * are set through static functions before the sheet that depends on them is used. Where a step is
 * animated or finishes later, the tests advance the driver's clock before they look at the result.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/PreviewController.h"
#include "platform/system/ExtensionContext.h"
#include "platform/system/ExtensionHost.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

// Both the type's name and the title show in the screen text: the share sheet test searches for
// the end of this name followed by "Files" to see that the presenter is still there.
class SheetScreen_ : public ViewController {
public:
    SheetScreen_() { setTitle("Files"); }
};

// One object takes all four delegate roles, which lets a test compare the order of callbacks
// across a menu and the preview or picker that follows it.
class SheetRecorder : public DocumentInteractionControllerDelegate,
                      public DocumentMenuDelegate,
                      public DocumentPickerDelegate,
                      public MailComposeViewControllerDelegate {
public:
    pftest::Log log;
    // The controller a preview is presented from. SetUp points it at the screen; null makes the
    // preview impossible.
    std::shared_ptr<ViewController> previewFrom;
    // The picker handed over by the document menu. The recorder merely keeps it, and the test
    // presents it as an app would.
    std::shared_ptr<DocumentPickerViewController> picker;

    std::shared_ptr<ViewController> documentInteractionControllerViewControllerForPreview(
        const std::shared_ptr<DocumentInteractionController>&) override {
        return previewFrom;
    }
    void documentInteractionControllerWillBeginPreview(const std::shared_ptr<DocumentInteractionController>&) override {
        log("will begin preview");
    }
    void documentInteractionControllerDidEndPreview(const std::shared_ptr<DocumentInteractionController>&) override {
        log("did end preview");
    }
    void documentInteractionControllerDidDismissOpenInMenu(
        const std::shared_ptr<DocumentInteractionController>&) override {
        log("did dismiss open-in menu");
    }
    void documentInteractionControllerDidDismissOptionsMenu(
        const std::shared_ptr<DocumentInteractionController>&) override {
        log("did dismiss options menu");
    }
    void willBeginSendingToApplication(const std::shared_ptr<DocumentInteractionController>&,
                                       const std::string& app) override {
        log("will send to " + app);
    }
    void didEndSendingToApplication(const std::shared_ptr<DocumentInteractionController>&,
                                    const std::string& app) override {
        log("sent to " + app);
    }
    void didPickDocumentPicker(const std::shared_ptr<DocumentMenuViewController>&,
                               const std::shared_ptr<DocumentPickerViewController>& p) override {
        log("picked provider " + p->providerName());
        picker = p;
    }
    void documentMenuWasCancelled(const std::shared_ptr<DocumentMenuViewController>&) override {
        log("menu cancelled");
    }
    void didPickDocumentAtURL(const std::shared_ptr<DocumentPickerViewController>&, const URLPtr& url) override {
        log("picked " + url->lastPathComponent());
    }
    void documentPickerWasCancelled(const std::shared_ptr<DocumentPickerViewController>&) override {
        log("picker cancelled");
    }
    void didFinishWithResult(const std::shared_ptr<MailComposeViewController>& c, MailComposeResult result,
                             const ErrorPtr& error) override {
        // The result is logged as its number, with " error" added when an error came along: "mail
        // 2" for the message that goes out, "mail 3 error" for the send that fails.
        log("mail " + std::to_string(static_cast<long>(result)) + (error ? " error" : ""));
        // Dismissing the composer is the delegate's part. Doing it without animation frees the
        // screen at once, so the test can check that without advancing the clock.
        c->dismissViewControllerAnimated(false);
    }
};

class SystemSheetsTest : public pftest::UITest {
protected:
    void SetUp() override {
        pftest::UITest::SetUp();
        screen = std::make_shared<SheetScreen_>();
        UITestDriver::showRoot(screen);
        recorder->previewFrom = screen;
    }
    std::shared_ptr<SheetScreen_> screen;
    std::shared_ptr<SheetRecorder> recorder = std::make_shared<SheetRecorder>();
};

}  // namespace

TEST_F(SystemSheetsTest, TheOpenInMenuShowsOnlyWhenAnApplicationTakesTheFile) {
    auto doc =
        DocumentInteractionController::interactionControllerWithURL(URL::fileURLWithPath("/tmp/Report.txt", false));
    doc->setDelegate(recorder);
    EXPECT_EQ(doc->name(), "Report.txt");
    // Nothing installed takes it: no menu, and the delegate hears nothing.
    EXPECT_FALSE(doc->presentOpenInMenuFromRect(Rect(0, 0, 10, 10), screen->view(), false));
    DocumentInteractionController::registerApplication("com.example.player", {"public.movie"});
    // The player takes movies, which a .txt file is not, so the options menu has nobody to offer
    // either.
    EXPECT_FALSE(doc->presentOptionsMenuFromRect(Rect(0, 0, 10, 10), screen->view(), false));
    DocumentInteractionController::registerApplication("com.example.reader", {"public.plain-text"});
    DocumentInteractionController::registerApplication("com.example.files",
                                                       {DocumentInteractionController::kAnyDataType});
    // The reader matches by the file's own type and the files application by taking any data. The
    // list of takers keeps the order of registration and leaves the player out.
    EXPECT_TRUE(doc->presentOpenInMenuFromRect(Rect(0, 0, 10, 10), screen->view(), false));
    EXPECT_EQ(doc->availableApplications(), (Lines{"com.example.reader", "com.example.files"}));
    EXPECT_EQ(DocumentInteractionController::controllerShowingMenu(), doc);
    // An application that is not among the takers cannot be chosen. The refusal leaves the menu up
    // and logs nothing, as the next choice and the exact log show.
    EXPECT_FALSE(doc->userChooseApplication("com.example.player"));
    EXPECT_TRUE(doc->userChooseApplication("com.example.reader"));
    // The menu's dismissal falls between the two sending callbacks, so a delegate that drops its
    // state on dismissal would do so before it hears that the file was sent.
    EXPECT_EQ(recorder->log.lines,
              (Lines{"will send to com.example.reader", "did dismiss open-in menu", "sent to com.example.reader"}));
    EXPECT_EQ(DocumentInteractionController::sentDocuments(),
              (std::vector<std::pair<std::string, std::string>>{{"file:///tmp/Report.txt", "com.example.reader"}}));
    EXPECT_EQ(DocumentInteractionController::controllerShowingMenu(), nullptr);
    // Dismissed from code, the delegate hears of it too.
    recorder->log.clear();
    doc->presentOptionsMenuFromRect(Rect(), screen->view(), false);
    doc->dismissMenuAnimated(false);
    EXPECT_EQ(recorder->log.lines, (Lines{"did dismiss options menu"}));
}

TEST_F(SystemSheetsTest, ThePreviewComesFromTheDelegatesControllerAndEndsWithDone) {
    // The options menu does not open unless some application takes the file, and the preview is
    // chosen from that menu, so a taker has to be registered first.
    DocumentInteractionController::registerApplication("com.example.files",
                                                       {DocumentInteractionController::kAnyDataType});
    auto doc =
        DocumentInteractionController::interactionControllerWithURL(URL::fileURLWithPath("/tmp/Notes.txt", false));
    doc->setDelegate(recorder);
    ASSERT_TRUE(doc->presentOptionsMenuFromRect(Rect(), screen->view(), false));
    ASSERT_TRUE(doc->userChoosePreview());
    // The preview is read after the clock has moved on, once the menu has gone and the preview has
    // come up.
    UITestDriver::advance(1);
    ASSERT_NE(doc->previewController(), nullptr);
    // The preview hangs on the controller the delegate returned, not on the view the menu was
    // opened from; here the two belong to the same screen.
    EXPECT_EQ(screen->presentedViewController(), doc->previewController());
    EXPECT_NE(UITestDriver::screenText().find("PreviewController \"Notes.txt\""), std::string::npos);
    EXPECT_TRUE(UITestDriver::tapButton(PreviewController::kDoneTitle));
    UITestDriver::advance(1);
    EXPECT_EQ(recorder->log.lines, (Lines{"did dismiss options menu", "will begin preview", "did end preview"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // Without a controller to present from there is no preview.
    recorder->previewFrom = nullptr;
    EXPECT_FALSE(doc->presentPreviewAnimated(false));
}

TEST_F(SystemSheetsTest, TheShareSheetOffersTheSystemsActivitiesAndReportsTheChoice) {
    auto sheet = ActivityViewController::create({Value("file:///tmp/a.jpg")});
    sheet->setExcludedActivityTypes({kActivityTypePrint});
    Lines results;
    // Choices are collected as type plus outcome. The handler stays set on the sheet, so the
    // second presentation further down reports through it as well.
    sheet->setCompletionWithItemsHandler([&](const std::string& type, bool completed, const Array&, const ErrorPtr&) {
        results.push_back(type + (completed ? " done" : " cancelled"));
    });
    EXPECT_EQ(sheet->offeredActivityTypes(),
              (Lines{kActivityTypeCopyToPasteboard, kActivityTypeMail, kActivityTypeMessage}));
    screen->presentViewController(sheet, true);
    // The sheet was presented with animation, so it is given time to arrive before the screen is
    // read.
    UITestDriver::advance(1);
    auto text = UITestDriver::screenText();
    EXPECT_NE(text.find("button \"Copy\""), std::string::npos);
    EXPECT_EQ(text.find("button \"Print\""), std::string::npos);
    EXPECT_NE(text.find("Screen_ \"Files\""), std::string::npos);  // the presenter stays on screen
    EXPECT_TRUE(UITestDriver::tapButton("Mail"));
    EXPECT_TRUE(results.empty());  // after the sheet has gone
    UITestDriver::advance(1);
    EXPECT_EQ(results, (Lines{std::string(kActivityTypeMail) + " done"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    screen->presentViewController(sheet, false);
    EXPECT_TRUE(UITestDriver::tapButton(ActivityViewController::kCancelTitle));
    UITestDriver::advance(1);
    // A cancel names no activity, which is why the entry starts with the space before "cancelled".
    EXPECT_EQ(results.back(), " cancelled");
}

TEST_F(SystemSheetsTest, AShareExtensionGetsFilesAsPathsAndEverythingElseAsTypedBytes) {
    const Data bytes{1, 2, 3};
    // A provider scripted with a type and bytes: its entry must carry "public.jpeg" and not the
    // general type used for raw bytes.
    auto loaded = ItemProvider::scripted({"public.jpeg"}, ProvidedItem{nullptr, Data{9, 8}, nullptr});
    // This one holds bytes as well as an error. The error decides, and the item is dropped
    // although there was something to send.
    auto failing =
        ItemProvider::scripted({"public.jpeg"}, ProvidedItem{nullptr, Data{7}, nullptr}, Error::create("Host", 1, {}));
    auto fileProvider =
        ItemProvider::scripted({"public.file-url"}, ProvidedItem{URL::fileURLWithPath("/h/b.pdf"), {}, nullptr});
    GraphicsBeginImageContextWithOptions(Size{2, 2}, false, 1);
    GraphicsGetCurrentContext()->setFillColor(*Color::redColor());
    GraphicsGetCurrentContext()->fillRect(Rect(0, 0, 2, 2));
    // The picture has to be taken while the context is still open, before the End call that is
    // paired with the Begin above.
    auto drawn = GraphicsGetImageFromCurrentImageContext();
    GraphicsEndImageContext();
    ASSERT_TRUE(drawn);
    // Eight items go in and six come out in the same order. The failing provider (index 4) and the
    // web link (index 6) fall away, so the file provider moves from index 5 to 4 and the drawn
    // image from 7 to 5.
    const Array shared = ActivityViewController::shareRequestItems(
        {Value(ObjectPtr(URL::fileURLWithPath("/h/a.pdf"))), Value(bytes), Value(std::string("hello")),
         Value(ObjectPtr(loaded)), Value(ObjectPtr(failing)), Value(ObjectPtr(fileProvider)),
         Value(ObjectPtr(URL::URLWithString("https://example.test/"))), Value(ObjectPtr(drawn))});
    // The web link and the failed load are left out.
    ASSERT_EQ(shared.size(), 6u);
    struct Expected {
        const char* type;
        const char* path;  // "" for bytes
    };
    const Expected expected[] = {{"public.file-url", "/h/a.pdf"}, {"public.data", ""},
                                 {"public.plain-text", ""},       {"public.jpeg", ""},
                                 {"public.file-url", "/h/b.pdf"}, {"public.png", ""}};
    for (std::size_t i = 0; i < shared.size(); ++i) {
        // Names the entry in any failure below, since the same checks run for all six.
        SCOPED_TRACE(i);
        const Value& entry = shared[i];
        ASSERT_TRUE(entry[kShareExtensionTypesKey].array());
        EXPECT_EQ((*entry[kShareExtensionTypesKey].array())[0].stringValue(), expected[i].type);
        // An entry has a path or bytes. For a file the bytes must be absent, so that the extension
        // opens the path instead of receiving a copy of the contents.
        if (*expected[i].path) {
            EXPECT_EQ(entry[kShareExtensionPathKey].stringValue(), expected[i].path);
            EXPECT_FALSE(entry[kShareExtensionDataKey].data());
        } else {
            EXPECT_TRUE(entry[kShareExtensionDataKey].data());
        }
    }
    EXPECT_EQ(*shared[1][kShareExtensionDataKey].data(), bytes);
    EXPECT_EQ(*shared[2][kShareExtensionDataKey].data(), (Data{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(*shared[3][kShareExtensionDataKey].data(), (Data{9, 8}));
    const Data& png = *shared[5][kShareExtensionDataKey].data();
    // The PNG signature is eight bytes long and has the letter P as its second byte. The length is
    // asserted first so that the index is valid.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    // Registered, the extension is offered after the system's activities, under its title.
    ActivityViewController::registerShareExtension(
        "com.example.share", {std::make_shared<ExtensionHost>(ExtensionHost::Configuration{}), "Drives"});
    auto sheet = ActivityViewController::create({});
    EXPECT_EQ(sheet->offeredActivityTypes().back(), "com.example.share");
    EXPECT_EQ(ActivityViewController::titleForActivityType("com.example.share"), "Drives");
    // Setting the exclusions replaces the earlier list. Excluding the extension by its identifier
    // leaves the system's four activities, which shows that extensions are filtered the same way.
    sheet->setExcludedActivityTypes({"com.example.share"});
    EXPECT_EQ(sheet->offeredActivityTypes(),
              (Lines{kActivityTypeCopyToPasteboard, kActivityTypeMail, kActivityTypeMessage, kActivityTypePrint}));
    ActivityViewController::unregisterShareExtension("com.example.share");
    sheet->setExcludedActivityTypes({});
    // Nothing is excluded any more, so the count of four comes from the unregistering. The sheet
    // was made before that, which means the offer is worked out when asked for and not stored at
    // creation.
    EXPECT_EQ(sheet->offeredActivityTypes().size(), 4u);
}

TEST_F(SystemSheetsTest, TheDocumentMenuHandsAPickerOverWhichPicksOnlyItsTypes) {
    DocumentMenuViewController::setDocumentProviders({"Device", "Cloud"});
    auto menu = std::make_shared<DocumentMenuViewController>(std::vector<std::string>{"public.image"},
                                                             DocumentPickerMode::Import);
    menu->setDelegate(recorder);
    bool optionRan = false;
    // The option is asked to come first and so stands ahead of the providers, which keep the order
    // they were set in.
    menu->addOptionWithTitle("Photos", nullptr, DocumentMenuOrder::First, [&] { optionRan = true; });
    EXPECT_EQ(menu->entryTitles(), (Lines{"Photos", "Device", "Cloud"}));
    screen->presentViewController(menu, false);
    EXPECT_TRUE(UITestDriver::tapButton("Cloud"));
    UITestDriver::advance(1);
    EXPECT_EQ(recorder->log.lines, (Lines{"picked provider Cloud"}));
    ASSERT_NE(recorder->picker, nullptr);
    // The picker takes over the menu's types and mode, so the app need not configure it again
    // before presenting it.
    EXPECT_EQ(recorder->picker->documentTypes(), (Lines{"public.image"}));
    EXPECT_EQ(recorder->picker->documentPickerMode(), DocumentPickerMode::Import);
    // The app presents the picker; a picture may be picked, a text file not.
    recorder->picker->setDelegate(recorder);
    screen->presentViewController(recorder->picker, false);
    // A refused pick leaves the picker open: the picture is picked right after from the same one.
    EXPECT_FALSE(recorder->picker->userPickDocumentAtURL(URL::fileURLWithPath("/tmp/notes.txt", false)));
    EXPECT_TRUE(recorder->picker->userPickDocumentAtURL(URL::fileURLWithPath("/tmp/beach.jpg", false)));
    UITestDriver::advance(1);
    EXPECT_EQ(recorder->log.lines.back(), "picked beach.jpg");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The app's own option, and a cancel.
    screen->presentViewController(menu, false);
    // An entry the app added runs its own handler and hands over no picker. The menu object can be
    // presented again afterwards, as the cancel below does.
    EXPECT_TRUE(menu->userPickEntry("Photos"));
    UITestDriver::advance(1);
    EXPECT_TRUE(optionRan);
    screen->presentViewController(menu, false);
    EXPECT_TRUE(UITestDriver::tapButton(DocumentMenuViewController::kCancelTitle));
    UITestDriver::advance(1);
    EXPECT_EQ(recorder->log.lines.back(), "menu cancelled");
}

TEST_F(SystemSheetsTest, TheMailComposerRecordsTheMessageAndTellsTheDelegateTheOutcome) {
    MailComposeViewController::setCanSendMail(false);
    // Creation answers null while mail cannot be sent, so callers have to test the pointer before
    // they configure or present a composer.
    EXPECT_EQ(MailComposeViewController::create(), nullptr);
    MailComposeViewController::setCanSendMail(true);
    auto mail = MailComposeViewController::create();
    ASSERT_NE(mail, nullptr);
    mail->setMailComposeDelegate(recorder);
    mail->setToRecipients({"support@127.0.0.1"});
    mail->setSubject("Logs");
    mail->setMessageBody("See the attachment.", false);
    mail->addAttachmentData(Data{'l', 'o', 'g'}, "text/plain", "app.log");
    screen->presentViewController(mail, false);
    auto text = UITestDriver::screenText();
    EXPECT_NE(text.find("label \"Subject: Logs\""), std::string::npos);
    EXPECT_NE(text.find("label \"Attachment: app.log\""), std::string::npos);
    EXPECT_TRUE(UITestDriver::tapBarItem(MailComposeViewController::kSendTitle));
    EXPECT_EQ(recorder->log.lines, (Lines{"mail 2"}));
    ASSERT_EQ(MailComposeViewController::sentMessages().size(), 1u);
    EXPECT_EQ(MailComposeViewController::sentMessages()[0].attachments[0].fileName, "app.log");
    EXPECT_EQ(screen->presentedViewController(), nullptr);  // the delegate dismissed it
    // A failing send, then a cancel.
    MailComposeViewController::setSendError(Error::create(kMailComposeErrorDomain, kMailComposeErrorSendFailed));
    auto again = MailComposeViewController::create();
    again->setMailComposeDelegate(recorder);
    screen->presentViewController(again, false);
    // True means the tap on send was acted on, not that the message went out. The failure reaches
    // the delegate as the result and the error.
    EXPECT_TRUE(again->userSend());
    EXPECT_FALSE(again->userCancel());  // already finished
    EXPECT_EQ(recorder->log.lines.back(), "mail 3 error");
    // The count is still the one from the first message: a failed send and a refused cancel record
    // nothing.
    EXPECT_EQ(MailComposeViewController::sentMessages().size(), 1u);
}
