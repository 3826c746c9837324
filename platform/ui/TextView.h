#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"

namespace pf {

/// Text of many lines in a scroll view: its content size is the height the
/// text takes at the view's width. Typing changes the text only while editable.
class TextView : public ScrollView {
public:
    explicit TextView(const Rect& frame = {});
    static std::shared_ptr<TextView> create(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    FontPtr font() const { return font_; }
    void setFont(FontPtr font);
    const ColorPtr& textColor() const { return textColor_; }
    void setTextColor(ColorPtr color) { textColor_ = std::move(color); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    /// At the end of the text; false when not editable.
    bool insertText(const std::string& text);
    /// The last character; false when not editable or empty.
    bool deleteBackward();

    bool canBecomeFirstResponder() const override { return editable_; }
    void setFrame(const Rect& frame) override;
    std::string screenText() const override;
    /// The lines in view, in the text colour.
    void drawRect(const Rect& rect) override;

private:
    void updateContentSize();
    std::string text_;
    FontPtr font_;
    ColorPtr textColor_;
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
};

}  // namespace pf
