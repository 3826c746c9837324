#pragma once

// The base of every menu: it owns one panel, asks its delegate for the
// menu's entries (the menu-item lists of the menu catalogue), shows and hides
// the panel and reports the chosen entry. The table and grid menus derive
// from it. Also the grid layout of entry views. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLMenuOverlay.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLBatchOperation;
class VLOverlayHandler;

/// What a menu asks of its owner. The last three are optional: none means
/// the owner does not answer them.
class VLOverlayHandlerDelegate {
public:
    virtual ~VLOverlayHandlerDelegate() = default;
    /// The entries of a menu type; none for none.
    virtual std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) = 0;
    virtual bool enableMenuItemForType(unsigned long itemType, long menuType) = 0;
    virtual bool selectMenuItemForType(unsigned long itemType, long menuType) = 0;
    virtual void didPerformActionForMenuType(unsigned long itemType, long menuType) = 0;
    /// The view to show menus in; none for the key window.
    virtual std::shared_ptr<pf::View> displayWindow() = 0;
    /// Another button type whose image an entry shows (0: none).
    virtual std::optional<unsigned long> updateTypeForActionBarButtonType(unsigned long type) {
        (void)type;
        return std::nullopt;
    }
    virtual std::optional<std::string> menuHeadingForType(long menuType) {
        (void)menuType;
        return std::nullopt;
    }
    virtual std::optional<bool> shouldShowMenuHeadingForType(long menuType) {
        (void)menuType;
        return std::nullopt;
    }
};

/// The owner of the cast-aware actions menu also gives its sections.
class VLChromecastStreamingOverlayHandlerDelegate : public VLOverlayHandlerDelegate {
public:
    virtual long numberOfSectionsInOverlayHandler(VLOverlayHandler& handler) = 0;
    virtual long numberOfItemsInSection(long section, VLOverlayHandler& handler) = 0;
};

/// Entry views in rows of a grid.
class VLOverlayMenuItemsLayoutHandler {
public:
    /// Sets the frames of the views (null entries take no place but count)
    /// and answers the size they need.
    pf::Size layoutOverlayMenuItems(const std::vector<std::shared_ptr<pf::View>>& items, long itemsPerRow,
                                    double layoutWidth) const;
    /// Lays the views out for the scroll view's width, sets its content size and adds them to it.
    void handleLayoutOfItems(const std::vector<std::shared_ptr<pf::View>>& items, long itemsPerRow,
                             const std::shared_ptr<pf::ScrollView>& scrollView) const;
};

class VLOverlayHandler : public pf::Object, public std::enable_shared_from_this<VLOverlayHandler> {
public:
    VLOverlayHandler() = default;
    ~VLOverlayHandler() override;
    template <class T = VLOverlayHandler>
    static std::shared_ptr<T> create() {
        auto handler = std::make_shared<T>();
        handler->setupDefaults();
        handler->createObjects();
        return handler;
    }

    virtual void show();
    /// Centres the frame in the window for its size, then shows.
    void showCentered();
    /// Anchored at the point, in window coordinates.
    void showFromPoint(pf::Point point);
    /// Fades the panel out and forgets the displayed entries.
    void hide();
    void removeFromScreen();
    /// The panel's title, through the language table.
    void setTitle(const std::string& title);
    /// Values below 2 are stored as 1.
    virtual void setItemsPerRow(long itemsPerRow);
    /// Forgets the entries and takes the defaults again, keeping the menu and layout types.
    void returnToDefault();
    /// A grid entry's button: reports its tag (0 to 80) and hides.
    void didPerformAction(const pf::ObjectPtr& sender);
    pf::Rect centeredWindowFrameForSize(pf::Size size) const;
    /// The delegate's display window, else the key window.
    std::shared_ptr<pf::View> window() const;

    const std::shared_ptr<VLMenuOverlay>& overlay() const { return overlay_; }
    const std::optional<pf::Array>& dataSource() const { return dataSource_; }
    const std::optional<pf::Array>& currentlyDisplayedItems() const { return currentlyDisplayedItems_; }
    pf::Rect overlayFrame() const { return overlayFrame_; }
    /// Also the width the settings menu grows from.
    void setOverlayFrame(const pf::Rect& frame);
    long itemsPerRow() const { return itemsPerRow_; }
    long overlayType() const { return overlayType_; }
    virtual void setOverlayType(long type) { overlayType_ = type; }
    long layoutType() const { return layoutType_; }
    void setLayoutType(long type) { layoutType_ = type; }
    const std::shared_ptr<VLBatchOperation>& representedBatchOperation() const { return batch_; }
    void setRepresentedBatchOperation(std::shared_ptr<VLBatchOperation> batch) { batch_ = std::move(batch); }
    std::shared_ptr<VLOverlayHandlerDelegate> overlayDelegate() const { return delegate_.lock(); }
    void setOverlayDelegate(const std::shared_ptr<VLOverlayHandlerDelegate>& delegate) { delegate_ = delegate; }

    // For subclasses; empty or plain in the base.
    virtual void handleDisplayResize() {}
    virtual void handleOverlayItemsEnabling() {}
    virtual void handleOverlayPopulationWithItems(const pf::Array& items) { currentlyDisplayedItems_ = items; }

    /// The button type an entry stands for: a number's value, a dictionary's
    /// "menuItemType" number, 0 for anything else.
    static unsigned long entryType(const pf::Value& entry);

    // Run once by `create`, in this order.
    virtual void setupDefaults();
    virtual void createObjects();

protected:
    void handleOverlayPreDisplayLogic();
    std::shared_ptr<VLOverlayHandler> self() { return shared_from_this(); }

    std::shared_ptr<VLMenuOverlay> overlay_;
    std::optional<pf::Array> dataSource_;
    std::optional<pf::Array> currentlyDisplayedItems_;
    pf::Rect overlayFrame_;
    double defaultOverlayWidth_ = 0;
    long itemsPerRow_ = 3;
    long overlayType_ = 0;
    long layoutType_ = 0;

private:
    std::shared_ptr<VLBatchOperation> batch_;
    std::weak_ptr<VLOverlayHandlerDelegate> delegate_;
};

using VLOverlayHandlerPtr = std::shared_ptr<VLOverlayHandler>;
