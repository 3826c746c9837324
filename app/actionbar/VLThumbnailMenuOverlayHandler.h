#pragma once

// Menus whose entries are a grid of icon-and-title tiles (sort, filter,
// layout, show, order, the more menu, and the file-operation cancel menu).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLOverlayHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

/// One tile: an icon button (tagged with the type) over its title.
class VLMenuOverlayThumbnailItem : public pf::View {
public:
    explicit VLMenuOverlayThumbnailItem(const pf::Rect& frame = {});
    /// With its button and title (enabled, no title, not selected).
    static std::shared_ptr<VLMenuOverlayThumbnailItem> initWithFrame(const pf::Rect& frame);
    static std::shared_ptr<VLMenuOverlayThumbnailItem> menuItemForType(long type);
    /// A tile for every entry whose type is 0 to 80, in order; none for none.
    static std::optional<std::vector<std::shared_ptr<VLMenuOverlayThumbnailItem>>> menuItemsForTypes(
        const std::optional<pf::Array>& entries);
    void initWithType(long type);

    const std::shared_ptr<pf::Button>& itemButton() const { return itemButton_; }
    const std::shared_ptr<pf::Label>& itemTitleLabel() const { return itemTitleLabel_; }
    long type() const { return type_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    /// Through the language table.
    void setTitle(const std::string& title);
    /// The button takes the tag too.
    void setTag(long tag);
    static pf::ImagePtr imageForType(long type, unsigned long state);

    void layoutSubviews() override;

private:
    void createObjects();
    void updateBackground();

    std::shared_ptr<pf::Button> itemButton_;
    std::shared_ptr<pf::Label> itemTitleLabel_;
    long type_ = 0;
    bool enabled_ = true;
    bool selected_ = false;
};

using VLMenuOverlayThumbnailItemPtr = std::shared_ptr<VLMenuOverlayThumbnailItem>;

class VLThumbnailMenuOverlayHandler : public VLOverlayHandler {
public:
    ~VLThumbnailMenuOverlayHandler() override;
    static std::shared_ptr<VLThumbnailMenuOverlayHandler> gridMenu() { return create<VLThumbnailMenuOverlayHandler>(); }

    const VLOverlayMenuItemsLayoutHandler& layoutHandler() const { return layoutHandler_; }
    const std::vector<VLMenuOverlayThumbnailItemPtr>& menuItemViews() const { return menuItemViews_; }

    /// Also titles the panel with the menu's title.
    void setOverlayType(long type) override;
    /// Lays the tiles out again.
    void setItemsPerRow(long itemsPerRow) override;
    void handleOverlayPopulationWithItems(const pf::Array& items) override;
    void handleOverlayItemsEnabling() override;
    void handleDisplayResize() override;
    void removeItemViews();

private:
    void layoutTiles();

    VLOverlayMenuItemsLayoutHandler layoutHandler_;
    std::vector<VLMenuOverlayThumbnailItemPtr> menuItemViews_;
};
