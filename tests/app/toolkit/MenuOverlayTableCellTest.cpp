// The menu overlay row: its title colours, detail line and small button by
// reference and reflected type, and the layout switch row.

#include "app/toolkit/VLMenuOverlayTableCell.h"

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarButton.h"
#include "app/foundation/VLActionBarServices.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

// Builds every title and image name from the type number, so what a row shows can be traced back
// to the type it was given. Type 21 in state 0 gives "Type 21" and "_type_21_0".
class TitledActionBar : public VLActionBarServices {
public:
    long actionBarButtonTypeLinkedToOrderCriteria(long) const override { return 0; }
    std::string titleForActionBarButtonType(long type) const override { return "Type " + std::to_string(type); }
    std::string imageNameForActionBarButtonType(long type, unsigned long state) const override {
        return "_type_" + std::to_string(type) + "_" + std::to_string(state);
    }
};

class MenuRowTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        // The services are reached through a provider shared by the whole process, so TearDown has
        // to clear it again or the next test would inherit these titles.
        VLActionBarServicesProvider::setCurrent(std::make_shared<TitledActionBar>());
    }
    void TearDown() override {
        VLActionBarServicesProvider::setCurrent(nullptr);
        pf::UITestDriver::reset();
    }
    std::shared_ptr<VLMenuOverlayTableCell> row() {
        return VLMenuOverlayTableCell::initWithStyle(pf::TableViewCellStyle::Default, "MenuRow");
    }
};

TEST_F(MenuRowTest, DetailNamesTheReflectedTypeInUpperCase) {
    auto cell = row();
    EXPECT_EQ(cell->style(), pf::TableViewCellStyle::Subtitle) << "whatever style is asked for";
    // The reference type alone must leave the detail line empty; only a reflected type fills it,
    // and setting that type back to 0 empties it again.
    cell->setReferenceType(20);
    EXPECT_EQ(cell->reflectedType(), 20);
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    cell->setReflectedType(21);
    EXPECT_EQ(cell->detailTextLabel()->text(), "TYPE 21");
    cell->setReflectedType(0);
    EXPECT_EQ(cell->detailTextLabel()->text(), "");

    // With the icon as accessory the detail goes and the reflected type's image shows.
    pf::Image::registerNamed("_type_21_0", pf::Size{8, 8});
    // The type was cleared to 0 just above, so it is set again to give the accessory an image to
    // look up. The image is registered first, under the name the fake services build for type 21
    // in state 0.
    cell->setReflectedType(21);
    cell->setDisplayIconAsAccessory(true);
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    ASSERT_TRUE(cell->accessoryImageView());
    EXPECT_EQ(cell->accessoryView(), cell->accessoryImageView());
    EXPECT_EQ(cell->accessoryImageView()->frame().size, (pf::Size{15.6, 15.6}));
    EXPECT_EQ(cell->accessoryImageView()->image(), pf::Image::imageNamed("_type_21_0"));
}

TEST_F(MenuRowTest, TitleColoursAndLines) {
    struct Case {
        bool enabled, selected;
        pf::ColorPtr title;
    };
    auto cell = row();
    cell->setReferenceType(20);
    cell->setReflectedType(21);
    // Being disabled outranks being selected: the third case is selected and still gets the
    // disabled title colour. The detail line ignores selection and follows the enabled flag alone.
    for (const Case& c : {Case{true, false, defaultCellTextColor()}, Case{true, true, highlightTextColor()},
                          Case{false, true, disabledTextColor()}, Case{false, false, disabledTextColor()}}) {
        cell->setEnabled(c.enabled);
        cell->setSelectedState(c.selected);
        EXPECT_TRUE(cell->textLabel()->textColor()->isEqual(*c.title)) << c.enabled << c.selected;
        EXPECT_TRUE(
            cell->detailTextLabel()->textColor()->isEqual(c.enabled ? *highlightTextColor() : *disabledTextColor()));
    }
    // The row's own selected state is cleared first, so that the highlight colour checked next can
    // only come from the platform's setSelected.
    cell->setEnabled(true);
    cell->setSelectedState(false);
    cell->setSelected(true, false);
    EXPECT_TRUE(cell->textLabel()->textColor()->isEqual(*highlightTextColor())) << "the platform's selection";

    // Type 38 gets two title lines. Going on to type 40 in the same cell shows that the count is
    // set back to one and does not stick.
    cell->setReferenceType(38);
    EXPECT_EQ(cell->textLabel()->numberOfLines(), 2);
    cell->setReferenceType(40);
    EXPECT_EQ(cell->textLabel()->numberOfLines(), 1);
}

TEST_F(MenuRowTest, SmallButtonIsReplacedOnlyForANewTypeAndShiftsTheLabels) {
    auto cell = row();
    // The width and height feed the positions checked below: a square of 30 in a row 44 high sits
    // at y = (44 - 30) / 2 = 7.
    cell->setFrame(pf::Rect(0, 0, 320, 44));
    cell->setReferenceType(20);
    // Kept so that later checks can compare by identity: the same type must leave this very button
    // in place, and a new type must replace it and take it out of its superview.
    auto button = cell->actionButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->tag(), 20);
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(button->isHidden());
    cell->setReferenceType(20);
    EXPECT_EQ(cell->actionButton(), button);
    cell->setReferenceType(22);
    EXPECT_NE(cell->actionButton(), button);
    EXPECT_EQ(button->superview(), nullptr);

    cell->setDisplayActionButton(true);
    EXPECT_FALSE(cell->actionButton()->isHidden());
    cell->layoutSubviews();
    // The action-bar button squares itself, centred in the 30 x 44 it is given.
    EXPECT_EQ(cell->actionButton()->frame(), pf::Rect(15, 7, 30, 30));
    // The button spans x 15 to 45 and the label starts 10 further on, at 55. With the button
    // hidden the label moves back to 15, the button's own left edge.
    EXPECT_EQ(cell->textLabel()->frame().origin.x, 55);
    cell->setDisplayActionButton(false);
    cell->layoutSubviews();
    EXPECT_EQ(cell->textLabel()->frame().origin.x, 15);
}

TEST_F(MenuRowTest, LayoutSwitchRows) {
    // Both icons are registered before the row is updated, so that the lookups by name have an
    // image to find.
    pf::Image::registerNamed("_icon_list", pf::Size{8, 8});
    pf::Image::registerNamed("_icon_thumbnails", pf::Size{8, 8});
    auto cell = row();
    cell->updateCellForReflectionType(57);
    EXPECT_EQ(cell->textLabel()->text(), "List");
    EXPECT_EQ(cell->imageView()->image(), pf::Image::imageNamed("_icon_list"));
    cell->updateCellForReflectionType(58);
    EXPECT_EQ(cell->textLabel()->text(), "Thumbnails");
    EXPECT_EQ(cell->imageView()->image(), pf::Image::imageNamed("_icon_thumbnails"));
    cell->updateCellForReflectionType(59);
    EXPECT_EQ(cell->textLabel()->text(), "Thumbnails") << "other types leave the row";
}

}  // namespace
