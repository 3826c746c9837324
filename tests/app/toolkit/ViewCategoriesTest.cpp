/*
 * Checks free helper functions that extend the platform's views, images, buttons, labels,
 * animations, table views and cells. Most tests call a factory or a styling helper and compare the
 * resulting properties with the app's shared colours and fonts. Where a factory hands out views or
 * animations, calling it twice shows that nothing is shared. The table helpers turn a flat list of
 * items, several to a row, into index paths and back; a small data source and an item class below
 * support them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/CAAnimation_Additions.h"
#include "app/toolkit/UIButton_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImageView_Additions.h"
#include "app/toolkit/UILabel_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/UITableView_Additions.h"
#include "app/toolkit/UIView_Layout.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using pf::IndexPath;
using pf::Rect;

// The helpers are applied to one view in turn, so each expected frame carries the earlier changes
// along. A helper that touched more than its own part would break the next comparison.
TEST(ViewCategoriesTest, FrameShortcutsChangeOneThingEach) {
    auto view = pf::View::create({{10, 20}, {30, 40}});
    setFrameWidth(*view, 50);
    EXPECT_EQ(view->frame(), (Rect{{10, 20}, {50, 40}}));
    setFrameHeight(*view, 5);
    EXPECT_EQ(view->frame(), (Rect{{10, 20}, {50, 5}}));
    setFrameOrigin(*view, {1, 2});
    EXPECT_EQ(view->frame(), (Rect{{1, 2}, {50, 5}}));
    setFrameSize(*view, {7, 8});
    EXPECT_EQ(view->frame(), (Rect{{1, 2}, {7, 8}}));
    EXPECT_EQ(frameOrigin(*view), (pf::Point{1, 2}));
    EXPECT_EQ(frameSize(*view), (pf::Size{7, 8}));
    EXPECT_EQ(frameWidth(*view), 7);
    EXPECT_EQ(frameHeight(*view), 8);

    // Depth first, in each view's subview order, the view itself first.
    auto a = pf::View::create(), a1 = pf::View::create(), a2 = pf::View::create(), b = pf::View::create();
    view->addSubview(a);
    a->addSubview(a1);
    a->addSubview(a2);
    view->addSubview(b);
    // The list starts with the view passed in, so a caller who wants only descendants has to skip
    // the first entry.
    EXPECT_EQ(allSubViews(view), (std::vector<std::shared_ptr<pf::View>>{view, a, a1, a2, b}));
    EXPECT_TRUE(selectedBackgroundView()->backgroundColor()->isEqual(*halvornBlueColor()));
    // Each call makes a new view. A view has one superview, so cells sharing one instance would
    // take it from each other.
    EXPECT_NE(selectedBackgroundView(), selectedBackgroundView());
}

TEST(ViewCategoriesTest, ABlurredSnapshotIsTheViewAtTheScreensScale) {
    auto view = pf::View::create({{50, 60}, {40, 20}});
    view->setBackgroundColor(pf::Color::redColor());
    auto snapshot = blurredSnapshot(*view);
    ASSERT_TRUE(snapshot);
    // The size is in points and the scale is kept separately. At a scale of 2 the bitmap is 80 by
    // 40 pixels, which makes pixel (40, 20) its middle.
    EXPECT_EQ(snapshot->size(), (pf::Size{40, 20}));
    EXPECT_EQ(snapshot->scale(), pf::Screen::mainScreen()->scale());
    // Red under white at 0.3, saturated: still red, lighter; the middle is covered.
    const std::uint32_t middle = snapshot->bitmap()->pixel(40, 20);
    EXPECT_EQ(pf::alphaOf(middle), 255);
    EXPECT_GT(pf::redOf(middle), 200);
    // Plain white at 0.3 over red would give a green of about 77 out of 255. The bound leaves room
    // for the blur and the saturation step.
    EXPECT_LT(pf::greenOf(middle), 120);
    // A view created without a frame has no area to draw, and the result is null instead of an
    // empty image.
    EXPECT_FALSE(blurredSnapshot(*pf::View::create()));
}

TEST(ViewCategoriesTest, SettingsBackgroundsAreStretchableBundleImages) {
    // The images are registered by name before the factories run, since the factories look them up
    // by name.
    pf::Image::registerNamed("settings_section_top_bkgr_iphone", {20, 20});
    pf::Image::registerNamed("settings_section_single_row_sel_bkgr_iphone", {20, 20});
    auto top = settingsTopSectionCellBackgroundImageViewiPhone();
    ASSERT_TRUE(top->image());
    EXPECT_EQ(top->image()->name(), "settings_section_top_bkgr_iphone");
    // Caps of 3 keep the corners unstretched when the 20-point picture is drawn at the size of a
    // row.
    EXPECT_EQ(top->image()->leftCapWidth(), 3);
    EXPECT_EQ(top->image()->topCapHeight(), 3);
    // The blue single selection shows the selected single row's picture.
    EXPECT_EQ(settingsSingleSelectionBlueSelectedCellBackgroundImageViewiPhone()->image()->name(),
              "settings_section_single_row_sel_bkgr_iphone");
    // A second call gives another image view, so two rows can show the same background at the same
    // time.
    EXPECT_NE(settingsTopSectionCellBackgroundImageViewiPhone(), top);
    // Not in the bundle, nor among the drawn images.
    setenv("PELLORAN_DRAWN_IMAGES", "", 1);
    // The factory still returns an image view when the picture is missing. Only its image is null,
    // so callers need no check on the view itself.
    EXPECT_FALSE(settingsRebootRedCellBackgroundImageViewiPhone()->image());
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("PELLORAN_DRAWN_IMAGES");
}

// The number passed with the title picks the look: 1 is the done style, 2 the forward style, and 7
// shows what a type without a style of its own gets.
TEST(ViewCategoriesTest, SearchAndControlButtonsByType) {
    pf::Image::registerNamed("bar_button_item_done_bkgr", {20, 20});
    pf::Image::registerNamed("bar_button_item_normal_bkgr", {20, 20});
    pf::Image::registerNamed("forwardNavButton", {30, 30});

    auto done = customSearchAndControlButtonWithTitle("Done", 1);
    EXPECT_EQ(done->buttonType(), pf::ButtonType::Custom);
    EXPECT_EQ(done->titleForState(pf::kControlStateHighlighted), "Done");
    EXPECT_EQ(done->backgroundImageForState(pf::kControlStateNormal)->name(), "bar_button_item_done_bkgr");
    // The done style uses the highlight colour for the normal state too, where the plain style
    // below keeps it for the highlighted state.
    EXPECT_TRUE(done->titleColorForState(pf::kControlStateNormal)->isEqual(*highlightTextColor()));
    // No disabled colour of its own: the normal one shows.
    EXPECT_TRUE(done->titleColorForState(pf::kControlStateDisabled)->isEqual(*highlightTextColor()));

    auto other = customSearchAndControlButtonWithTitle("Search", 7);
    EXPECT_EQ(other->backgroundImageForState(pf::kControlStateNormal)->name(), "bar_button_item_normal_bkgr");
    EXPECT_EQ(other->backgroundImageForState(pf::kControlStateNormal)->leftCapWidth(), 3);
    EXPECT_TRUE(other->titleColorForState(pf::kControlStateNormal)->isEqual(*UIControlsDefaultTextColor()));
    EXPECT_TRUE(other->titleColorForState(pf::kControlStateHighlighted)->isEqual(*highlightTextColor()));
    EXPECT_TRUE(other->titleColorForState(pf::kControlStateDisabled)->isEqual(*disabledTextColor()));
    // Zero lines means no limit, so a long title wraps instead of being cut.
    EXPECT_EQ(other->titleLabel()->numberOfLines(), 0);
    EXPECT_EQ(other->titleLabel()->shadowOffset(), (pf::Size{0, -1}));

    auto forward = customSearchAndControlButtonWithTitle("Next", 2);
    // The left 18 points of the 30-point forward picture stay unstretched, against 3 for the plain
    // button.
    EXPECT_EQ(forward->backgroundImageForState(pf::kControlStateNormal)->leftCapWidth(), 18);
    EXPECT_EQ(forward->titleLabel()->textAlignment(), pf::TextAlignment::Left);
    // A negative left inset moves the left-aligned title five points towards the button's edge.
    EXPECT_EQ(forward->titleEdgeInsets().left, -5);
    // The font and the dimming on touch do not depend on the type, so all three buttons are
    // checked alike.
    for (const auto& button : {done, other, forward}) {
        EXPECT_TRUE(button->titleLabel()->font()->isEqual(*defaultButtonTextFont()));
        EXPECT_TRUE(button->adjustsImageWhenHighlighted());
    }
}

TEST(ViewCategoriesTest, LabelFactoriesAndStyles) {
    auto header = settingsHeaderOrFooterLabeliPhoneWithFrame({{0, 0}, {300, 40}});
    EXPECT_EQ(header->frame(), (Rect{{0, 0}, {300, 40}}));
    EXPECT_EQ(header->textAlignment(), pf::TextAlignment::Center);
    EXPECT_TRUE(header->backgroundColor()->isEqual(*sectionBackgroundColor()));
    // The mask is compared as a whole, so an extra flag would fail as well as a missing one. The
    // label stretches with its parent's width and stays at its bottom edge.
    EXPECT_EQ(header->autoresizingMask(), pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    EXPECT_EQ(header->numberOfLines(), 0);
    auto cancel = fileOperationCancelOverlayStyleLabelWithFrame({{0, 0}, {10, 10}});
    EXPECT_TRUE(cancel->textColor()->isEqual(*pf::Color::whiteColor()));
    auto eco = pf::Label::create();
    applyEnergyConservationStyleWithFontSize(*eco, 11);
    EXPECT_EQ(eco->font()->pointSize(), 11);
    EXPECT_TRUE(eco->adjustsFontSizeToFitWidth());

    auto label = pf::Label::create();
    const auto font = pf::Font::systemFontOfSize(23);
    setAppearanceFont(*label, font);
    EXPECT_EQ(appearanceFont(*label), font);
    // Null is ignored and does not reset the font: the label keeps the one set before.
    setAppearanceFont(*label, nullptr);
    EXPECT_EQ(appearanceFont(*label), font);
}

// The three animations share key path, duration and repeat count. The table holds only what
// differs: the end values and the two flags.
TEST(ViewCategoriesTest, OpacityAnimations) {
    struct Case {
        std::shared_ptr<pf::BasicAnimation> animation;
        double from, to;
        bool additive, reverses;
    };
    for (const Case& c :
         {Case{appearAnimation(), 0, 0.1, false, false}, Case{disappearAnimation(), 0.1, 0, true, false},
          Case{flickrAnimation(), 0, 1, false, true}}) {
        EXPECT_EQ(c.animation->keyPath(), "opacity");
        // std::get throws if the value holds another type, so this also checks that the end values
        // are stored as doubles.
        EXPECT_EQ(std::get<double>(c.animation->fromValue()), c.from);
        EXPECT_EQ(std::get<double>(c.animation->toValue()), c.to);
        EXPECT_EQ(c.animation->duration(), 0.15);
        EXPECT_EQ(c.animation->repeatCount(), 1);
        // An additive animation adds its value to the layer's own opacity. The disappearing one
        // thus runs from 0.1 above that opacity down to it, not from 0.1 to nothing.
        EXPECT_EQ(c.animation->isAdditive(), c.additive);
        // Reversing plays the animation back after its 0.15 s, so a flicker takes 0.3 s in all and
        // ends where it began.
        EXPECT_EQ(c.animation->autoreverses(), c.reverses);
    }
    EXPECT_NE(appearAnimation(), appearAnimation());
}

// A data source described by a list of row counts: {3, 4} is two sections with three and four
// rows, and an empty list is a table with no sections.
class Sections : public pf::TableViewDataSource {
public:
    explicit Sections(std::vector<long> rows) : rows_(std::move(rows)) {}
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) override {
        return static_cast<long>(rows_.size());
    }
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) override {
        // The section is not range checked. Callers must stay within the count reported above.
        return rows_[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                             const IndexPath&) override {
        // The cells are blank because the tests look at index paths and never at cell contents.
        return pf::TableViewCell::create();
    }

private:
    std::vector<long> rows_;
};

// An item that is equal to any other item with the same number. Two separate objects can therefore
// be equal without being the same, which the lookup test relies on.
class Item : public pf::Object {
public:
    explicit Item(int n) : n(n) {}
    bool isEqual(const pf::Object& other) const override {
        // The pointer form of the cast gives null for an object of another class, so comparing
        // with one is simply false.
        auto* item = dynamic_cast<const Item*>(&other);
        return item && item->n == n;
    }
    int n;
};

// Wraps the items in a platform array. The array refers to the same objects and not to copies, so
// a lookup by identity can find them.
pf::Array itemsOf(const std::vector<std::shared_ptr<Item>>& items) {
    pf::Array array;
    for (const auto& item : items) array.emplace_back(item);
    return array;
}

TEST(ViewCategoriesTest, TableHelpersFindItemsInRowsOfSeveral) {
    std::vector<std::shared_ptr<Item>> items;
    for (int i = 0; i < 10; ++i) items.push_back(std::make_shared<Item>(i));
    const pf::Value list = itemsOf(items);
    auto sections = std::make_shared<Sections>(std::vector<long>{3, 4});
    // At 44 points a row this height shows exactly five rows. The point taken off keeps the edge
    // of a sixth from counting as visible.
    auto table = pf::TableView::create({{0, 0}, {320, 5 * 44 - 1}});
    table->setDataSource(sections);
    table->reloadData();

    // One list lies in the last section; three a row puts item 7 in row 2.
    EXPECT_EQ(currentIndexPathOfItem(table, items[7], list, 3), (IndexPath{1, 2}));
    // Zero items a row gives row 0 instead of a division by zero.
    EXPECT_EQ(currentIndexPathOfItem(table, items[7], list, 0), (IndexPath{1, 0}));
    // Identity, not equality.
    EXPECT_EQ(currentIndexPathOfItem(table, std::make_shared<Item>(7), list, 3), std::nullopt);
    // A null item and an empty list value both mean not found, as does an item that is not in the
    // list.
    EXPECT_EQ(currentIndexPathOfItem(table, nullptr, list, 3), std::nullopt);
    EXPECT_EQ(currentIndexPathOfItem(table, items[7], pf::Value(), 3), std::nullopt);
    // Sections by number; a missing or non-array entry is skipped.
    pf::Dictionary bySection;
    bySection.set("0", std::string("not an array"));
    bySection.set("1", itemsOf({items[4], items[5], items[6]}));
    // Item 6 is at position 2 of the list for section 1, and with two a row 2 / 2 = 1 gives row 1.
    // The string stored for section 0 does not stop the search.
    EXPECT_EQ(currentIndexPathOfItem(table, items[6], pf::Value(bySection), 2), (IndexPath{1, 1}));
    EXPECT_EQ(currentIndexPathOfItem(table, items[0], pf::Value(bySection), 2), std::nullopt);
    auto unsourced = pf::TableView::create({{0, 0}, {320, 100}});
    // A list that holds the item is not enough: without a data source, or with one that reports no
    // sections, there is no section to name and the result is empty.
    EXPECT_EQ(currentIndexPathOfItem(unsourced, items[1], list, 3), std::nullopt);
    auto empty = pf::TableView::create({{0, 0}, {320, 100}});
    auto none = std::make_shared<Sections>(std::vector<long>{});
    empty->setDataSource(none);
    EXPECT_EQ(currentIndexPathOfItem(empty, items[1], list, 3), std::nullopt);

    // Five rows shown: the middle is the third; four shown: the third as well.
    EXPECT_EQ(indexPathOfFirstVisibleRow(*table), (IndexPath{0, 0}));
    // The visible rows are three of section 0 and two of section 1. The middle index is 5 / 2 = 2,
    // the last row of section 0.
    EXPECT_EQ(indexPathOfMiddleVisibleRow(*table), (IndexPath{0, 2}));
    // The fifth visible row lies in the second section, so the helper returns a section and row
    // pair, not a running row number.
    EXPECT_EQ(indexPathOfLastVisibleRow(*table), (IndexPath{1, 1}));
    table->setFrame({{0, 0}, {320, 4 * 44 - 1}});
    // With four rows visible 4 / 2 is again 2, so an even count picks the later of the two middle
    // rows.
    EXPECT_EQ(indexPathOfMiddleVisibleRow(*table), (IndexPath{0, 2}));
    // A height of zero leaves no row visible, and all three helpers must answer with nothing
    // instead of reading an empty list.
    auto hidden = pf::TableView::create({{0, 0}, {320, 0}});
    hidden->setDataSource(sections);
    EXPECT_EQ(indexPathOfFirstVisibleRow(*hidden), std::nullopt);
    EXPECT_EQ(indexPathOfMiddleVisibleRow(*hidden), std::nullopt);
    EXPECT_EQ(indexPathOfLastVisibleRow(*hidden), std::nullopt);

    // The first visible row 5, four a row, ten items: past the end, so the last item.
    auto tall = std::make_shared<Sections>(std::vector<long>{20});
    // One point less than a row, so at an offset that is a multiple of 44 exactly one row is
    // visible.
    auto scrolled = pf::TableView::create({{0, 0}, {320, 43}});
    scrolled->setDataSource(tall);
    scrolled->reloadData();
    scrolled->setContentOffset({0, 5 * 44});
    ASSERT_EQ(indexPathOfFirstVisibleRow(*scrolled), (IndexPath{0, 5}));
    // Row 5 with four a row would start at item 20, but the list ends at index 9, so the index is
    // held to the last item.
    EXPECT_EQ(firstVisibleItemForData(scrolled, list, 4), items[9]);
    scrolled->setContentOffset({0, 44});
    // Row 1 starts at 1 * 4, which lies inside the list, so the item is taken directly.
    EXPECT_EQ(firstVisibleItemForData(scrolled, list, 4), items[4]);
    // Holding the index to the last item cannot work on an empty list, so that case returns null,
    // as does a table with no visible row.
    EXPECT_EQ(firstVisibleItemForData(scrolled, pf::Value(pf::Array{}), 4), nullptr);
    EXPECT_EQ(firstVisibleItemForData(hidden, list, 4), nullptr);
}

// The same style is checked in two ways: on a cell from the factory and on an existing cell that
// already carries content.
TEST(ViewCategoriesTest, TheDefaultCellStyle) {
    auto cell = defaultSubtitleCellWithReuseIdentifier("Row");
    EXPECT_EQ(cell->reuseIdentifier(), "Row");
    EXPECT_EQ(cell->style(), pf::TableViewCellStyle::Subtitle);
    const auto& text = cell->textLabel();
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(text->font()->isEqual(*defaultCellTextFont()));
    // The smallest scale goes with the width fitting checked below: a long title shrinks to 0.7 of
    // its size before it is truncated in the middle.
    EXPECT_EQ(text->minimumScaleFactor(), 0.7);
    EXPECT_TRUE(text->textColor()->isEqual(*defaultCellTextColor()));
    EXPECT_TRUE(text->adjustsFontSizeToFitWidth());
    EXPECT_EQ(text->lineBreakMode(), pf::LineBreakMode::TruncatingMiddle);
    const auto& detail = cell->detailTextLabel();
    EXPECT_TRUE(detail->font()->isEqual(*defaultCellDetailFont()));
    EXPECT_TRUE(detail->textColor()->isEqual(*defaultTextColor()));
    EXPECT_EQ(detail->numberOfLines(), 2);
    EXPECT_EQ(detail->minimumScaleFactor(), 0.6);
    EXPECT_EQ(cell->selectionStyle(), pf::TableViewCellSelectionStyle::None);
    // The background view and the content view get the same colour, so neither shows through as a
    // different shade.
    EXPECT_TRUE(cell->backgroundView()->backgroundColor()->isEqual(*defaultCellBackgroundColor()));
    EXPECT_TRUE(cell->backgroundView()->isOpaque());
    EXPECT_TRUE(cell->contentView()->backgroundColor()->isEqual(*defaultCellBackgroundColor()));

    // Any cell can take the style: what it carried is cleared, its own background view kept.
    auto plain = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "Plain");
    plain->textLabel()->setText("old");
    // The text, image and checkmark stand for what a reused cell may still carry from its previous
    // row.
    plain->imageView()->setImage(pf::Image::create({4, 4}));
    plain->setAccessoryType(pf::TableViewCellAccessoryType::Checkmark);
    auto background = pf::View::create();
    plain->setBackgroundView(background);
    // Resets and restyles the cell in place, without changing the cell style it was created with.
    setupDefaultStyle(*plain);
    EXPECT_EQ(plain->textLabel()->text(), "");
    EXPECT_FALSE(plain->imageView()->image());
    EXPECT_EQ(plain->accessoryType(), pf::TableViewCellAccessoryType::None);
    // The background view the cell already had is recoloured and not replaced, so references held
    // elsewhere stay valid.
    EXPECT_EQ(plain->backgroundView(), background);
    EXPECT_TRUE(background->backgroundColor()->isEqual(*defaultCellBackgroundColor()));
}

}  // namespace
