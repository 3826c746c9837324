#pragma once

// The phone item list as the application delegate sees a content screen:
// the list's own members of those names answer the action bar and the
// display handler, so the delegate's questions come through this object.

#include "app/core/VLAppDelegateNeighbours.h"

class VLItemBaseViewControlleriPhone;

class VLItemListContentScreen final : public VLContentScreen {
public:
    /// Part of `screen`, which outlives it.
    explicit VLItemListContentScreen(VLItemBaseViewControlleriPhone& screen) : screen_(screen) {}

    Kind screenKind() const override { return Kind::phoneItemList; }
    bool isLocalContent() const override;
    long displayContentType() const override;
    bool hasDataSource() const override;
    bool refreshView() override;
    bool reloadData() override;
    bool clearPersistentDataShowingActivity(bool showing) override;
    bool showDocumentViewerWithURL(const std::string& url) override;
    bool showDocumentViewerWithURLforLongPress(const std::string& url) override;
    long listStyle() const override;
    std::shared_ptr<pf::View> tableView() const override;
    long actionBarState() const override;
    bool hasActionBarProxy() const override;

private:
    VLItemBaseViewControlleriPhone& screen_;
};
