/*
 * Turns a batch of section and row edits into a lookup from old index paths to new ones, and
 * throws when the edits do not account for the counts before and after. Deletions, reloads and
 * move sources are numbered as before the update, insertions and move destinations as after it.
 * planUpdate settles the sections first, because the row checks need to know which new section
 * continues which old one; then it checks the rows, balances the counts and fills the maps. The
 * plan's query methods only read what it filled in.
 */
#include "platform/ui/internal/UpdatePlan.h"

#include <map>
#include <string>

#include "platform/foundation/Format.h"
#include "platform/ui/InternalInconsistencyException.h"

namespace pf::internal {

bool UpdateBatch::empty() const {
    return insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && inserted.empty() &&
           deleted.empty() && reloaded.empty() && moved.empty();
}

// Takes a path from before the update. A section or row outside the map gives none, and so does a
// stored section of -1, the mark of a row that did not survive. Rows of a reloaded section give
// none because planUpdate empties that section's list.
std::optional<IndexPath> UpdatePlan::map(IndexPath old) const {
    if (old.section < 0 || static_cast<std::size_t>(old.section) >= rowMap_.size()) return std::nullopt;
    auto& rows = rowMap_[static_cast<std::size_t>(old.section)];
    if (old.row < 0 || static_cast<std::size_t>(old.row) >= rows.size()) return std::nullopt;
    IndexPath p = rows[static_cast<std::size_t>(old.row)];
    if (p.section < 0) return std::nullopt;
    return p;
}

// A reloaded row keeps a new position in map(), so it has to be looked up separately to count as
// discarded.
bool UpdatePlan::isDiscarded(IndexPath old) const {
    return !map(old) || reloaded_.count(old) > 0 || reloadedSections_.count(old.section) > 0;
}

// A reloaded section still has its new number here, although map() gives none for its rows.
std::optional<long> UpdatePlan::mapSection(long old) const {
    if (old < 0 || static_cast<std::size_t>(old) >= sectionMap_.size()) return std::nullopt;
    long s = sectionMap_[static_cast<std::size_t>(old)];
    if (s < 0) return std::nullopt;
    return s;
}

namespace {

// The checks rely on this never returning: the code after them indexes vectors with the numbers
// they let through.
[[noreturn]] void raise(const std::string& reason) {
    throw InternalInconsistencyException(reason);
}

std::string path(IndexPath p) {
    return format("{length = 2, path = %ld - %ld}", p.section, p.row);
}

}  // namespace

UpdatePlan planUpdate(const UpdateBatch& batch, const std::vector<long>& before, const std::vector<long>& after,
                      const UpdateNouns& n) {
    const long oldSections = static_cast<long>(before.size());
    const long newSections = static_cast<long>(after.size());

    // Sections.
    for (long s : batch.deletedSections)
        if (s < 0 || s >= oldSections)
            raise(format("attempt to delete section %ld, but there are only %ld sections before the update", s,
                         oldSections));
    for (long s : batch.reloadedSections) {
        if (s < 0 || s >= oldSections)
            raise(format("attempt to reload section %ld, but there are only %ld sections before the update", s,
                         oldSections));
        // Both sets hold old numbers, so a number in both means one section. The same number in
        // insertedSections is no clash, as that one counts sections after the update.
        if (batch.deletedSections.count(s)) raise(format("attempt to delete and reload the same section (%ld)", s));
    }
    for (long s : batch.insertedSections)
        if (s < 0 || s >= newSections)
            raise(format("attempt to insert section %ld but there are only %ld sections after the update", s,
                         newSections));
    long inserted = static_cast<long>(batch.insertedSections.size());
    long deleted = static_cast<long>(batch.deletedSections.size());
    // With 3 sections, 1 inserted and 2 deleted, 2 must remain. The walk below depends on this:
    // the survivors then exactly fill the numbers that insertions leave free, so `next` stays
    // inside oldOfNew.
    if (newSections != oldSections + inserted - deleted)
        raise(
            format("Invalid update: invalid number of sections. The number of sections contained in the %s after "
                   "the update (%ld) must be equal to the number of sections contained in the %s before the update "
                   "(%ld), plus or minus the number of sections inserted or deleted (%ld inserted, %ld deleted).",
                   n.view, newSections, n.view, oldSections, inserted, deleted));

    UpdatePlan plan;
    plan.reloadedSections_ = batch.reloadedSections;
    plan.sectionMap_.assign(static_cast<std::size_t>(oldSections), -1);
    // The reverse of sectionMap_: for each new section the old one it continues, or -1 when it was
    // inserted.
    std::vector<long> oldOfNew(static_cast<std::size_t>(newSections), -1);
    {
        // Survivors keep their order and step over inserted numbers. With 3 sections, 0 deleted
        // and 1 inserted, old 1 becomes 0 and old 2 becomes 2.
        long next = 0;
        for (long s = 0; s < oldSections; ++s) {
            if (batch.deletedSections.count(s)) continue;
            while (batch.insertedSections.count(next)) ++next;
            plan.sectionMap_[static_cast<std::size_t>(s)] = next;
            oldOfNew[static_cast<std::size_t>(next)] = s;
            ++next;
        }
    }
    auto oldSectionGone = [&](long s) { return batch.deletedSections.count(s) > 0; };
    auto oldSectionFresh = [&](long s) { return oldSectionGone(s) || batch.reloadedSections.count(s) > 0; };
    // A new section is fresh when it was inserted or continues a reloaded one. Its row count is
    // then not balanced against an old one.
    auto newSectionFresh = [&](long s) {
        long old = oldOfNew[static_cast<std::size_t>(s)];
        return old < 0 || batch.reloadedSections.count(old) > 0;
    };

    // Rows (or items), checked against the counts before and after.
    auto checkOld = [&](IndexPath p, const char* verb) {
        if (p.section < 0 || p.section >= oldSections)
            raise(format("attempt to %s %s %ld from section %ld, but there are only %ld sections before the update",
                         verb, n.element, p.row, p.section, oldSections));
        long count = before[static_cast<std::size_t>(p.section)];
        // Row numbers in a deleted or reloaded section are not range-checked: deletions and
        // reloads there are dropped, and moves out of it are refused further down.
        if (!oldSectionFresh(p.section) && (p.row < 0 || p.row >= count))
            raise(format("attempt to %s %s %ld from section %ld which only contains %ld %s before the update", verb,
                         n.element, p.row, p.section, count, n.elements));
    };
    auto checkNew = [&](IndexPath p, const char* verb) {
        if (p.section < 0 || p.section >= newSections)
            raise(format("attempt to %s %s %ld into section %ld, but there are only %ld sections after the update",
                         verb, n.element, p.row, p.section, newSections));
        long count = after[static_cast<std::size_t>(p.section)];
        // Destinations are checked in fresh sections too. With 3 rows after the update, rows 0 to
        // 2 are accepted and 3 is not.
        if (p.row < 0 || p.row >= count)
            raise(
                format("attempt to %s %s %ld into section %ld, but there are only %ld %s in section %ld after the "
                       "update",
                       verb, n.element, p.row, p.section, count, n.elements, p.section));
    };

    // The loops below must keep their order, since each looks for clashes in the sets filled
    // before it: reloads against deletions, moves against deletions, reloads and insertions.
    std::set<IndexPath> deletedRows, reloadedRows, movedFrom, insertedRows, movedTo;
    for (auto& p : batch.deleted) {
        checkOld(p, "delete");
        if (!oldSectionFresh(p.section)) deletedRows.insert(p);
    }
    for (auto& p : batch.reloaded) {
        checkOld(p, "reload");
        if (deletedRows.count(p)) raise("attempt to delete and reload the same index path (" + path(p) + ")");
        if (!oldSectionFresh(p.section)) reloadedRows.insert(p);
    }
    for (auto& p : batch.inserted) {
        checkNew(p, "insert");
        if (!newSectionFresh(p.section)) insertedRows.insert(p);
    }
    for (auto& [from, to] : batch.moved) {
        checkOld(from, "move");
        checkNew(to, "move");
        // This also makes from.row fit to index the row map later, because checkOld skips the
        // range check for just these sections.
        if (oldSectionFresh(from.section))
            raise("attempt to move index path (" + path(from) + ") out of a section that is being deleted or reloaded");
        if (deletedRows.count(from) || reloadedRows.count(from))
            raise("attempt to perform a delete and a move from the same index path (" + path(from) + ")");
        // insert() reports whether the path was new, so one call both records the source and
        // catches a second move from it.
        if (!movedFrom.insert(from).second) raise("attempt to move index path (" + path(from) + ") more than once");
        if (insertedRows.count(to) || !movedTo.insert(to).second)
            raise("attempt to move index path (" + path(from) + ") to index path (" + path(to) +
                  ") that is already the destination of another insertion or move");
    }

    std::map<long, long> insertedIn, deletedIn, movedIn, movedOut;
    for (auto& p : insertedRows) ++insertedIn[p.section];
    for (auto& p : deletedRows) ++deletedIn[p.section];
    // A move within one section adds one to both tallies, which cancel out in the sum below.
    for (auto& [from, to] : batch.moved) {
        ++movedOut[from.section];
        ++movedIn[to.section];
    }
    for (long s = 0; s < newSections; ++s) {
        if (newSectionFresh(s)) continue;
        long old = oldOfNew[static_cast<std::size_t>(s)];
        long was = before[static_cast<std::size_t>(old)];
        long now = after[static_cast<std::size_t>(s)];
        // Looking up a missing key in a std::map adds it as 0, so sections without edits need no
        // case of their own.
        long ins = insertedIn[s], del = deletedIn[old], in = movedIn[s], out = movedOut[old];
        // A section of 5 rows with 2 inserted, 1 deleted and 1 moved out must end with 5 + 2 - 1 +
        // 0 - 1 = 5.
        if (now != was + ins - del + in - out)
            raise(
                format("Invalid update: invalid number of %s in section %ld. The number of %s contained in an "
                       "existing section after the update (%ld) must be equal to the number of %s contained in "
                       "that section before the update (%ld), plus or minus the number of %s inserted or deleted "
                       "from that section (%ld inserted, %ld deleted) and plus or minus the number of %s moved "
                       "into or out of that section (%ld moved in, %ld moved out).",
                       n.elements, s, n.elements, now, n.elements, was, n.elements, ins, del, n.elements, in, out));
    }

    // Where every old row goes: moves to their destinations, the rest in
    // order into the slots that insertions and moves leave free.
    plan.reloaded_ = reloadedRows;
    // Every old row starts out as gone. Only moves and surviving rows overwrite that, so deleted
    // rows and rows of deleted sections need no further step.
    plan.rowMap_.resize(static_cast<std::size_t>(oldSections));
    for (long s = 0; s < oldSections; ++s)
        plan.rowMap_[static_cast<std::size_t>(s)].assign(static_cast<std::size_t>(before[static_cast<std::size_t>(s)]),
                                                         IndexPath{-1, -1});
    for (auto& [from, to] : batch.moved)
        plan.rowMap_[static_cast<std::size_t>(from.section)][static_cast<std::size_t>(from.row)] = to;
    for (long ns = 0; ns < newSections; ++ns) {
        long os = oldOfNew[static_cast<std::size_t>(ns)];
        if (os < 0 || batch.reloadedSections.count(os)) continue;
        // One flag for each row after the update, set where an insertion or a move from any
        // section lands. The survivors share out the unset ones.
        std::vector<bool> taken(static_cast<std::size_t>(after[static_cast<std::size_t>(ns)]), false);
        for (auto& p : insertedRows)
            if (p.section == ns) taken[static_cast<std::size_t>(p.row)] = true;
        for (auto& p : movedTo)
            if (p.section == ns) taken[static_cast<std::size_t>(p.row)] = true;
        std::size_t slot = 0;
        long count = before[static_cast<std::size_t>(os)];
        // With 3 rows and a move from row 0 to row 2, slot 2 is taken: row 0 is skipped, row 1
        // goes to 0 and row 2 to 1. Reloaded rows take a slot like any other survivor.
        for (long r = 0; r < count; ++r) {
            IndexPath p{os, r};
            if (deletedRows.count(p) || movedFrom.count(p)) continue;
            while (slot < taken.size() && taken[slot]) ++slot;
            if (slot >= taken.size()) break;  // cannot happen once the counts agree
            plan.rowMap_[static_cast<std::size_t>(os)][static_cast<std::size_t>(r)] =
                IndexPath{ns, static_cast<long>(slot)};
            ++slot;
        }
    }
    // Reloaded sections keep their place but none of their rows.
    for (long s : batch.reloadedSections) plan.rowMap_[static_cast<std::size_t>(s)].clear();
    return plan;
}

}  // namespace pf::internal
