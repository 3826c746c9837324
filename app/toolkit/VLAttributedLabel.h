#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

/// One piece of a rich-text label: text in its own font and colours, a link
/// that sends an action to a weakly held target, or an inline image.
class VLAttributedElement : public pf::Object {
public:
    using Action = std::function<void(pf::Object& target, VLAttributedElement& element)>;

    static std::shared_ptr<VLAttributedElement> textElement();
    static std::shared_ptr<VLAttributedElement> textElementWithText(std::string text);
    static std::shared_ptr<VLAttributedElement> linkElementWithText(std::string text,
                                                                    const std::shared_ptr<pf::Object>& target,
                                                                    Action action,
                                                                    std::shared_ptr<pf::Object> userInfo = nullptr);
    static std::shared_ptr<VLAttributedElement> imageElementWithImage(const std::shared_ptr<pf::Image>& image);

    /// U+FFFC for an image element.
    std::string text() const;
    /// Ignored by an image element.
    void setText(std::string text);
    /// In characters (an image counts one).
    std::size_t length() const;

    pf::FontPtr font;
    pf::ColorPtr textColor;
    pf::ColorPtr textAlternateColor;
    std::optional<double> kerning;
    std::optional<int> superscript;
    long underlineStyle = 0;
    pf::ColorPtr underlineColor;
    pf::ColorPtr underlineAlternateColor;
    std::shared_ptr<pf::Image> image;
    pf::Point imageOffset;
    std::shared_ptr<pf::Object> userInfo;
    std::optional<long> imageAlignment;
    std::weak_ptr<pf::Object> target;
    Action action;

    /// A live target and an action.
    bool canHandleTaps() const;
    void handleSingleTap();

private:
    std::string text_;
};

using VLAttributedElementPtr = std::shared_ptr<VLAttributedElement>;

/// A drawn line and where it was drawn (its baseline origin in the view).
struct VLCoreTextLine {
    pf::TextLinePtr line;
    pf::Point origin;
    /// Per glyph run: its text and the element it came from (kept so a redraw of an unchanged label only draws).
    std::vector<std::string> runTexts;
    std::vector<std::shared_ptr<class VLAttributedElement>> runElements;
};

/// A view laying out and drawing a sequence of elements: it truncates its
/// last visible line itself, aligns the text block vertically, shows inline
/// images in pooled layers and fires the link under (or within 10 points of)
/// the finger. Main thread only.
class VLAttributedLabel : public pf::View {
public:
    explicit VLAttributedLabel(const pf::Rect& frame);
    static std::shared_ptr<VLAttributedLabel> create(const pf::Rect& frame = {});

    std::vector<VLAttributedElementPtr> elements() const { return elements_; }
    void setElements(std::vector<VLAttributedElementPtr> elements);

    unsigned long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(unsigned long n);
    pf::EdgeInsets contentInsets() const { return contentInsets_; }
    void setContentInsets(const pf::EdgeInsets& insets);
    pf::FontPtr font() const { return font_; }
    void setFont(pf::FontPtr font);
    pf::ColorPtr textColor() const { return textColor_; }
    void setTextColor(pf::ColorPtr color);
    pf::ColorPtr highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(pf::ColorPtr color);
    /// 0 none, 1 start, 3 middle, else end.
    int overflowLineBreakMode() const { return overflowMode_; }
    void setOverflowLineBreakMode(int mode);
    int nonOverflowLineBreakMode() const { return nonOverflowMode_; }
    void setNonOverflowLineBreakMode(int mode);
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    double minimumLineHeight() const { return minimumLineHeight_; }
    void setMinimumLineHeight(double h);
    double maximumLineHeight() const { return maximumLineHeight_; }
    void setMaximumLineHeight(double h);
    /// 0 left, 1 right, 2 centre, 3 justified, 4 natural.
    int horizontalTextAlignment() const { return horizontalAlignment_; }
    void setHorizontalTextAlignment(int a);
    /// 0 top, 1 middle, 2 bottom.
    int verticalTextAlignment() const { return verticalAlignment_; }
    void setVerticalTextAlignment(int a);
    long inLineImageAlignment() const { return imageAlignment_; }
    void setInLineImageAlignment(long a);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    bool isDirty() const { return dirty_; }

    pf::Size sizeThatFits(pf::Size size) const override;
    void sizeToFit();
    void drawRect(const pf::Rect& rect) override;

    const std::vector<VLCoreTextLine>& visibleLines() const { return visibleLines_; }
    const std::vector<std::shared_ptr<pf::Layer>>& layersToHoldImages() const { return layers_; }
    VLAttributedElementPtr touchedElement() const { return touched_; }
    /// The tappable element at the point, else within 10 points of it.
    VLAttributedElementPtr elementWhichHandlesTapsAroundPoint(pf::Point point) const;
    VLAttributedElementPtr elementAtPoint(pf::Point point) const;
    VLAttributedElementPtr elementForStringIndex(std::size_t index) const;

    bool pointInside(pf::Point point, const pf::Event* event) const override;
    void touchesBegan(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesMoved(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesEnded(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesCancelled(const pf::TouchSet& touches, const pf::Event* event) override;

    /// How many times the attributed text was rebuilt (tests and benchmarks).
    long rebuildCount() const { return rebuilds_; }

private:
    void markAsDirtyAndNeedsDisplay();
    void rebuildFrameSetterIfNeeded() const;
    void layoutVisibleLines(const pf::Rect& contentRect);
    pf::AttributedString attributedStringFromElements() const;
    pf::Rect contentRect() const;
    pf::ColorPtr underlineColorForElement(const VLAttributedElement& e) const;
    VLAttributedElementPtr elementFromTouch(const pf::TouchSet& touches) const;

    std::vector<VLAttributedElementPtr> elements_;
    mutable bool dirty_ = true;
    bool canForwardTouches_ = false;
    mutable std::unique_ptr<pf::Framesetter> framesetter_;
    mutable pf::TextFramePtr frame_;
    /// The frame `visibleLines_` was laid out from.
    mutable pf::TextFramePtr linesFrame_;
    mutable std::vector<VLCoreTextLine> visibleLines_;
    VLAttributedElementPtr touched_;
    pf::FontPtr font_;
    pf::ColorPtr textColor_;
    unsigned long numberOfLines_ = 0;
    pf::EdgeInsets contentInsets_;
    int horizontalAlignment_ = 0;
    int verticalAlignment_ = 0;
    int overflowMode_ = 2;
    int nonOverflowMode_ = 0;
    double minimumLineHeight_ = 0;
    double maximumLineHeight_ = 0;
    double lineSpacing_ = 0;
    long imageAlignment_ = 3;
    pf::ColorPtr highlightedTextColor_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<pf::Layer>> layers_;
    mutable long rebuilds_ = 0;
};
