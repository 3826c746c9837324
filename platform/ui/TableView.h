#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/internal/UpdatePlan.h"

namespace pf {

class Nib;
class TableView;

enum class TableViewStyle : long { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition : long { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation : long {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100,
};

/// A row or header height the table works out itself.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfRowsInSection(const std::shared_ptr<TableView>& tableView, long section) = 0;
    /// Must give a cell (usually a dequeued one); a null cell is refused.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                 const IndexPath& indexPath) = 0;
    virtual long numberOfSectionsInTableView(const std::shared_ptr<TableView>& tableView) {
        (void)tableView;
        return 1;
    }
    virtual std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<TableView>& tableView,
                                                               long section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(const std::shared_ptr<TableView>& tableView,
                                                               long section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual bool canEditRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return true;
    }
    /// Empty: not answered (rows move when the data source moves rows).
    virtual std::optional<bool> canMoveRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                      const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
    /// Whether commitEditingStyle is implemented; only then do rows offer swipe to delete.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    /// The user confirmed a deletion (or an insertion): the data source
    /// changes its data and tells the table (deleteRowsAtIndexPaths...).
    virtual void commitEditingStyle(const std::shared_ptr<TableView>& tableView, TableViewCellEditingStyle style,
                                    const IndexPath& indexPath) {
        (void)tableView;
        (void)style;
        (void)indexPath;
    }
    /// Whether moveRowAtIndexPath is implemented; only then can rows be moved.
    virtual bool respondsToMoveRowAtIndexPath() const { return false; }
    /// The user moved a row; the table has moved it already.
    virtual void moveRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& from,
                                    const IndexPath& to) {
        (void)tableView;
        (void)from;
        (void)to;
    }
    /// The titles of the index strip; empty: no strip.
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(
        const std::shared_ptr<TableView>& tableView) {
        (void)tableView;
        return std::nullopt;
    }
    virtual long sectionForSectionIndexTitle(const std::shared_ptr<TableView>& tableView, const std::string& title,
                                             long index) {
        (void)tableView;
        (void)title;
        return index;
    }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    /// Empty: not answered (the table's rowHeight).
    virtual std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                          const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(const std::shared_ptr<TableView>& tableView, long section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(const std::shared_ptr<TableView>& tableView, long section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    /// Asked when the header comes on screen; null: the title's header, if any.
    virtual std::shared_ptr<View> viewForHeaderInSection(const std::shared_ptr<TableView>& tableView, long section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(const std::shared_ptr<TableView>& tableView, long section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(const std::shared_ptr<TableView>& tableView,
                                 const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    virtual void didEndDisplayingCell(const std::shared_ptr<TableView>& tableView,
                                      const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    virtual void willDisplayHeaderView(const std::shared_ptr<TableView>& tableView, const std::shared_ptr<View>& view,
                                       long section) {
        (void)tableView;
        (void)view;
        (void)section;
    }
    virtual void willDisplayFooterView(const std::shared_ptr<TableView>& tableView, const std::shared_ptr<View>& view,
                                       long section) {
        (void)tableView;
        (void)view;
        (void)section;
    }
    virtual bool shouldHighlightRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                               const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return true;
    }
    virtual void didHighlightRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual void didUnhighlightRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    /// The row to select instead (by default the one tapped); empty: select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                              const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual void didDeselectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual void accessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<TableView>& tableView,
                                                          const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    /// Empty: not answered (delete).
    virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
    /// Empty: not answered ("Delete").
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(
        const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                        const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return true;
    }
    /// A swipe showed the delete button of a row (and its end hides it).
    virtual void willBeginEditingRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual void didEndEditingRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                             const std::optional<IndexPath>& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                               const IndexPath& from, const IndexPath& proposed) {
        (void)tableView;
        (void)from;
        return proposed;
    }
    virtual long indentationLevelForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                   const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return 0;
    }
};

/// A vertical list of sections of rows over a scroll view. The geometry
/// (row, header and footer heights, asked of the delegate at each reload or
/// update) gives the content size and, with the content offset and the
/// bounds, exactly which rows are on screen: only those have cells, taken
/// from the data source, which dequeues them from the reuse pools that
/// cells scrolled away return to.
///
/// Updates outside begin/endUpdates apply at once; inside, at endUpdates.
/// Either way the data source's counts must agree with what the update
/// says, or InternalInconsistencyException is raised and nothing changes.
///
/// Headers: a section's header (and footer) height is the delegate's answer,
/// else the sectionHeaderHeight when the data source gives a title (in a
/// plain table) or always (in a grouped one). Headers scroll with their
/// sections (they do not stick to the top).
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kPlainHeaderHeight = 22;
    static constexpr double kGroupedHeaderHeight = 28;
    static constexpr double kRowAnimationDuration = 0.3;

    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory =
        std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& reuseIdentifier)>;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain) {
        return std::make_shared<TableView>(frame, style);
    }

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    /// The scroll view's delegate, when it is a table delegate.
    std::shared_ptr<TableViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // Look.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    const ColorPtr& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(ColorPtr c) { separatorColor_ = std::move(c); }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    /// Above the first section, as tall as its frame when set.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    /// Below the last section.
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    long sectionIndexMinimumDisplayRowCount() const { return indexMinimumRows_; }
    void setSectionIndexMinimumDisplayRowCount(long n) { indexMinimumRows_ = n; }
    const ColorPtr& sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(ColorPtr c) { sectionIndexColor_ = std::move(c); }
    const ColorPtr& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(ColorPtr c) { sectionIndexBackgroundColor_ = std::move(c); }

    // Selection and editing.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool a) { allowsMultipleSelectionDuringEditing_ = a; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    /// The first selected row in table order.
    std::optional<IndexPath> indexPathForSelectedRow();
    /// In table order.
    std::vector<IndexPath> indexPathsForSelectedRows();
    /// From code: tells the delegate nothing. Null deselects every row.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Data.
    /// Asks the data source for everything again and replaces the cells on screen.
    void reloadData();
    void reloadSectionIndexTitles();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    /// The index strip's titles (when the table has more rows than its minimum).
    std::vector<std::string> sectionIndexTitles();

    // Geometry (content coordinates).
    Rect rectForSection(long section);
    Rect rectForHeaderInSection(long section);
    Rect rectForFooterInSection(long section);
    /// Zero for a row that does not exist.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    /// The rows whose rectangles meet the bounds, in order.
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    /// The cell of a row on screen; null off screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell);
    /// The header (footer) view of a section on screen.
    std::shared_ptr<View> headerViewForSection(long section);
    std::shared_ptr<View> footerViewForSection(long section);
    /// Raises for a row that does not exist.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRowAtScrollPosition(TableViewScrollPosition position, bool animated);

    // Updates.
    void beginUpdates();
    void endUpdates();
    /// Applies the updates the block asks as one batch; the completion
    /// follows on the run loop (false when the batch was refused).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);

    // Reuse.
    template <class Cell>
    void registerClassForCellReuseIdentifier(const std::string& identifier) {
        registerCellFactory(
            [](const std::string& id) { return std::make_shared<Cell>(TableViewCellStyle::Default, id); }, identifier);
    }
    /// Dequeuing with an index path makes a cell with the factory when the pool is empty.
    void registerCellFactory(CellFactory factory, const std::string& identifier);
    /// The first top-level object of the layout resource that is a cell.
    void registerNibForCellReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    /// A pooled cell (prepared for reuse), else a new one when a factory is registered, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    /// As above, but raises when nothing is registered for the identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);
    template <class HeaderFooter>
    void registerClassForHeaderFooterViewReuseIdentifier(const std::string& identifier) {
        registerHeaderFooterFactory([](const std::string& id) { return std::make_shared<HeaderFooter>(id); },
                                    identifier);
    }
    void registerHeaderFooterFactory(HeaderFooterFactory factory, const std::string& identifier);
    void registerNibForHeaderFooterViewReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& identifier);
    /// Cells waiting in the pool of an identifier.
    std::size_t reusableCellCount(const std::string& identifier) const;

    // The user's part, for the test driver.
    /// A tap on the row: highlight, will-select (which may redirect or
    /// refuse), deselection of the others (single selection), selection,
    /// did-select. False when nothing was selected or deselected.
    bool userSelectRowAtIndexPath(const IndexPath& indexPath);
    bool userTapAccessoryButtonForRowAtIndexPath(const IndexPath& indexPath);
    /// A swipe across the row (or, while editing, a tap on its delete
    /// control): shows the delete button when the row can be deleted.
    bool userBeginDeletingRowAtIndexPath(const IndexPath& indexPath);
    /// The row whose delete button is out.
    std::optional<IndexPath> rowShowingDeleteConfirmation() const { return confirming_; }
    /// A tap on the delete button: the data source commits the deletion.
    bool userConfirmDeletion();
    /// A tap elsewhere: the delete button goes away.
    bool userCancelDeletion();
    /// While editing, a tap on the insert control of a row that offers one.
    bool userInsertAtRowAtIndexPath(const IndexPath& indexPath);
    /// While editing, a drag of the reorder control (the delegate may change the target).
    bool userMoveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    /// A tap on a title of the index strip: scrolls to its section.
    bool userTapSectionIndexTitleAtIndex(long index);

    void layoutSubviews() override;
    /// With no background colour or view of its own: the platform's white (plain) or grey (grouped).
    void drawRect(const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void visibleBoundsDidChange(const Rect& oldBounds) override;

private:
    struct Section {
        double top = 0;
        double header = 0;
        double footer = 0;
        std::vector<double> rowEnds;  // running sums of the row heights, from the first row's top

        long rows() const { return static_cast<long>(rowEnds.size()); }
        double rowsTop() const { return top + header; }
        double rowTop(long r) const { return rowsTop() + (r > 0 ? rowEnds[static_cast<std::size_t>(r - 1)] : 0); }
        double rowBottom(long r) const { return rowsTop() + rowEnds[static_cast<std::size_t>(r)]; }
        double rowsBottom() const { return rowsTop() + (rowEnds.empty() ? 0 : rowEnds.back()); }
        double bottom() const { return rowsBottom() + footer; }
    };
    // What is on screen, in content order.
    enum class Part { TableHeader = 0, Header = 1, Row = 2, Footer = 3, TableFooter = 4 };
    struct Key {
        long section;
        Part part;
        long row;
        auto operator<=>(const Key&) const = default;
    };
    struct Shown {
        std::shared_ptr<View> view;
        std::shared_ptr<TableViewCell> cell;  // rows only
    };

    std::shared_ptr<TableView> me();
    void ensureLoaded();
    /// Asks the data source for the counts, the delegate for the heights.
    void rebuildGeometry(const std::vector<long>& counts);
    std::vector<long> askCounts();
    std::vector<long> currentCounts() const;
    void placeSections();
    void updateContentSize();
    bool validIndexPath(const IndexPath& p) const;
    double heightForRow(const std::shared_ptr<TableViewDelegate>& d, const std::shared_ptr<TableView>& tv,
                        const IndexPath& p);
    double headerHeight(const std::shared_ptr<TableViewDelegate>& d, const std::shared_ptr<TableViewDataSource>& ds,
                        const std::shared_ptr<TableView>& tv, long section, bool footer);
    /// The first section whose bottom is below y.
    std::size_t firstSectionBelow(double y) const;
    std::vector<Key> wantedKeys(const Rect& area) const;
    Rect rectForKey(const Key& key) const;
    /// Makes the views on screen match the bounds.
    void layoutContent();
    void show(const Key& key);
    void hide(std::map<Key, Shown>::iterator it);
    void placeInOrder(const Key& key, const std::shared_ptr<View>& view);
    void recycleCell(const std::shared_ptr<TableViewCell>& cell);
    void recycleHeaderFooter(const std::shared_ptr<View>& view);
    TableViewCellEditingStyle editingStyleFor(const IndexPath& p);
    void configureEditing(const std::shared_ptr<TableViewCell>& cell, const IndexPath& p, bool animated);
    void addToBatch(const std::function<void(internal::UpdateBatch&)>& add);
    /// Checks and applies the pending batch (raises when it disagrees with the data source).
    void commitBatch();
    void applyPlan(const internal::UpdatePlan& plan, const std::vector<long>& counts);
    void setRowSelected(const IndexPath& p, bool selected, bool animated);
    void hideDeleteConfirmation(bool tellDelegate);
    std::optional<IndexPath> rowAt(const TouchSet& touches);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    double rowHeight_ = kDefaultRowHeight;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    ColorPtr separatorColor_;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    long indexMinimumRows_ = 0;
    ColorPtr sectionIndexColor_;
    ColorPtr sectionIndexBackgroundColor_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool loaded_ = false;
    bool layingOut_ = false;
    bool rebuilding_ = false;
    std::vector<Section> sections_;
    std::vector<Section> spareSections_;  // the geometry before, its storage reused by the next rebuild
    std::vector<std::string> indexTitles_;
    double contentHeight_ = 0;
    std::map<Key, Shown> shown_;
    std::set<IndexPath> selected_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> cellPool_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerPool_;
    std::vector<std::shared_ptr<TableViewHeaderFooterView>> titlePool_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, HeaderFooterFactory> headerFactories_;

    int updateDepth_ = 0;
    internal::UpdateBatch batch_;
    std::vector<long> countsBeforeBatch_;

    std::optional<IndexPath> confirming_;
    bool confirmingBySwipe_ = false;
    std::optional<IndexPath> touchRow_;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace pf
