#pragma once

// The panels the menus are drawn in: laid over the display window with a
// dimming view behind, either placed by their own frame (display type 0) or
// anchored below (1) or above (2) a point, with a small pointer towards it.
// `VLTableMenuOverlay` holds a table, `VLViewControllerMenuOverlay` a whole
// view controller (a pop-over look-alike). The panel normalises its geometry
// whenever its menu size, display type, layout type or frame changes. Main
// thread only.

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class VLMenuOverlay : public pf::View {
public:
    explicit VLMenuOverlay(const pf::Rect& frame = {});
    ~VLMenuOverlay() override;
    template <class T = VLMenuOverlay>
    static std::shared_ptr<T> initWithFrame(const pf::Rect& frame) {
        auto overlay = std::make_shared<T>(frame);
        overlay->createObjects();
        return overlay;
    }

    /// Shown by its own frame (display type 0, no pointer).
    void show();
    /// Anchored at the point, in window coordinates (below it, or above when it fits there).
    void showFromPoint(pf::Point point);
    /// Fades out and leaves the screen; nothing while it is in no view.
    void hide();
    /// Leaves the screen at once.
    void removeFromScreen();

    long layoutType() const { return layoutType_; }
    void setLayoutType(long type);
    long displayType() const { return displayType_; }
    void setDisplayType(long type);
    pf::Size menuSize() const { return menuSize_; }
    /// Ignored for a width that is not positive or a negative height.
    void setMenuSize(pf::Size size);
    void setFrame(const pf::Rect& frame) override;
    double maximumMenuHeightToFitDisplay() const;

    pf::Point originalOrigin() const { return originalOrigin_; }
    /// The pointer's tip and base corners, in the panel's coordinates.
    pf::Point menuOrigin() const { return menuOrigin_; }
    pf::Point menuOrigin2() const { return menuOrigin2_; }
    pf::Point menuOrigin3() const { return menuOrigin3_; }
    pf::Rect displayRect() const { return displayRect_; }
    pf::Rect contentRect() const { return contentRect_; }
    double cornerRadius() const;
    double margin() const;

    const std::shared_ptr<pf::View>& transparentView() const { return transparentView_; }
    const std::shared_ptr<pf::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<pf::ScrollView>& baseScrollView() const { return baseScrollView_; }
    pf::ColorPtr overlayBackgroundColor, overlayMarginColor;

    /// The view the menu shows in; the key window when none is set.
    std::shared_ptr<pf::View> displayWindow() const;
    void setReferenceWindow(const std::shared_ptr<pf::View>& view) { referenceWindow_ = view; }

    void layoutSubviews() override;
    void drawRect(const pf::Rect& rect) override;

    // Hooks around showing and hiding.
    virtual void menuWillShow() {}
    virtual void menuDidShow();
    virtual void menuWillHide() {}
    virtual void menuDidHide();
    /// Run once by `initWithFrame`.
    virtual void createObjects();

private:
    void displayMenu();
    void normalizeGeometry();
    void normalizeMenuOrigins(double panelX, double panelHeight);

    long layoutType_ = 2;
    long displayType_ = 0;
    pf::Point originalOrigin_;
    pf::Point menuOrigin_, menuOrigin2_, menuOrigin3_;
    pf::Size menuSize_;
    pf::Rect displayRect_, contentRect_;
    std::shared_ptr<pf::View> transparentView_;
    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::ScrollView> baseScrollView_;
    std::weak_ptr<pf::View> referenceWindow_;
    // Counts the shows, so that a fade-out overtaken by a new show leaves the panel up.
    unsigned long showCount_ = 0;
    bool normalizing_ = false;
};

/// A panel whose content is a table filling the base scroll view's frame.
class VLTableMenuOverlay : public VLMenuOverlay {
public:
    using VLMenuOverlay::VLMenuOverlay;
    const std::shared_ptr<pf::TableView>& tableView() const { return tableView_; }
    void layoutSubviews() override;
    void createObjects() override;

private:
    std::shared_ptr<pf::TableView> tableView_;
};

/// A panel hosting a view controller, which hears the appearance calls as
/// the panel shows and hides.
class VLViewControllerMenuOverlay : public VLMenuOverlay {
public:
    using VLMenuOverlay::VLMenuOverlay;
    ~VLViewControllerMenuOverlay() override;
    const std::shared_ptr<pf::ViewController>& displayViewController() const { return displayViewController_; }
    /// Another controller goes through the hide calls, the new one through the show calls.
    void setDisplayViewController(const std::shared_ptr<pf::ViewController>& controller);

    void menuWillShow() override;
    void menuDidShow() override;
    void menuWillHide() override;
    void menuDidHide() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ViewController> displayViewController_;
};
