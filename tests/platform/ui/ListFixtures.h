#pragma once

// Data sources for the table and collection tests: plain lists of titles
// that the tests change and then tell the view about, as an app would.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UITestFixture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace pftest {

using Titles = std::vector<std::vector<std::string>>;

/// "A0", "A1", ... for the counts given.
inline Titles titles(const std::vector<long>& counts) {
    Titles t;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        t.emplace_back();
        for (long r = 0; r < counts[s]; ++r) t.back().push_back(std::string(1, char('A' + s)) + std::to_string(r));
    }
    return t;
}

/// A cell that counts how often it was made ready for reuse.
class CountingCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;
    void prepareForReuse() override { ++prepared; }
    int prepared = 0;
};

class TableRows : public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    explicit TableRows(Titles t = {}) : rows(std::move(t)) {}

    Titles rows;
    std::map<pf::IndexPath, double> heights;
    std::map<long, std::string> headerTitles;
    std::vector<pf::IndexPath> made;  // rows for which a new cell was made
    Log log;
    bool deletable = false;
    bool movable = false;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) override {
        return static_cast<long>(rows.size());
    }
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) override {
        return static_cast<long>(rows[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tv,
                                                             const pf::IndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<CountingCell>(pf::TableViewCellStyle::Default, "Cell");
            made.push_back(p);
        }
        cell->textLabel()->setText(rows[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>&, long section) override {
        auto it = headerTitles.find(section);
        if (it == headerTitles.end()) return std::nullopt;
        return it->second;
    }
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                  const pf::IndexPath& p) override {
        auto it = heights.find(p);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        log("select " + p.toString());
    }
    void didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        log("deselect " + p.toString());
    }
    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& sv) override {
        log("scroll " + std::to_string(static_cast<long>(sv->contentOffset().y)));
    }
    bool respondsToCommitEditingStyle() const override { return deletable; }
    void commitEditingStyle(const std::shared_ptr<pf::TableView>& tv, pf::TableViewCellEditingStyle,
                            const pf::IndexPath& p) override {
        log("commit delete " + p.toString());
        auto& section = rows[static_cast<std::size_t>(p.section)];
        section.erase(section.begin() + p.row);
        tv->deleteRowsAtIndexPaths({p}, pf::TableViewRowAnimation::Automatic);
    }
    bool respondsToMoveRowAtIndexPath() const override { return movable; }
    void moveRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& from,
                            const pf::IndexPath& to) override {
        log("move " + from.toString() + " to " + to.toString());
        auto title = rows[static_cast<std::size_t>(from.section)][static_cast<std::size_t>(from.row)];
        auto& a = rows[static_cast<std::size_t>(from.section)];
        a.erase(a.begin() + from.row);
        auto& b = rows[static_cast<std::size_t>(to.section)];
        b.insert(b.begin() + to.row, title);
    }
};

/// A cell with a label in its content view, as collection cells are built.
class TitleItemCell : public pf::CollectionViewCell {
public:
    TitleItemCell() : label(pf::Label::create()) { contentView()->addSubview(label); }
    void layoutSubviews() override {
        pf::CollectionViewCell::layoutSubviews();
        label->setFrame(contentView()->bounds());
    }
    void prepareForReuse() override { ++prepared; }
    std::shared_ptr<pf::Label> label;
    int prepared = 0;
};

class GridItems : public pf::CollectionViewDataSource, public pf::CollectionViewDelegateFlowLayout {
public:
    explicit GridItems(Titles t = {}) : items(std::move(t)) {}

    Titles items;
    bool headers = false;
    Log log;

    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) override {
        return static_cast<long>(items.size());
    }
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) override {
        return static_cast<long>(items[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& p) override {
        auto cell = std::dynamic_pointer_cast<TitleItemCell>(cv->dequeueReusableCellWithReuseIdentifier("Item", p));
        cell->label->setText(items[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.item())]);
        return cell;
    }
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind, const pf::IndexPath& p) override {
        return cv->dequeueReusableSupplementaryViewOfKind(kind, "Header", p);
    }
    std::optional<pf::Size> referenceSizeForHeaderInSection(const std::shared_ptr<pf::CollectionView>&,
                                                            const std::shared_ptr<pf::CollectionViewLayout>&,
                                                            long) override {
        if (!headers) return std::nullopt;
        return pf::Size{0, 30};
    }
    void didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&, const pf::IndexPath& p) override {
        log("select " + p.toString());
    }
    void didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&, const pf::IndexPath& p) override {
        log("deselect " + p.toString());
    }
};

}  // namespace pftest
