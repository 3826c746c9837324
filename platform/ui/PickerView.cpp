/*
 * Keeps, for each component, a row count, a selected row and either the delegate's view or a title
 * for that row. The first query loads these from the data source; later reloads and selections go
 * through refreshRowView, which asks the delegate again. The four vectors are resized together and
 * share the component number as index.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

namespace pf {

PickerView::PickerView() : PickerView(Rect(0, 0, 320, kDefaultHeight)) {}
PickerView::PickerView(const Rect& frame) : View(frame) {}
PickerView::~PickerView() = default;

std::shared_ptr<PickerView> PickerView::me() {
    return self<PickerView>();
}

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& d) {
    dataSource_ = d;
    if (loaded_) reloadAllComponents();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& d) {
    delegate_ = d;
    if (loaded_) reloadAllComponents();
}

void PickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
    // Set before the loop, because reloadComponent calls ensureLoaded, which would otherwise call
    // back here without end.
    loaded_ = true;
    auto ds = dataSource();
    auto pv = me();
    // A negative count becomes 0, as the cast to size_t below would turn it into a huge size.
    long components = ds && pv ? std::max(0L, ds->numberOfComponentsInPickerView(pv)) : 0;
    counts_.resize(static_cast<std::size_t>(components));
    // Existing components keep their selection; added ones start at row 0.
    selected_.resize(static_cast<std::size_t>(components), 0);
    // Views are detached before the resize drops the pointers of removed components. The pointers
    // that remain are offered to the delegate for reuse.
    for (auto& v : rowViews_)
        if (v && v->superview().get() == this) v->removeFromSuperview();
    rowViews_.resize(static_cast<std::size_t>(components));
    titles_.resize(static_cast<std::size_t>(components));
    for (long c = 0; c < components; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(long c) {
    ensureLoaded();
    if (c < 0 || static_cast<std::size_t>(c) >= counts_.size()) return;
    auto ds = dataSource();
    auto pv = me();
    auto i = static_cast<std::size_t>(c);
    counts_[i] = ds && pv ? std::max(0L, ds->numberOfRowsInComponent(pv, c)) : 0;
    // A selection of 7 with 5 rows left becomes 4. An empty component gets -1, which the clamp
    // raises to 0 once rows are back.
    if (counts_[i] == 0)
        selected_[i] = -1;
    else
        selected_[i] = std::clamp(selected_[i], 0L, counts_[i] - 1);
    refreshRowView(c);
}

void PickerView::refreshRowView(long c) {
    auto i = static_cast<std::size_t>(c);
    auto d = delegate();
    auto pv = me();
    long row = selected_[i];
    titles_[i].clear();
    if (row < 0 || !d || !pv) return;
    auto old = rowViews_[i];
    auto view = d->viewForRow(pv, row, c, old);
    // When the delegate hands back the same view it stays in place; a replaced one is removed only
    // if it still belongs to this picker.
    if (old && old != view && old->superview().get() == this) old->removeFromSuperview();
    rowViews_[i] = view;
    if (view) {
        Size size = rowSizeForComponent(c);
        double x = 0;
        // Components lie side by side, with the row centred vertically. In a 320 by 216 picker
        // with two default components, component 1 gets x 160, y 92 and size 160 by 32.
        for (long k = 0; k < c; ++k) x += rowSizeForComponent(k).width;
        view->setFrame(Rect(x, (bounds().height() - size.height) / 2, size.width, size.height));
        if (view->superview().get() != this) addSubview(view);
    } else if (auto title = d->titleForRow(pv, row, c)) {
        titles_[i] = *title;
    }
}

long PickerView::numberOfComponents() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long PickerView::numberOfRowsInComponent(long c) {
    ensureLoaded();
    if (c < 0 || static_cast<std::size_t>(c) >= counts_.size()) return 0;
    return counts_[static_cast<std::size_t>(c)];
}

Size PickerView::rowSizeForComponent(long c) {
    auto d = delegate();
    auto pv = me();
    // At least 1, so that a picker without components does not divide by zero.
    long n = std::max(1L, static_cast<long>(counts_.size()));
    double width = bounds().width() / static_cast<double>(n);
    double height = kDefaultRowHeight;
    if (d && pv) {
        if (auto w = d->widthForComponent(pv, c)) width = *w;
        if (auto h = d->rowHeightForComponent(pv, c)) height = *h;
    }
    return {width, height};
}

void PickerView::selectRow(long row, long c, bool) {
    ensureLoaded();
    if (c < 0 || static_cast<std::size_t>(c) >= counts_.size()) return;
    if (row < 0 || row >= counts_[static_cast<std::size_t>(c)]) return;
    selected_[static_cast<std::size_t>(c)] = row;
    refreshRowView(c);
}

long PickerView::selectedRowInComponent(long c) {
    ensureLoaded();
    if (c < 0 || static_cast<std::size_t>(c) >= counts_.size()) return -1;
    return selected_[static_cast<std::size_t>(c)];
}

std::shared_ptr<View> PickerView::viewForRow(long row, long c) {
    // Views are held for selected rows only. The row < 0 test matters because a bad or empty
    // component also reports -1, and a row of -1 would match it and reach the index below.
    if (selectedRowInComponent(c) != row || row < 0) return nullptr;
    return rowViews_[static_cast<std::size_t>(c)];
}

std::optional<std::string> PickerView::titleForRow(long row, long c) {
    auto d = delegate();
    auto pv = me();
    if (!d || !pv || row < 0 || row >= numberOfRowsInComponent(c)) return std::nullopt;
    return d->titleForRow(pv, row, c);
}

bool PickerView::userSelectRow(long row, long c) {
    ensureLoaded();
    if (c < 0 || static_cast<std::size_t>(c) >= counts_.size()) return false;
    // Checked here as well as in selectRow, which returns nothing, so the delegate hears only of
    // rows that were accepted. It is told even if the row was already selected.
    if (row < 0 || row >= counts_[static_cast<std::size_t>(c)]) return false;
    selectRow(row, c, true);
    if (auto d = delegate())
        if (auto pv = me()) d->didSelectRow(pv, row, c);
    return true;
}

std::string PickerView::screenText() const {
    // Being const, this does not trigger a load: before the first one the text is just "picker".
    std::string s = "picker";
    for (std::size_t c = 0; c < selected_.size(); ++c) {
        s += c == 0 ? " " : " | ";
        if (selected_[c] < 0)
            s += "-";
        else if (rowViews_[c])
            s += "(view)";
        else
            s += "\"" + titles_[c] + "\"";
    }
    return s;
}

}  // namespace pf
