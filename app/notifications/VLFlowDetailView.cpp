/*
 * Connects a page's buttons and swipes to its delegate and translates its texts. Taps pass through
 * didPerformAction, which picks the delegate call by tag, and swipes pass on their direction. The
 * delegate is held weakly, so once it is gone, or before one is set, both do nothing.
 */
#include "app/notifications/VLFlowDetailView.h"

#include "app/core/VLLogSink.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLNotificationDetail.h"

namespace {

constexpr int kFlowDetailLogLevel = 1;
constexpr int kFlowDetailLogContext = 1;

}  // namespace

VLFlowDetailView::~VLFlowDetailView() {
    VLLogLine(kFlowDetailLogLevel, kFlowDetailLogContext, "-[VLFlowDetailView dealloc]");
}

void VLFlowDetailView::connectOutlets(Outlets outlets) {
    outlets_ = std::move(outlets);
    // The page must already be owned by a shared_ptr. The page holds the buttons and they hold
    // their actions, so strong captures would form a cycle and keep both alive.
    std::weak_ptr<VLFlowDetailView> weakSelf = std::static_pointer_cast<VLFlowDetailView>(shared_from_this());
    for (const auto& button : outlets_.buttonCollection) {
        std::weak_ptr<pf::Button> weakButton = button;
        button->addTarget(
            [weakSelf, weakButton] {
                auto self = weakSelf.lock();
                auto b = weakButton.lock();
                if (self && b) self->didPerformAction(b);
            },
            pf::kControlEventTouchUpInside);
    }
    // Each direction has its own recognizer, so the direction reported tells which way the swipe
    // went. A second connectOutlets call would add another pair.
    for (unsigned long direction :
         {pf::kSwipeGestureRecognizerDirectionLeft, pf::kSwipeGestureRecognizerDirectionRight}) {
        auto swipe = pf::SwipeGestureRecognizer::create([weakSelf](pf::GestureRecognizer& recognizer) {
            auto self = weakSelf.lock();
            auto* s = dynamic_cast<pf::SwipeGestureRecognizer*>(&recognizer);
            if (self && s) self->handleSwipe(*s);
        });
        swipe->setDirection(direction);
        addGestureRecognizer(swipe);
    }
}

void VLFlowDetailView::didPerformAction(const std::shared_ptr<pf::Button>& sender) {
    VLLogLine(kFlowDetailLogLevel, kFlowDetailLogContext, "-[VLFlowDetailView didPerformAction:]");
    auto d = flowDetailDelegate();
    if (!d || !sender) return;
    if (sender->tag() == 1)
        d->didPerformDismissAction(sender);
    else if (sender->tag() == 0)
        d->didPerformPostponeAction(sender);
}

void VLFlowDetailView::handleSwipe(pf::SwipeGestureRecognizer& recognizer) {
    VLLogLine(kFlowDetailLogLevel, kFlowDetailLogContext, "-[VLFlowDetailView handleSwipe:]");
    if (auto d = flowDetailDelegate()) d->handleSwipe(recognizer.direction());
}

// The text already on each control serves as the lookup key, so this is meant to run once: a
// second run would look up translated text.
void VLFlowDetailView::localizeStrings() {
    for (const auto& label : outlets_.labelCollection) label->setText(VLLocalizedString(label->text()));
    for (const auto& button : outlets_.buttonCollection)
        button->setTitle(VLLocalizedString(button->titleForState(pf::kControlStateNormal)));
}
