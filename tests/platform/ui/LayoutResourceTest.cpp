/*
 * Checks how interface resources registered in code turn into live objects: nibs whose builders
 * return top-level objects and fill in outlets, controllers that take their view from a nib, and
 * storyboards that make scenes and perform segues. Each test first registers a name with its
 * builder or scene list, then asks for it by that name as application code would. Unknown names
 * are tried as well; they give empty or null results or a plain view, and several of them leave a
 * warning whose text is checked.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

class LayoutResourceTest : public pftest::UITest {};

// Gives awakeFromNib, which takes no arguments, a place to write. It points at a log local to one
// test, so that test has to set it back to null before it ends.
pftest::Log* awakeLog = nullptr;

class CellView : public View {
public:
    std::shared_ptr<Label> titleLabel;  // an outlet
    // Records whether the outlet was already set when the call came, which shows the order of
    // building and waking. Without a log it does nothing.
    void awakeFromNib() override {
        if (awakeLog) (*awakeLog)("cell awake, outlet " + std::string(titleLabel ? "wired" : "missing"));
    }
};

class NotificationsController : public ViewController {
public:
    using ViewController::ViewController;
    // Filled by the nib's builder and not by the controller, so it is null until the view has been
    // loaded.
    std::shared_ptr<Label> countLabel;  // an outlet
};

}  // namespace

TEST_F(LayoutResourceTest, NibBuildersMakeTopLevelObjectsAndWireOutlets) {
    pftest::Log log;
    awakeLog = &log;
    // The registration gives a name, a design size and a builder. The builder's argument is the
    // owner, which this nib ignores and the load below passes as null.
    Nib::registerNib("VLListStyleCellView", {320, 60}, [](const ObjectPtr&) {
        auto cell = std::make_shared<CellView>();
        cell->titleLabel = Label::create(Rect(10, 10, 200, 20));
        cell->addSubview(cell->titleLabel);
        return std::vector<ObjectPtr>{cell};
    });
    auto objects = Nib::loadNibNamed("VLListStyleCellView", nullptr);
    ASSERT_EQ(objects.size(), 1u);
    // A class test on the last top-level object, as callers make.
    auto cell = std::dynamic_pointer_cast<CellView>(objects.back());
    ASSERT_TRUE(cell);
    // The builder gave the cell no frame; its size comes from the registration.
    EXPECT_EQ(cell->frame(), Rect(0, 0, 320, 60));  // the design size
    // A single line: the cell was woken once, after the builder had set its label.
    EXPECT_EQ(log.lines, (Lines{"cell awake, outlet wired"}));
    // An unknown name gives an empty list here and a null nib two lines down, so callers of the
    // two functions test for different things.
    EXPECT_TRUE(Nib::loadNibNamed("NoSuchNib", nullptr).empty());
    EXPECT_NE(UIRuntime::warnings().back().find("NoSuchNib"), std::string::npos);
    EXPECT_EQ(Nib::nibWithNibName("NoSuchNib"), nullptr);
    awakeLog = nullptr;
}

TEST_F(LayoutResourceTest, AControllerOfANibTakesItsViewFromIt) {
    Nib::registerNib("VLNotificationsViewController", {320, 480}, [](const ObjectPtr& owner) {
        // The owner is the controller being loaded. The cast reaches its outlets, and the view
        // returned below becomes the controller's own.
        auto controller = std::dynamic_pointer_cast<NotificationsController>(owner);
        auto view = View::create();
        controller->countLabel = Label::create(Rect(0, 0, 100, 20));
        view->addSubview(controller->countLabel);
        return std::vector<ObjectPtr>{view};
    });
    auto controller = std::make_shared<NotificationsController>("VLNotificationsViewController");
    // Making the controller only notes the nib's name. The first call of view() on the next line
    // runs the builder, so the outlet can be checked only after that.
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->view()->bounds().size, (Size{320, 480}));
    ASSERT_TRUE(controller->countLabel);
    EXPECT_EQ(controller->countLabel->superview(), controller->view());
    // A missing resource gives a plain view, with a warning.
    auto lost = std::make_shared<ViewController>("Missing");
    EXPECT_TRUE(lost->view());
    EXPECT_NE(UIRuntime::warnings().back().find("Missing"), std::string::npos);
}

TEST_F(LayoutResourceTest, StoryboardsInstantiateScenesAndPerformSegues) {
    pftest::Log log;
    struct Albums : ViewController {
        pftest::Log* log = nullptr;
        // The answer given to the storyboard, switched by the test to see a segue refused and then
        // allowed.
        bool allow = true;
        bool shouldPerformSegueWithIdentifier(const std::string& id, const ObjectPtr&) override {
            (*log)("should " + id);
            return allow;
        }
        void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue, const ObjectPtr&) override {
            (*log)("prepare " + segue->identifier() + " to " + segue->destinationViewController()->title());
        }
    };
    auto albums = std::make_shared<Albums>();
    albums->log = &log;
    // The scenes hand out this one controller, held weakly: it holds the storyboard.
    std::weak_ptr<Albums> weakAlbums = albums;
    // The list names the initial scene, then pairs each scene's identifier with a function that
    // makes it, then gives the segues as source scene, identifier, destination and kind.
    Storyboard::registerStoryboard("MediaLibrary",
                                   {"Root",
                                    {{"Root", [weakAlbums] { return NavigationController::create(weakAlbums.lock()); }},
                                     {"VLMediaLibraryAlbumsID", [weakAlbums] { return weakAlbums.lock(); }},
                                     {"Playlist",
                                      [] {
                                          // Makes a new controller each time, unlike the albums
                                          // scene, which gives out the one above.
                                          auto c = ViewController::create();
                                          c->setTitle("Playlist");
                                          return c;
                                      }}},
                                    {{"VLMediaLibraryAlbumsID", "goToPlaylist", "Playlist", SegueKind::Show, {}}}});
    auto storyboard = Storyboard::storyboardWithName("MediaLibrary");
    ASSERT_TRUE(storyboard);
    // The initial scene wraps the albums controller in a navigation stack. It locks a weak
    // pointer, so the local `albums` must still be holding the controller.
    auto nav = std::dynamic_pointer_cast<NavigationController>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    ASSERT_EQ(storyboard->instantiateViewControllerWithIdentifier("VLMediaLibraryAlbumsID"), albums);
    // Instantiating a scene also ties the controller to its storyboard. The calls of
    // performSegueWithIdentifier further down name only a segue, so the controller has to know
    // where to look it up.
    EXPECT_EQ(albums->storyboard(), storyboard);
    EXPECT_EQ(storyboard->instantiateViewControllerWithIdentifier("Nope"), nullptr);
    EXPECT_EQ(Storyboard::storyboardWithName("VLAdvancedSearch"), nullptr);
    UITestDriver::showRoot(nav);
    albums->allow = false;
    // A refusal stops the segue after the question: this call adds only the first "should" line to
    // the log, with no "prepare".
    EXPECT_FALSE(storyboard->triggerSegue(albums, "goToPlaylist", nullptr));
    albums->allow = true;
    EXPECT_TRUE(storyboard->triggerSegue(albums, "goToPlaylist", nullptr));
    // Time for the push transition to end before the top of the stack is examined.
    UITestDriver::advance(0.35);
    EXPECT_EQ(log.lines, (Lines{"should goToPlaylist", "should goToPlaylist", "prepare goToPlaylist to Playlist"}));
    EXPECT_EQ(nav->topViewController()->title(), "Playlist");
    // Performed in code, the segue is not asked about.
    log.clear();
    // Popped without animation, so that the albums controller is on top again before the next
    // segue starts from it.
    nav->popViewControllerAnimated(false);
    albums->performSegueWithIdentifier("goToPlaylist", nullptr);
    EXPECT_EQ(log.lines, (Lines{"prepare goToPlaylist to Playlist"}));
    // An unknown identifier leaves a warning and the test goes on.
    albums->performSegueWithIdentifier("unknown", nullptr);
    EXPECT_NE(UIRuntime::warnings().back().find("no segue"), std::string::npos);
    fprintf(stderr, "PROBE0 albums %ld sb %ld\n", albums.use_count(), albums->storyboard().use_count());
    UITestDriver::reset();
    fprintf(stderr, "PROBE1 albums %ld nav %ld children %zu\n", albums.use_count(), nav.use_count(),
            nav->viewControllers().size());
    std::weak_ptr<NavigationController> wn = nav;
    std::weak_ptr<Albums> wa = albums;
    nav.reset();
    albums.reset();
    fprintf(stderr, "PROBE nav %ld albums %ld\n", wn.use_count(), wa.use_count());
}
