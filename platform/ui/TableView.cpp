/*
 * Keeps a scrolling table's geometry and the views for the part of it in sight. reloadData asks
 * the data source for counts and the delegate for heights, rebuildGeometry stores them in
 * sections_, and placeSections stacks them into content positions. On each layout, layoutContent
 * compares the keys that meet the bounds with shown_, sends what left to the reuse pools through
 * hide, and fetches what came in through show. Loading is lazy: public queries go through
 * ensureLoaded, and the setters before the first load only store their values. Data source and
 * delegate calls may come back into the table, so layout and geometry building guard against
 * nesting.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Format.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

// The header the table makes for a section title.
class TitleHeaderView final : public TableViewHeaderFooterView {
public:
    // The type itself matters: recycleHeaderFooter recognises it and returns these views to
    // titlePool_, apart from the views pooled by identifier.
    TitleHeaderView() : TableViewHeaderFooterView("") {}
};

}  // namespace

// The header and footer heights set here are what headerHeight falls back on when the delegate
// names none or answers with the automatic constant.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedHeaderHeight),
      sectionFooterHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedHeaderHeight) {
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

std::shared_ptr<TableView> TableView::me() {
    return self<TableView>();
}

// The base class holds the delegate. One that isn't a TableViewDelegate comes out null here, and
// the table then works as if it had none.
std::shared_ptr<TableViewDelegate> TableView::delegate() const {
    return std::dynamic_pointer_cast<TableViewDelegate>(ScrollView::delegate());
}

// Heights, header views and indentation come from the delegate, so a loaded table asks for
// everything again. Before the first load nothing has been asked yet and there is nothing to redo.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    ScrollView::setDelegate(delegate);
    if (loaded_) reloadData();
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    if (loaded_) reloadData();
}

// On a loaded table this is a full reload, which also clears the selection.
void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    if (loaded_) reloadData();
}

void TableView::setSectionHeaderHeight(double h) {
    sectionHeaderHeight_ = h;
    if (loaded_) reloadData();
}

void TableView::setSectionFooterHeight(double h) {
    sectionFooterHeight_ = h;
    if (loaded_) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is taken out only if it is still a child of this table; it may have been given
    // another parent since.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 keeps it behind all the content. placeInOrder relies on this when it starts the
        // content at index 1.
        insertSubviewAtIndex(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_ && tableHeaderView_->superview().get() == this) tableHeaderView_->removeFromSuperview();
    // Real sections start at 0, so the section -1 can't clash with one. The old entry goes before
    // placeInOrder looks for neighbours in shown_.
    shown_.erase(Key{-1, Part::TableHeader, 0});
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        // The view keeps its own height but is stretched to the table's width.
        tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), f.height()));
        placeInOrder(Key{-1, Part::TableHeader, 0}, tableHeaderView_);
        shown_[Key{-1, Part::TableHeader, 0}] = Shown{tableHeaderView_, nullptr};
    }
    if (loaded_) {
        // A new header height shifts every section, but the stored row heights still hold, so the
        // sections are only stacked again and the delegate isn't asked.
        placeSections();
        updateContentSize();
        layoutContent();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    constexpr Key key{std::numeric_limits<long>::max(), Part::TableFooter, 0};
    if (tableFooterView_ && tableFooterView_->superview().get() == this) tableFooterView_->removeFromSuperview();
    shown_.erase(key);
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        placeInOrder(key, tableFooterView_);
        shown_[key] = Shown{tableFooterView_, nullptr};
    }
    if (loaded_) {
        placeSections();
        updateContentSize();
        layoutContent();
    } else if (tableFooterView_) {
        // Before the first load the place below the sections isn't known, so only the width is
        // settled; placeSections sets the real position later.
        tableFooterView_->setFrame(Rect(0, 0, bounds().width(), tableFooterView_->frame().height()));
    }
}

// Data and geometry.

void TableView::ensureLoaded() {
    if (!loaded_) reloadData();
}

// Asks the data source for the section count and then for the rows of each section in ascending
// order. Negative answers count as 0, and without a data source the result is empty, which means a
// table of no sections.
std::vector<long> TableView::askCounts() {
    std::vector<long> counts;
    auto ds = dataSource();
    auto tv = me();
    if (!ds || !tv) return counts;
    long sections = std::max(0L, ds->numberOfSectionsInTableView(tv));
    counts.reserve(static_cast<std::size_t>(sections));
    for (long s = 0; s < sections; ++s) counts.push_back(std::max(0L, ds->numberOfRowsInSection(tv, s)));
    return counts;
}

// Reads the counts from the stored geometry and not from the data source, which may already hold
// changed data. Batches need these old counts to compare against.
std::vector<long> TableView::currentCounts() const {
    std::vector<long> counts;
    counts.reserve(sections_.size());
    for (auto& s : sections_) counts.push_back(s.rows());
    return counts;
}

// The delegate's answer wins, then rowHeight_. If the winner is the automatic constant, a positive
// estimate is used, else the default. Any other negative height becomes 0, which keeps the row
// ends in ascending order for the binary searches.
double TableView::heightForRow(const std::shared_ptr<TableViewDelegate>& d, const std::shared_ptr<TableView>& tv,
                               const IndexPath& p) {
    std::optional<double> h;
    if (d) h = d->heightForRowAtIndexPath(tv, p);
    double v = h ? *h : rowHeight_;
    if (v == kTableViewAutomaticDimension) v = estimatedRowHeight_ > 0 ? estimatedRowHeight_ : kDefaultRowHeight;
    return std::max(0.0, v);
}

// A delegate height is final, with the automatic constant meaning the standard height. Without
// one, the grouped style reserves the standard height for every section, while the plain style
// does so only where the data source has a title. A height of 0 also means show is never called
// for that header or footer, since wantedKeys leaves it out.
double TableView::headerHeight(const std::shared_ptr<TableViewDelegate>& d,
                               const std::shared_ptr<TableViewDataSource>& ds, const std::shared_ptr<TableView>& tv,
                               long section, bool footer) {
    std::optional<double> h;
    if (d) h = footer ? d->heightForFooterInSection(tv, section) : d->heightForHeaderInSection(tv, section);
    double standard = footer ? sectionFooterHeight_ : sectionHeaderHeight_;
    if (h) return std::max(0.0, *h == kTableViewAutomaticDimension ? standard : *h);
    if (style_ == TableViewStyle::Grouped) return standard;
    std::optional<std::string> title;
    if (ds) title = footer ? ds->titleForFooterInSection(tv, section) : ds->titleForHeaderInSection(tv, section);
    return title ? standard : 0;
}

// Expects counts without negatives, as askCounts gives them, because each one is cast to a size.
// It replaces heights and index titles but leaves the shown views alone, so callers follow it with
// layoutContent.
void TableView::rebuildGeometry(const std::vector<long>& counts) {
    // Asked on every reload and batch, for every row: the table and its
    // delegate are looked up once, and the new geometry is built in the
    // storage of the one before last, the current one whole meanwhile (a
    // delegate may ask the table as it answers; a reload from inside an
    // answer builds apart).
    auto d = delegate();
    auto ds = dataSource();
    auto tv = me();
    const bool nested = rebuilding_;
    std::vector<Section> apart;
    std::vector<Section>& sections = nested ? apart : spareSections_;
    rebuilding_ = true;
    sections.resize(counts.size());
    for (std::size_t s = 0; s < counts.size(); ++s) {
        auto& sec = sections[s];
        long section = static_cast<long>(s);
        sec.header = headerHeight(d, ds, tv, section, false);
        sec.rowEnds.resize(static_cast<std::size_t>(counts[s]));
        double sum = 0;
        for (long r = 0; r < counts[s]; ++r) {
            // rowEnds holds running sums measured from the top of the rows: heights of 44, 60 and
            // 0 are stored as 44, 104 and 104. Any row's place can then be read or searched
            // without adding up again.
            sum += heightForRow(d, tv, IndexPath{section, r});
            sec.rowEnds[static_cast<std::size_t>(r)] = sum;
        }
        sec.footer = headerHeight(d, ds, tv, section, true);
    }
    // The finished geometry goes live in one step and the old one becomes the spare. If a nested
    // rebuild ran meanwhile, its result is replaced by this outer one.
    sections_.swap(sections);
    // Puts back the value found on entry, so a nested rebuild doesn't clear the flag while the
    // outer one is still filling spareSections_.
    rebuilding_ = nested;
    indexTitles_.clear();
    if (ds && tv)
        if (auto titles = ds->sectionIndexTitlesForTableView(tv)) indexTitles_ = std::move(*titles);
    placeSections();
    updateContentSize();
}

// Stacks header, sections and footer from stored heights. With a header of 50 and sections of 100
// and 80, the tops are 50 and 150 and the footer starts at 230; a footer of 20 makes the content
// 250 high. Each top must be set before bottom() is read.
void TableView::placeSections() {
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (auto& s : sections_) {
        s.top = y;
        y = s.bottom();
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame(Rect(0, y, bounds().width(), tableFooterView_->frame().height()));
        y += tableFooterView_->frame().height();
    }
    contentHeight_ = y;
}

void TableView::updateContentSize() {
    setContentSize({bounds().width(), contentHeight_});
}

void TableView::reloadData() {
    // The shared pointer keeps the table alive while the delegate and data source are called
    // below.
    auto tv = me();
    // Set before anything is asked, so that a data source calling back into the table doesn't
    // start a second load through ensureLoaded.
    loaded_ = true;
    // Whatever a batch in progress said is moot now.
    batch_.clear();
    hideDeleteConfirmation(false);
    for (auto it = shown_.begin(); it != shown_.end();) {
        // The table's own header and footer don't come from the data source, so they stay in place
        // over a reload.
        if (it->first.part == Part::TableHeader || it->first.part == Part::TableFooter) {
            ++it;
            continue;
        }
        // hide erases the entry, so the next position is taken first.
        auto next = std::next(it);
        hide(it);
        it = next;
    }
    // The old paths may name other rows in the new data, so the selection isn't carried over.
    selected_.clear();
    rebuildGeometry(askCounts());
    // Inside an open batch, the changes that follow are counted against the reloaded state, not
    // against the counts from when the batch began.
    if (updateDepth_ > 0) countsBeforeBatch_ = currentCounts();
    layoutContent();
}

// Refreshes the index titles alone; geometry, cells and selection are untouched.
void TableView::reloadSectionIndexTitles() {
    indexTitles_.clear();
    auto ds = dataSource();
    auto tv = me();
    if (ds && tv)
        if (auto titles = ds->sectionIndexTitlesForTableView(tv)) indexTitles_ = std::move(*titles);
}

std::vector<std::string> TableView::sectionIndexTitles() {
    ensureLoaded();
    long rows = 0;
    for (auto& s : sections_) rows += s.rows();
    // The titles are held back until the table has enough rows: with a minimum of 20, 19 rows give
    // an empty list and 20 give the titles.
    if (rows < indexMinimumRows_) return {};
    return indexTitles_;
}

long TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

// A section out of range has 0 rows here, whereas scrollToRowAtIndexPath raises for one.
long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    return sections_[static_cast<std::size_t>(section)].rows();
}

// The section is tested before the row because the row test indexes sections_. It looks only at
// stored geometry and doesn't load the table.
bool TableView::validIndexPath(const IndexPath& p) const {
    return p.section >= 0 && static_cast<std::size_t>(p.section) < sections_.size() && p.row >= 0 &&
           p.row < sections_[static_cast<std::size_t>(p.section)].rows();
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return Rect();
    auto& s = sections_[static_cast<std::size_t>(section)];
    // Spans the section's header, rows and footer together.
    return Rect(0, s.top, bounds().width(), s.bottom() - s.top);
}

Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    return rectForKey(Key{section, Part::Header, 0});
}

Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    return rectForKey(Key{section, Part::Footer, 0});
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    return rectForKey(Key{p.section, Part::Row, p.row});
}

// Answers from stored geometry in content coordinates and doesn't load, so the public callers run
// ensureLoaded first. A place that doesn't exist gives an empty Rect.
Rect TableView::rectForKey(const Key& key) const {
    double w = bounds().width();
    switch (key.part) {
        case Part::TableHeader:
            return tableHeaderView_ ? Rect(0, 0, w, tableHeaderView_->frame().height()) : Rect();
        case Part::TableFooter:
            return tableFooterView_ ? tableFooterView_->frame() : Rect();
        default:
            break;
    }
    // The table's header and footer are dealt with above this check because the sections in their
    // keys, -1 and the largest long, would fail it.
    if (key.section < 0 || static_cast<std::size_t>(key.section) >= sections_.size()) return Rect();
    auto& s = sections_[static_cast<std::size_t>(key.section)];
    switch (key.part) {
        case Part::Header:
            return Rect(0, s.top, w, s.header);
        case Part::Footer:
            return Rect(0, s.rowsBottom(), w, s.footer);
        case Part::Row:
            if (key.row < 0 || key.row >= s.rows()) return Rect();
            return Rect(0, s.rowTop(key.row), w, s.rowBottom(key.row) - s.rowTop(key.row));
        default:
            return Rect();
    }
}

// Gives the first section whose bottom lies strictly below y, or the section count if there is
// none. With bottoms at 100 and 180, y = 100 gives 1 and y = 180 gives 2. The search needs bottoms
// that never decrease, which heights of 0 or more ensure.
std::size_t TableView::firstSectionBelow(double y) const {
    auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                               [](double v, const Section& s) { return v < s.bottom(); });
    return static_cast<std::size_t>(it - sections_.begin());
}

// The parts meeting [top, bottom) of the area, in content order. A part of
// no height counts when its top lies in the area.
std::vector<TableView::Key> TableView::wantedKeys(const Rect& area) const {
    std::vector<Key> keys;
    double y0 = area.minY();
    double y1 = area.maxY();
    if (area.width() <= 0 || area.height() <= 0) return keys;
    // For an area from 100 to 200, a part from 50 to 100 is out and one starting at 200 is out. A
    // part of no height is in at 100 but not at 200.
    auto meets = [&](double top, double bottom) { return top < y1 && (bottom > y0 || (bottom == top && top >= y0)); };
    // A section of no height at y0 starts the walk too.
    std::size_t first = firstSectionBelow(y0);
    while (first > 0 && sections_[first - 1].bottom() >= y0) --first;
    for (std::size_t i = first; i < sections_.size(); ++i) {
        auto& s = sections_[i];
        // Tops never decrease, so no later section can meet the area either.
        if (s.top >= y1) break;
        long section = static_cast<long>(i);
        // Headers and footers of no height are left out altogether, unlike rows of no height,
        // which still get a cell.
        if (s.header > 0 && meets(s.top, s.rowsTop())) keys.push_back(Key{section, Part::Header, 0});
        if (s.rows() > 0) {
            // The first row whose bottom is below y0 (or at it, for rows of no height).
            double rel = y0 - s.rowsTop();
            auto it = std::lower_bound(s.rowEnds.begin(), s.rowEnds.end(), rel);
            long r = static_cast<long>(it - s.rowEnds.begin());
            for (; r < s.rows(); ++r) {
                double top = s.rowTop(r);
                if (top >= y1) break;
                // The search may start one row early: with ends at 44 and 88 and rel 44 it finds
                // row 0, which ends exactly at the edge. This test drops it and row 1 comes first.
                if (meets(top, s.rowBottom(r))) keys.push_back(Key{section, Part::Row, r});
            }
        }
        if (s.footer > 0 && meets(s.rowsBottom(), s.bottom())) keys.push_back(Key{section, Part::Footer, 0});
    }
    return keys;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& k : wantedKeys(rect))
        if (k.part == Part::Row) out.push_back(IndexPath{k.section, k.row});
    return out;
}

// Worked out from the geometry, so no cells are made and the answer doesn't depend on what shown_
// holds.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    return indexPathsForRowsInRect(bounds());
}

// Points on a header, a footer or outside the width give no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    std::size_t i = firstSectionBelow(p.y);
    if (i >= sections_.size()) return std::nullopt;
    auto& s = sections_[i];
    if (p.y < s.rowsTop() || p.y >= s.rowsBottom()) return std::nullopt;
    // A point on a border belongs to the lower row: with ends at 44 and 88, an offset of 44 gives
    // row 1. Rows of no height are never hit.
    auto it = std::upper_bound(s.rowEnds.begin(), s.rowEnds.end(), p.y - s.rowsTop());
    if (it == s.rowEnds.end()) return std::nullopt;
    return IndexPath{static_cast<long>(i), static_cast<long>(it - s.rowEnds.begin())};
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    // Brings shown_ up to date with the bounds first. During a layout pass this call returns at
    // once, and the caller gets the cells shown so far, in content order.
    layoutContent();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [key, shown] : shown_)
        if (shown.cell) out.push_back(shown.cell);
    return out;
}

// Gives null for a row that is off screen; no cell is made just to answer.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    layoutContent();
    auto it = shown_.find(Key{p.section, Part::Row, p.row});
    return it == shown_.end() ? nullptr : it->second.cell;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) {
    // Headers and footers are stored with a null cell, so searching for null would match one of
    // them.
    if (!cell) return std::nullopt;
    for (auto& [key, shown] : shown_)
        if (shown.cell == cell) return IndexPath{key.section, key.row};
    return std::nullopt;
}

// Null when the header is off screen, has no height, or has neither a view nor a title.
std::shared_ptr<View> TableView::headerViewForSection(long section) {
    ensureLoaded();
    layoutContent();
    auto it = shown_.find(Key{section, Part::Header, 0});
    return it == shown_.end() ? nullptr : it->second.view;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
    ensureLoaded();
    layoutContent();
    auto it = shown_.find(Key{section, Part::Footer, 0});
    return it == shown_.end() ? nullptr : it->second.view;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    // The section must be checked before its row count is read from sections_. Both checks raise
    // instead of scrolling to the nearest row.
    if (p.section < 0 || static_cast<std::size_t>(p.section) >= sections_.size())
        throw InternalInconsistencyException(
            format("Invalid index path for use with a table view: section (%ld) beyond bounds (%ld).", p.section,
                   static_cast<long>(sections_.size())));
    long rows = sections_[static_cast<std::size_t>(p.section)].rows();
    if (p.row < 0 || p.row >= rows)
        throw InternalInconsistencyException(
            format("Invalid index path for use with a table view: row (%ld) beyond bounds (%ld) for section (%ld).",
                   p.row, rows, p.section));
    Rect r = rectForKey(Key{p.section, Part::Row, p.row});
    Rect b = bounds();
    EdgeInsets in = contentInset();
    // The insets narrow the bounds to the window in which a row counts as visible.
    double visibleTop = b.minY() + in.top;
    double visibleHeight = b.height() - in.top - in.bottom;
    double y = b.minY();
    switch (position) {
        // Moves no further than needed, and not at all for a row already in the window. With
        // bounds from 0 to 400 and no insets, a row from 420 to 464 gives y = 64, which puts its
        // bottom on the lower edge.
        case TableViewScrollPosition::None:
            if (r.minY() < visibleTop)
                y = r.minY() - in.top;
            else if (r.maxY() > visibleTop + visibleHeight)
                y = r.maxY() - b.height() + in.bottom;
            break;
        case TableViewScrollPosition::Top:
            y = r.minY() - in.top;
            break;
        case TableViewScrollPosition::Middle:
            // Puts the row's middle at the window's middle. For a middle of 500, a top inset of 20
            // and a window of 380, y is 290; the window then runs from 310 to 690.
            y = r.midY() - in.top - visibleHeight / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = r.maxY() - b.height() + in.bottom;
            break;
    }
    // The minimum is applied last, so it wins if the content is too short and the maximum falls
    // below it.
    y = std::max(minimumContentOffset().y, std::min(y, maximumContentOffset().y));
    setContentOffset({contentOffset().x, y}, animated);
}

void TableView::scrollToNearestSelectedRowAtScrollPosition(TableViewScrollPosition position, bool animated) {
    auto selected = indexPathForSelectedRow();
    if (selected) scrollToRowAtIndexPath(*selected, position, animated);
}

// What is on screen.

void TableView::visibleBoundsDidChange(const Rect& oldBounds) {
    // The bounds move with the scroll position, so the background is set to them again on each
    // change to stay behind the visible part.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    // A new width affects frames and content size but not the stored heights, so the sections are
    // stacked again without asking the delegate.
    if (bounds().width() != oldBounds.width()) {
        if (tableHeaderView_)
            tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), tableHeaderView_->frame().height()));
        if (loaded_) {
            placeSections();
            updateContentSize();
        }
    }
    // Plain scrolling ends up here too, and this is where rows are exchanged as they leave and
    // enter.
    if (loaded_) layoutContent();
}

void TableView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    // The style's own colour is painted only when neither a background colour nor a background
    // view has been set.
    if (!context || backgroundColor() || backgroundView_) return;
    context->saveGState();
    if (style_ == TableViewStyle::Grouped) {
        context->setFillColor(0.937, 0.937, 0.957, 1);
    } else {
        context->setFillColor(1, 1, 1, 1);
    }
    context->fillRect(bounds());
    context->restoreGState();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // If nothing has queried the table yet, its first layout is what loads it.
    ensureLoaded();
    layoutContent();
}

void TableView::layoutContent() {
    // show and hide call the delegate and data source, which may ask for visible cells and so come
    // back here. The nested call does nothing and the outer pass finishes the work.
    if (layingOut_ || !loaded_) return;
    layingOut_ = true;
    // show raises when the data source returns no cell. Without this guard the flag would stay set
    // and the table would never lay out again.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{layingOut_};
    auto wanted = wantedKeys(bounds());
    // Off screen now: back to the pools.
    std::size_t w = 0;
    // shown_ and wanted are both in key order, so w only moves forward and one pass over the two
    // finds what left. Hiding comes before showing, so cells that just left can be reused for the
    // rows coming in.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const Key& key = it->first;
        if (key.part == Part::TableHeader || key.part == Part::TableFooter) {
            ++it;
            continue;
        }
        while (w < wanted.size() && wanted[w] < key) ++w;
        auto next = std::next(it);
        if (w >= wanted.size() || wanted[w] != key) hide(it);
        it = next;
    }
    // Newly on screen.
    for (auto& key : wanted)
        if (!shown_.count(key)) show(key);
    // Where everything is now.
    for (auto& [key, shown] : shown_) {
        if (key.part == Part::TableHeader || key.part == Part::TableFooter) continue;
        // Views that stayed are placed again as well, since a reload, a batch or a new width may
        // have moved them. Unchanged frames aren't set.
        Rect r = rectForKey(key);
        if (shown.view->frame() != r) shown.view->setFrame(r);
    }
}

// Keeps the subviews stacked in content order. The new view goes just above the shown one before
// it, else just below the one after it, else to the bottom but over the background view. Call it
// before the key is entered in shown_, so that lower_bound finds the neighbour after it and not
// the entry itself.
void TableView::placeInOrder(const Key& key, const std::shared_ptr<View>& view) {
    auto it = shown_.lower_bound(key);
    if (it != shown_.begin()) {
        auto prev = std::prev(it);
        if (prev->second.view->superview().get() == this) return insertSubviewAboveSubview(view, prev->second.view);
    }
    if (it != shown_.end() && it->second.view->superview().get() == this)
        return insertSubviewBelowSubview(view, it->second.view);
    std::size_t index = 0;
    if (backgroundView_ && backgroundView_->superview().get() == this) index = 1;
    insertSubviewAtIndex(view, index);
}

// Fetches, prepares and inserts the view for one key that isn't in shown_ yet. Called from
// layoutContent, which has already chosen the key from the current geometry.
void TableView::show(const Key& key) {
    auto tv = me();
    auto d = delegate();
    Rect r = rectForKey(key);
    if (key.part == Part::Row) {
        IndexPath p{key.section, key.row};
        auto ds = dataSource();
        std::shared_ptr<TableViewCell> cell = ds && tv ? ds->cellForRowAtIndexPath(tv, p) : nullptr;
        if (!cell)
            throw InternalInconsistencyException(
                format("The table view's data source returned no cell for the row at index path %@", p.toString()));
        // A cell handed out twice leaves its old row.
        if (auto old = cell->tableIndexPath(); old && *old != p) {
            auto it = shown_.find(Key{old->section, Part::Row, old->row});
            // The entry is erased only if it still holds this very cell; another cell may have
            // taken that row since. The cell itself stays a subview and just gets a new frame.
            if (it != shown_.end() && it->second.cell == cell) shown_.erase(it);
        }
        cell->setTableIndexPath(p);
        cell->setFrame(r);
        // State left from an earlier row is overwritten from selected_. This comes before
        // willDisplayCell, so the delegate has the last word on selection and highlight.
        cell->setSelected(selected_.count(p) > 0, false);
        cell->setHighlighted(false, false);
        configureEditing(cell, p, false);
        if (d) cell->setIndentationLevel(d->indentationLevelForRowAtIndexPath(tv, p));
        if (d) d->willDisplayCell(tv, cell, p);
        if (cell->superview().get() != this) placeInOrder(key, cell);
        shown_[key] = Shown{cell, cell};
        cell->layoutIfNeeded();
        return;
    }
    bool footer = key.part == Part::Footer;
    std::shared_ptr<View> view;
    // A view from the delegate goes before a title from the data source.
    if (d) view = footer ? d->viewForFooterInSection(tv, key.section) : d->viewForHeaderInSection(tv, key.section);
    if (!view) {
        auto ds = dataSource();
        std::optional<std::string> title;
        if (ds)
            title =
                footer ? ds->titleForFooterInSection(tv, key.section) : ds->titleForHeaderInSection(tv, key.section);
        // With neither a view nor a title the space stays blank. No entry is made, so the question
        // is asked again on each layout while the section part is in sight.
        if (!title) return;
        std::shared_ptr<TableViewHeaderFooterView> h;
        if (!titlePool_.empty()) {
            h = titlePool_.back();
            titlePool_.pop_back();
        } else {
            h = std::make_shared<TitleHeaderView>();
        }
        h->textLabel()->setText(*title);
        view = h;
    }
    // Other kinds of view are allowed from the delegate; they are shown without being told their
    // place.
    if (auto h = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view))
        h->setTablePlace(footer ? TableViewHeaderFooterView::Role::Footer : TableViewHeaderFooterView::Role::Header,
                         key.section);
    view->setFrame(r);
    if (d) {
        if (footer)
            d->willDisplayFooterView(tv, view, key.section);
        else
            d->willDisplayHeaderView(tv, view, key.section);
    }
    if (view->superview().get() != this) placeInOrder(key, view);
    shown_[key] = Shown{view, nullptr};
    view->layoutIfNeeded();
}

// Takes an entry off screen. The key and views are copied first because erasing destroys the
// entry, and it is erased before the delegate is told, so a delegate that looks the row up no
// longer finds it.
void TableView::hide(std::map<Key, Shown>::iterator it) {
    Key key = it->first;
    Shown shown = it->second;
    shown_.erase(it);
    if (shown.cell) {
        if (auto d = delegate())
            if (auto tv = me()) d->didEndDisplayingCell(tv, shown.cell, IndexPath{key.section, key.row});
        // A cell that has since been given another row's path is in use there and mustn't go into
        // the pool.
        if (shown.cell->tableIndexPath() == IndexPath{key.section, key.row}) recycleCell(shown.cell);
        return;
    }
    recycleHeaderFooter(shown.view);
}

// Cells without a reuse identifier are removed but not pooled, since no dequeue could name them;
// they go away with their last owner.
void TableView::recycleCell(const std::shared_ptr<TableViewCell>& cell) {
    if (cell->superview().get() == this) cell->removeFromSuperview();
    cell->resetForReuse();
    if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleHeaderFooter(const std::shared_ptr<View>& view) {
    if (view->superview().get() == this) view->removeFromSuperview();
    auto h = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    // Plain views from the delegate are only removed from the table, never kept for reuse.
    if (!h) return;
    h->setTablePlace(TableViewHeaderFooterView::Role::None, 0);
    // Tested before the identifier so that the table's own title views go back to the pool show
    // takes them from.
    if (std::dynamic_pointer_cast<TitleHeaderView>(h))
        titlePool_.push_back(h);
    else if (!h->reuseIdentifier().empty())
        headerPool_[h->reuseIdentifier()].push_back(h);
}

// Reuse.

void TableView::registerCellFactory(CellFactory factory, const std::string& identifier) {
    // A null factory cancels the registration. Cells already in the pool under that identifier
    // stay and can still be dequeued.
    if (factory)
        cellFactories_[identifier] = std::move(factory);
    else
        cellFactories_.erase(identifier);
}

void TableView::registerNibForCellReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier) {
    if (!nib) return registerCellFactory(nullptr, identifier);
    // The function holds its own reference to the nib, so the nib lives as long as the
    // registration. Each call unpacks it anew and takes the first cell found, or gives null if
    // there is none.
    registerCellFactory(
        [nib](const std::string&) -> std::shared_ptr<TableViewCell> {
            for (auto& o : nib->instantiateWithOwner(nullptr))
                if (auto cell = std::dynamic_pointer_cast<TableViewCell>(o)) return cell;
            return nullptr;
        },
        identifier);
}

// Takes the cell pooled last, or else asks the factory. prepareForReuse is called only on pooled
// cells, not on fresh ones. The result is null when the pool is empty and nothing is registered.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto pool = cellPool_.find(identifier);
    if (pool != cellPool_.end() && !pool->second.empty()) {
        auto cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end()) return nullptr;
    return factory->second(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath&) {
    // This form raises instead of returning null. An identifier passes here if it has a factory or
    // has ever had a pooled cell.
    if (!cellPool_.count(identifier) && !cellFactories_.count(identifier))
        throw InternalInconsistencyException(
            format("unable to dequeue a cell with identifier %@ - must register a nib or a class for the identifier",
                   identifier));
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    // Still needed after the first check: a pool that was emptied stays in cellPool_, and a
    // factory may return null.
    if (!cell)
        throw InternalInconsistencyException(
            format("unable to dequeue a cell with identifier %@ - must register a nib or a class for the identifier",
                   identifier));
    return cell;
}

// Works as for cells: null cancels the registration and leaves pooled views alone.
void TableView::registerHeaderFooterFactory(HeaderFooterFactory factory, const std::string& identifier) {
    if (factory)
        headerFactories_[identifier] = std::move(factory);
    else
        headerFactories_.erase(identifier);
}

void TableView::registerNibForHeaderFooterViewReuseIdentifier(const std::shared_ptr<Nib>& nib,
                                                              const std::string& identifier) {
    if (!nib) return registerHeaderFooterFactory(nullptr, identifier);
    registerHeaderFooterFactory(
        [nib](const std::string&) -> std::shared_ptr<TableViewHeaderFooterView> {
            // The first header or footer view in the nib is used; other objects in it are ignored.
            for (auto& o : nib->instantiateWithOwner(nullptr))
                if (auto v = std::dynamic_pointer_cast<TableViewHeaderFooterView>(o)) return v;
            return nullptr;
        },
        identifier);
}

// Same order as for cells, from headerPool_ first and then the factory. The title views the table
// makes itself are never handed out here.
std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    auto pool = headerPool_.find(identifier);
    if (pool != headerPool_.end() && !pool->second.empty()) {
        auto view = pool->second.back();
        pool->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = headerFactories_.find(identifier);
    if (factory == headerFactories_.end()) return nullptr;
    return factory->second(identifier);
}

// Counts the cells waiting in the pool, not those on screen; an unknown identifier gives 0.
std::size_t TableView::reusableCellCount(const std::string& identifier) const {
    auto pool = cellPool_.find(identifier);
    return pool == cellPool_.end() ? 0 : pool->second.size();
}

}  // namespace pf
