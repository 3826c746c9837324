// The action bar's sort sheet over a list screen, the two small alerts, the
// alert controllers' orientation rule, the remote-streaming storyboard and
// the first-responder probe.

#include <gtest/gtest.h>

#include "app/content/PerformerTestSupport.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLActionBarServices.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/UIAlertController_Orientations.h"
#include "app/toolkit/UIAlertController_SortOptions.h"
#include "app/toolkit/UIResponder_Additions.h"
#include "app/toolkit/UIStoryboard_VLAdditions.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/Device.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace performertest {
namespace {

// Answers each criterion with type 100 + criterion and puts that number in the title, so a sheet
// button can be traced back to its criterion: criterion 7 gives type 107 and the title "Button
// 107".
class SortBar : public VLActionBarServices {
public:
    long actionBarButtonTypeLinkedToOrderCriteria(long criterion) const override { return 100 + criterion; }
    std::string titleForActionBarButtonType(long type) const override { return "Button " + std::to_string(type); }
};

// Puts a known bar in place as the current provider for each test and afterwards undoes the
// process-wide settings that the tests change.
class SortSheetTest : public PerformerTest {
protected:
    void SetUp() override {
        PerformerTest::SetUp();
        VLActionBarServicesProvider::setCurrent(bar);
    }
    // The provider, the orientation policy and the current device are global and would carry over
    // into the next test. Undoing them here rather than at the end of a test also covers a test
    // that leaves early through a failed ASSERT.
    void TearDown() override {
        VLActionBarServicesProvider::setCurrent(nullptr);
        pf::AlertController::setOrientationPolicy({});
        pf::Device::resetCurrentDevice();
        PerformerTest::TearDown();
    }
    // Keeps the order of the buttons, so comparing the result with a list checks count and order
    // as well as wording.
    std::vector<std::string> titles(const std::shared_ptr<pf::AlertController>& alert) {
        std::vector<std::string> out;
        for (const auto& a : alert->actions()) out.push_back(a->title());
        return out;
    }
    std::shared_ptr<SortBar> bar = std::make_shared<SortBar>();
};

// Runs each case twice over the same bar: once through the bare option list, once through the
// sheet built from it, which must have one button per option and Cancel last.
TEST_F(SortSheetTest, TheSheetOffersTheCriteriaTheContentTypeAllows) {
    auto screen = Screen::create(1);
    const struct {
        unsigned long type;
        bool deviceSorts;
        std::vector<long> criteria;
    } cases[] = {
        {36, false, {3, 6}},  // home videos, whatever the device supports
        {1, true, {1, 2, 3, 4, 5}}, {1, false, {}}, {8, false, {1, 2, 3}}, {15, false, {7}},
    };
    for (const auto& c : cases) {
        // Both inputs are set before the options are asked for. Type 1 appears twice because its
        // answer depends on this flag: five criteria with it, none without.
        gates->sorts = c.deviceSorts;
        screen->display->setContentType(c.type);
        auto options = sortingOptionsForProxy(*screen->bar);
        std::vector<long> criteria;
        for (const auto& o : options) criteria.push_back(o.criterion);
        EXPECT_EQ(criteria, c.criteria) << c.type;
        auto sheet = sortingOptionsAlert(screen->bar, pf::AlertControllerStyle::ActionSheet);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "Sort by");
        // The extra button is Cancel: type 36 has two criteria and so three buttons, while type 1
        // without device sorting still gets a sheet, holding Cancel alone. The ASSERT stops the
        // test before back() could be called on an empty list.
        ASSERT_EQ(sheet->actions().size(), c.criteria.size() + 1) << c.type;
        EXPECT_EQ(sheet->actions().back()->title(), "Cancel");
        EXPECT_EQ(sheet->actions().back()->style(), pf::AlertActionStyle::Cancel);
    }
    // The custom order's button: the bar's plain title, no direction mark.
    screen->display->setContentType(15);
    auto sheet = sortingOptionsAlert(screen->bar, pf::AlertControllerStyle::ActionSheet);
    // Type 15 offers criterion 7 alone, so the front button must be that one.
    EXPECT_EQ(sheet->actions().front()->title(), "Button 107");
    // Any other criterion is titled with its direction mark.
    screen->display->setContentType(8);
    // Type 8 offers criteria 1, 2 and 3, so indexes 0 and 1 exist and stand for criteria 1 and 2.
    auto local = sortingOptionsForProxy(*screen->bar);
    EXPECT_NE(local[1].title, local[0].title);
    EXPECT_GT(local[1].title.size(), std::string("Date").size());

    EXPECT_EQ(sortingOptionsAlert(std::make_shared<pf::Object>(), pf::AlertControllerStyle::Alert), nullptr)
        << "only an action bar asks";
}

// Calls the button handlers directly instead of presenting the sheet. The screen keeps its state
// from one press to the next, so each press is judged against what the previous one left.
TEST_F(SortSheetTest, EachButtonResortsByItsOwnCriterion) {
    auto screen = shownScreen(8);
    screen->display->setContentType(8);
    auto sheet = sortingOptionsAlert(screen->bar, pf::AlertControllerStyle::ActionSheet);
    const auto options = sortingOptionsForProxy(*screen->bar);
    // Button i is matched with option i, which holds only if the two lists run in step. The one
    // button beyond the options is Cancel, and the loop stops before it.
    ASSERT_EQ(sheet->actions().size(), options.size() + 1);
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Read before the press, because the handler may change both values.
        const long before = screen->display->contentOrderCriteria();
        const long mode = screen->display->contentOrderMode();
        sheet->actions()[i]->handler()(sheet->actions()[i]);
        // Pressing the criterion already in use must change the direction. Pressing another must
        // select it, and its direction is left unchecked. If the screen stood at 1, the first
        // press would flip the mode and the second would move on to 2.
        if (options[i].criterion == before) {
            EXPECT_NE(screen->display->contentOrderMode(), mode) << "the current criterion flips";
        } else {
            EXPECT_EQ(screen->display->contentOrderCriteria(), options[i].criterion);
        }
    }
}

TEST_F(SortSheetTest, SmallAlertsOrientationStoryboardAndFirstResponder) {
    auto ok = alertControllerWithTitle("Title as is", "Message as is");
    EXPECT_EQ(ok->preferredStyle(), pf::AlertControllerStyle::Alert);
    EXPECT_EQ(titles(ok), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(ok->message(), "Message as is");

    // The buttons are the same on both idioms; only the style differs, an alert on the tablet and
    // an action sheet on the phone.
    for (auto idiom : {pf::UserInterfaceIdiom::Phone, pf::UserInterfaceIdiom::Pad}) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(idiom);
        auto offer = actionSheetForFerrowynWithTitle("t", "m", nullptr);
        EXPECT_EQ(offer->preferredStyle(), idiom == pf::UserInterfaceIdiom::Pad
                                               ? pf::AlertControllerStyle::Alert
                                               : pf::AlertControllerStyle::ActionSheet);
        EXPECT_EQ(titles(offer), (std::vector<std::string>{"Go", "Cancel"}));
    }

    // Installs a rule for alert controllers in general, which is why the loop below checks it on
    // an alert made by the plain platform factory. TearDown clears it with an empty policy.
    installAlertControllerOrientations();
    const struct {
        pf::UserInterfaceIdiom idiom;
        unsigned long mask;
        const char* storyboard;
    } idioms[] = {{pf::UserInterfaceIdiom::Phone, 2, "RemoteStreaming~iphone"},
                  {pf::UserInterfaceIdiom::Pad, 24, "RemoteStreaming~ipad"},
                  {pf::UserInterfaceIdiom::Unspecified, 2, "RemoteStreaming~iphone"}};
    // An unspecified idiom must behave as the phone does, for both the mask and the storyboard.
    for (const auto& i : idioms) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(i.idiom);
        auto any = pf::AlertController::alertControllerWithTitle("x", "y", pf::AlertControllerStyle::Alert);
        EXPECT_FALSE(any->shouldAutorotate());
        EXPECT_EQ(any->supportedInterfaceOrientations(), i.mask);
        // Only the expected name is registered during a pass and it is removed at the end, so a
        // pass can't succeed on a storyboard left by the one before.
        pf::Storyboard::registerStoryboard(i.storyboard, {});
        auto storyboard = videoStreamingStoryboard();
        ASSERT_TRUE(storyboard);
        EXPECT_EQ(storyboard->name(), i.storyboard);
        pf::Storyboard::unregisterStoryboard(i.storyboard);
    }

    EXPECT_EQ(currentFirstResponder(), nullptr) << "nothing is editing";
    auto screen = shownScreen(1);
    auto field = pf::TextField::create();
    // The field joins the view of a screen that is already shown before it asks to become first
    // responder.
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(currentFirstResponder(), field);
    // The probe must follow the change back to null and not keep reporting the last field.
    field->resignFirstResponder();
    EXPECT_EQ(currentFirstResponder(), nullptr);
}

}  // namespace
}  // namespace performertest
