#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/View.h"

class VLTableIndexView;

/// Each call optional; the strip asks nothing it is not told to.
class VLTableIndexViewDelegate {
public:
    virtual ~VLTableIndexViewDelegate() = default;
    /// The finger lifted over the strip.
    virtual void indexViewDidSelectIndex(VLTableIndexView& indexView, unsigned long index) {
        (void)indexView;
        (void)index;
    }
    virtual void indexViewWillShow() {}
    virtual void indexViewWillHide() {}
    /// Yes: `show` hides the strip instead.
    virtual bool isMetadataFilterApplied() { return false; }
};

/// The letter strip at the right edge of the item lists: the finger is
/// followed by a flag repeating the letter under it, the delegate learns the
/// index when the finger lifts, and the strip slides out 3 s after its last use.
class VLTableIndexView : public pf::View {
public:
    static constexpr double kAutoHideDelay = 3;

    VLTableIndexView(std::vector<std::string> titles, double fontSize);
    /// `initWithIndexTitles:font:`.
    static std::shared_ptr<VLTableIndexView> create(std::vector<std::string> titles, double fontSize);
    /// `init`: no titles, size 17.
    static std::shared_ptr<VLTableIndexView> create();
    ~VLTableIndexView() override;

    void setupTitles(std::vector<std::string> titles, double fontSize);
    void show(bool animated);
    void hide(bool animated);
    bool isVisible() const { return isVisible_; }
    void reverseTitles();
    /// The label under the point (in the strip): 0 above the first, the last one's below its top.
    unsigned long indexOfPoint(pf::Point point) const;
    void moveFlagToIndex(unsigned long index);
    void setFlagTitleForIndex(unsigned long index);
    void showFlagView();
    void hideFlagView();
    void setDarkColor();
    void setLightColor();
    void userPressedDown(pf::GestureRecognizer& recognizer);

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

    pf::Size flagViewSize() const { return flagViewSize_; }
    void setFlagViewSize(pf::Size size) { flagViewSize_ = size; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double size) { fontSize_ = size; }
    const std::vector<std::string>& indexTitles() const { return indexTitles_; }
    void setIndexTitles(std::vector<std::string> titles) { indexTitles_ = std::move(titles); }
    const std::vector<std::shared_ptr<pf::Label>>& indexViews() const { return indexViews_; }
    pf::Rect displayRect() const { return displayRect_; }
    void setDisplayRect(const pf::Rect& r) { displayRect_ = r; }
    pf::Rect hideRect() const { return hideRect_; }
    void setHideRect(const pf::Rect& r) { hideRect_ = r; }
    unsigned long flagIndex() const { return flagIndex_; }
    std::shared_ptr<VLTableIndexViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLTableIndexViewDelegate>& d) { delegate_ = d; }

    const std::shared_ptr<pf::View>& innerView() const { return innerView_; }
    const std::shared_ptr<pf::View>& flagView() const { return flagView_; }
    const std::shared_ptr<pf::Label>& flagLabel() const { return flagLabel_; }
    const std::shared_ptr<pf::View>& bridgeView() const { return bridgeView_; }

private:
    void setup();
    void setupDisplayAndHidePositions();
    void scheduleHide();
    void cancelHide();
    void moveTo(const pf::Rect& frame);

    std::shared_ptr<pf::View> innerView_;
    std::shared_ptr<pf::View> flagView_;
    std::shared_ptr<pf::Label> flagLabel_;
    std::shared_ptr<pf::View> bridgeView_;
    double fontSize_ = 17;
    pf::Size flagViewSize_{40, 40};
    std::shared_ptr<pf::LongPressGestureRecognizer> longPressRecognizer_;
    std::vector<std::shared_ptr<pf::Label>> indexViews_;
    std::vector<std::string> indexTitles_;
    unsigned long flagIndex_ = 0;
    pf::Rect displayRect_;
    pf::Rect hideRect_;
    bool isVisible_ = true;
    bool ignoreFrameSetting_ = false;
    std::weak_ptr<VLTableIndexViewDelegate> delegate_;
};
