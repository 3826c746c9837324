#pragma once

// The tablet category screen as the application delegate's content screen:
// its own members of those names answer other interfaces (the display
// handler's refresh and reload, the table view's type), so this object, part
// of the screen, answers for it.

#include "app/core/VLAppDelegateNeighbours.h"

class VLCategoryViewController;

class VLCategoryContentScreen final : public VLContentScreen {
public:
    /// Part of `screen`, which outlives it.
    explicit VLCategoryContentScreen(VLCategoryViewController& screen) : screen_(screen) {}

    Kind screenKind() const override { return Kind::tabletCategory; }
    bool isLocalContent() const override;
    long displayContentType() const override;
    bool hasDataSource() const override;
    bool refreshView() override;
    bool reloadData() override;
    bool clearPersistentDataShowingActivity(bool showing) override;
    bool showDocumentViewerWithURL(const std::string& url) override;
    long listStyle() const override;
    std::shared_ptr<pf::View> tableView() const override;
    void setLastContentRect(const pf::Rect& rect) override;
    long actionBarState() const override;
    bool hasActionBarProxy() const override;

private:
    VLCategoryViewController& screen_;
};
