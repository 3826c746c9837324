#pragma once

// Menus whose entries are rows of a table: the settings menu (menu type 8)
// split into up to three sections, drill-down into an entry's "items", and
// the cast-aware actions menu whose sections come from its delegate (the
// cast entries first while casting). Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLOverlayHandler.h"
#include "platform/ui/TableView.h"

/// The settings menu's three sections: other types, 20 to 22, 23 and 24.
class VLMenuOverlaySectionHandler {
public:
    /// The entries' types, in order.
    void createTableElementsFromArray(const pf::Array& entries);
    /// Rebuilds the types and the three sections from the entries.
    void createSectionsFromArrayWithElements(const pf::Array& entries);
    /// Yes when any of the three is empty.
    bool areSectionsEmpty() const;
    /// 1 when a section is empty, else 3.
    long sectionNumber() const;
    /// The type at the row of section 0, 1 or 2; none for another section or past the end.
    std::optional<unsigned long> getElementForIndexPath(const pf::IndexPath& indexPath) const;

    std::vector<unsigned long> menuItems, firstSection, secondSection, thirdSection;
};

class VLTableMenuOverlayHandler : public VLOverlayHandler,
                                  public pf::TableViewDataSource,
                                  public pf::TableViewDelegate {
public:
    static std::shared_ptr<VLTableMenuOverlayHandler> tableMenu() { return create<VLTableMenuOverlayHandler>(); }

    const std::shared_ptr<VLMenuOverlaySectionHandler>& sectionHandler() const { return sectionHandler_; }
    std::shared_ptr<pf::TableView> tableView() const;

    void show() override;
    void handleOverlayPopulationWithItems(const pf::Array& items) override;
    void handleOverlayItemsEnabling() override;
    /// Fits the panel's height to the table.
    void handleDisplayResize() override;

    /// The entry behind a row; none past the end.
    std::optional<pf::Value> itemForTableView(const std::shared_ptr<pf::TableView>& tableView,
                                              const pf::IndexPath& indexPath);
    bool shouldShowHeadingsForSection(long section);
    std::optional<std::string> headingTitleForSection(long section);
    long currentMenuOrSubmenuTypeForSection(long section);

    // Table data source and delegate.
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void setupDefaults() override;
    void createObjects() override;

protected:
    /// The row at a position of the displayed entries.
    std::shared_ptr<pf::TableViewCell> cellForEntryAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                               const pf::IndexPath& indexPath);
    /// A chosen entry, by its position among the displayed entries: a
    /// drill-down, or reported to the owner.
    void chooseEntryAtPosition(long position);

private:
    std::shared_ptr<VLMenuOverlaySectionHandler> sectionHandler_ = std::make_shared<VLMenuOverlaySectionHandler>();
};

/// The actions menu: sections and their row counts from the delegate; rows
/// read the displayed entries in order across sections.
class VLChromecastStreamingMenuOverlayHandler : public VLTableMenuOverlayHandler {
public:
    static std::shared_ptr<VLChromecastStreamingMenuOverlayHandler> castMenu() {
        return create<VLChromecastStreamingMenuOverlayHandler>();
    }
    /// The position of a row among the displayed entries.
    long flatIndexForIndexPath(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath);

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    std::shared_ptr<VLChromecastStreamingOverlayHandlerDelegate> castDelegate() const;
};
