#pragma once

// The hint bar: the thin strip that slides out from under the action bar
// with a rich-text hint, hides itself 4 seconds after the last text, and
// hides at once when the user taps it (then posting
// kVLHintBarClosedByUserNotifications). Its owner places it so that its
// hidden position lies behind the bar's buttons. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class VLAttributedElement;
class VLAttributedLabel;
namespace pf {
class GestureRecognizer;
class TapGestureRecognizer;
}  // namespace pf

/// Told when the bar moved in or out.
class VLVLHintBarViewDelegateProtocol {
public:
    virtual ~VLVLHintBarViewDelegateProtocol() = default;
    virtual void hintBarDidMove(bool animated) = 0;
};

class VLHintBarView : public pf::View {
public:
    explicit VLHintBarView(const pf::Rect& frame);
    /// The bar in its hidden state, with its label and tap recogniser.
    static std::shared_ptr<VLHintBarView> initWithFrame(const pf::Rect& frame);

    /// Shows the elements (shrinking the font to fit one line when they run
    /// wider than the bar) and brings the bar in.
    void showHintBarWithText(const std::vector<std::shared_ptr<VLAttributedElement>>& elements, bool animated);
    /// The same with one text element in the default text colour.
    void showHintBarWithPlainText(const std::string& text, bool animated);
    /// Brings the bar in (when hidden) and restarts the 4-second auto-hide.
    void showHintBarWithAnimation(bool animated);
    /// Takes the bar out; nothing while it is hidden.
    void hideHintBarWithAnimation(bool animated);
    void handleTapFrom(pf::GestureRecognizer& recognizer);

    bool hintBarHidden() const { return hintBarHidden_; }
    const std::shared_ptr<VLAttributedLabel>& hintBarlabel() const { return hintBarlabel_; }
    const std::shared_ptr<pf::TapGestureRecognizer>& hintBarTapRecognizer() const { return hintBarTapRecognizer_; }
    std::shared_ptr<VLVLHintBarViewDelegateProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLVLHintBarViewDelegateProtocol> delegate) { delegate_ = std::move(delegate); }

private:
    void setUp();
    void moveBy(double dy, bool animated);

    std::shared_ptr<VLAttributedLabel> hintBarlabel_;
    std::shared_ptr<pf::TapGestureRecognizer> hintBarTapRecognizer_;
    bool hintBarHidden_ = true;
    std::weak_ptr<VLVLHintBarViewDelegateProtocol> delegate_;
};
