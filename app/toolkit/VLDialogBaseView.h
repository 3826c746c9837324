#pragma once

// The frame of the small dark dialogs: a rounded inner view centred in the
// view, topped by a black translucent toolbar.

#include <memory>

#include "platform/ui/View.h"

namespace pf {
class Toolbar;
}

class VLDialogBaseView : public pf::View {
public:
    using pf::View::View;
    static std::shared_ptr<VLDialogBaseView> initWithFrame(const pf::Rect& frame);
    const std::shared_ptr<pf::View>& innerView() const { return innerView_; }
    const std::shared_ptr<pf::Toolbar>& toolBar() const { return toolBar_; }

private:
    void build();
    std::shared_ptr<pf::View> innerView_;
    std::shared_ptr<pf::Toolbar> toolBar_;
};
