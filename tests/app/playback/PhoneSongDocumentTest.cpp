// A song the phone cannot play opens as a document in the visible list, once
// the phone's presented screen has stopped moving; a document opened after
// now playing's Done waits until the screen has gone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/AppDelegateTestSupport.h"
#include "app/core/VLLocalContentManager.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace {

using delegatetest::DelegateTest;

/// A content screen that records the document viewers it is asked to show.
class SongDocumentScreen : public pf::ViewController, public VLContentScreen {
public:
    SongDocumentScreen(Kind kind, bool local) : kind_(kind), local_(local) {}
    Kind screenKind() const override { return kind_; }
    bool isLocalContent() const override { return local_; }
    bool showDocumentViewerWithURL(const std::string& url) override {
        opened.push_back("viewer " + url);
        return true;
    }
    std::vector<std::string> opened;

private:
    Kind kind_;
    bool local_;
};

class PhoneSongDocumentTest : public DelegateTest {
protected:
    /// Launches and pushes a content screen on the root's navigation controller.
    std::shared_ptr<SongDocumentScreen> launchWithScreen(VLContentScreen::Kind kind, bool local) {
        launch();
        auto screen = std::make_shared<SongDocumentScreen>(kind, local);
        neighbours->root->screens->pushViewController(screen, false);
        return screen;
    }
};

// The failed song's document opens once the phone's presented screen has
// stopped moving: a screen still coming or going is tried again 0.3 s later.
TEST_F(PhoneSongDocumentTest, AFailedSongsDocumentOpensOnceThePhonesPresentedScreenHasStoppedMoving) {
    auto screen = launchWithScreen(VLContentScreen::Kind::phoneItemList, true);
    neighbours->root->local = true;
    auto root = delegate->currentViewController();
    const std::string file = VLLocalContentManager::musicPath() + "/Notes.mp3";
    const pf::Value song(pf::Dictionary{{"url", file}, {"title", "Notes"}, {"isLocalContentItem", true}});
    const std::vector<std::string> viewer{"viewer " + pf::URL::fileURLWithPath(file)->absoluteString()};

    // A screen at rest is dismissed at once.
    root->presentViewController(pf::ViewController::create(), false);
    pf::test::runUntilIdle();
    delegate->musicPlayerFailedToPlayTheFirstTappedItem(song);
    pf::test::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(screen->opened, viewer);

    struct Case {
        const char* what;
        std::function<void()> move;  // starts the screen's move, which takes 0.35 s
    } cases[] = {
        {"coming", [&] { root->presentViewController(pf::ViewController::create(), true); }},
        {"going",
         [&] {
             root->presentViewController(pf::ViewController::create(), false);
             pf::test::runUntilIdle();
             root->dismissViewControllerAnimated(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->opened.clear();
        c.move();
        auto moving = root->presentedViewController();
        ASSERT_NE(moving, nullptr);
        delegate->musicPlayerFailedToPlayTheFirstTappedItem(song);
        EXPECT_EQ(root->presentedViewController(), moving) << "not dismissed while it moves";
        EXPECT_TRUE(screen->opened.empty());
        clock.advance(0.3);  // the first retry finds it still moving
        EXPECT_TRUE(screen->opened.empty());
        clock.advance(0.3);
        pf::test::runUntilIdle();
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(screen->opened, viewer);
        clock.advance(1);
        EXPECT_EQ(screen->opened, viewer) << "no retry once it opened";
    }
}

TEST_F(PhoneSongDocumentTest, DoneOnThePhonesNowPlayingThenTheLastScreensDocumentViewerAfterAMoment) {
    auto screen = launchWithScreen(VLContentScreen::Kind::phoneItemList, false);
    neighbours->clear();
    const auto url = pf::URL::fileURLWithPath(VLLocalContentManager::otherPath() + "/Notes.pdf");
    delegate->dismissNowPlayingForiPhone(url);
    EXPECT_EQ(neighbours->calls(), std::vector<std::string>{"root.doneButtonWasPressed"});
    clock.advance(0.6);
    EXPECT_TRUE(screen->opened.empty());
    clock.advance(0.1);
    EXPECT_EQ(screen->opened, std::vector<std::string>{"viewer " + url->absoluteString()});
}

}  // namespace
