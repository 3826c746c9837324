#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include <string>

#include "UITestFixture.h"

namespace {

class TextViewTest : public pftest::UITest {};

TEST_F(TextViewTest, ContentGrowsWithTheTextAndScrolls) {
    auto view = pf::TextView::create(pf::Rect(0, 0, 55, 24));
    view->setFont(pf::Font::systemFontOfSize(10));  // 10 characters a line of 12 points
    view->setText(std::string(100, 'x'));
    EXPECT_EQ(view->contentSize(), (pf::Size{55, 120}));
    view->setText("");
    EXPECT_EQ(view->contentSize().height, 0);
    view->setText(std::string(10000, 'y'));
    EXPECT_EQ(view->contentSize().height, 12000) << "a long text is measured in full";
}

TEST_F(TextViewTest, TypingOnlyWhileEditable) {
    auto view = pf::TextView::create(pf::Rect(0, 0, 100, 40));
    EXPECT_TRUE(view->insertText("h\xC3\xA9"));
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(view->text(), "h") << "a whole character goes";
    view->setEditable(false);
    EXPECT_FALSE(view->insertText("x"));
    EXPECT_FALSE(view->deleteBackward());
    EXPECT_FALSE(view->canBecomeFirstResponder());
    EXPECT_EQ(view->text(), "h");
}

}  // namespace
