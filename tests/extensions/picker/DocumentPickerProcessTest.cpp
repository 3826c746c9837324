// The document picker as the phone runs it: this test is the host app,
// which presents the picker on the provider's name; PNXDocumentProvider runs
// the picker in a process of its own and is driven over the extension
// channel's UI calls as a user would.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "platform/foundation/Home.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/ExtensionMain.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/TestSupport.h"

namespace {

constexpr char kPickerProcessProvider[] = "Pelloran";
constexpr char kPickerProcessIdentifier[] = "com.halvorn.pelloran.picker";
constexpr double kPickerProcessBound = 30;

/// The host app's delegate: the granted file or the cancel.
class PickerProcessHostDelegate final : public pf::DocumentPickerDelegate {
public:
    void didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>&, const pf::URLPtr& url) override {
        picked = url;
        ended = true;
    }
    void documentPickerWasCancelled(const std::shared_ptr<pf::DocumentPickerViewController>&) override {
        cancelled = true;
        ended = true;
    }
    pf::URLPtr picked;
    bool cancelled = false;
    bool ended = false;
};

class DocumentPickerProcessTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        storage_ = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
        pf::ExtensionHost::Configuration c;
        c.executable = PNX_DOCUMENT_PROVIDER;
        c.bundlePath = pf::Home::root() + "/picker-bundle";
        std::filesystem::create_directories(c.bundlePath);
        host_ = std::make_shared<pf::ExtensionHost>(c);
        pf::DocumentPickerViewController::registerDocumentProvider(kPickerProcessProvider,
                                                                   {host_, storage_, kPickerProcessIdentifier});
        root_ = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root_);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        pf::DocumentPickerViewController::unregisterDocumentProvider(kPickerProcessProvider);
        if (host_) host_->kill();
        picker_.reset();
        root_.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        host_.reset();
    }
    void present(std::shared_ptr<pf::DocumentPickerViewController> picker) {
        picker_ = std::move(picker);
        picker_->setProviderName(kPickerProcessProvider);
        picker_->setDelegate(delegate_);
        root_->presentViewController(picker_, true);
        pf::UITestDriver::advance(1);
    }
    /// One UI command in the picker's process; the reply's screen text, or "" when the target was not found.
    std::string ui(const std::string& command) {
        const pf::ExtensionHost::Reply reply = host_->ui(command, kPickerProcessBound);
        EXPECT_FALSE(reply.error) << command << ": " << (reply.error ? reply.error->description() : "");
        if (!reply.result) return "";
        EXPECT_TRUE((*reply.result)[pf::kExtensionUIFoundKey].boolValue())
            << command << "\n" << (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
        return (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
    }
    /// The provider's answer, then the picker's dismissal on the kit's clock, which tells the delegate.
    bool waitForTheHost() {
        if (!pf::test::runUntilWoken([&] { return delegate_->ended || picker_->isBeingDismissed(); },
                                     kPickerProcessBound))
            return false;
        pf::UITestDriver::advance(1);
        return delegate_->ended;
    }

    std::string storage_;
    std::shared_ptr<pf::ExtensionHost> host_;
    std::shared_ptr<pf::ViewController> root_;
    std::shared_ptr<pf::DocumentPickerViewController> picker_;
    std::shared_ptr<PickerProcessHostDelegate> delegate_ = std::make_shared<PickerProcessHostDelegate>();
};

TEST_F(DocumentPickerProcessTest, ThePickerRunsInAProcessOfItsOwnAndIsDrivenOverTheChannel) {
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Open));
    const std::string first = ui("wait STORAGE DEVICE");
    EXPECT_NE(first.find("VLEFolderContentViewController"), std::string::npos) << first;
    EXPECT_TRUE(host_->isRunning());
    EXPECT_EQ(host_->launches(), 1);
    EXPECT_NE(host_->pid(), ::getpid());
    // The device row opens the device choice, as a touch would.
    ui("row Select Device");
    const std::string choice = ui("wait Rescan network");
    EXPECT_NE(choice.find("VLEDeviceViewController"), std::string::npos) << choice;
    EXPECT_NE(choice.find("Login using your Remote Access"), std::string::npos) << choice;
    // A command whose target is not on screen says so and changes nothing.
    const pf::ExtensionHost::Reply missing = host_->ui("tap No Such Button", kPickerProcessBound);
    ASSERT_TRUE(missing.result);
    EXPECT_FALSE((*missing.result)[pf::kExtensionUIFoundKey].boolValue());
    EXPECT_FALSE(delegate_->ended);
}

TEST_F(DocumentPickerProcessTest, AKilledPickerProcessIsACancelNeverAFile) {
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Import));
    ui("wait STORAGE DEVICE");
    host_->kill();
    ASSERT_TRUE(waitForTheHost());
    EXPECT_TRUE(delegate_->cancelled);
    EXPECT_FALSE(delegate_->picked);
}

}  // namespace
