#pragma once

// The batch updates of tables and collections: what a batch asks, the check
// of it against the data source's counts before and after (as the platform
// checks it, raising on a mismatch), and where each old position ends up.
// Not part of the platform's interface.

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/foundation/IndexPath.h"

namespace pf::internal {

/// Deletions and reloads count in the old numbering, insertions in the new,
/// moves go from old to new.
struct UpdateBatch {
    std::set<long> insertedSections;
    std::set<long> deletedSections;
    std::set<long> reloadedSections;
    std::vector<IndexPath> inserted;
    std::vector<IndexPath> deleted;
    std::vector<IndexPath> reloaded;
    std::vector<std::pair<IndexPath, IndexPath>> moved;

    bool empty() const;
    void clear() { *this = UpdateBatch(); }
};

/// The words of the messages: "row", "rows", "table view" (or "item", "items", "collection view").
struct UpdateNouns {
    const char* element;
    const char* elements;
    const char* view;
};

inline constexpr UpdateNouns kTableNouns{"row", "rows", "table view"};
inline constexpr UpdateNouns kCollectionNouns{"item", "items", "collection view"};

/// Where the old positions go.
class UpdatePlan {
public:
    /// The new position of an old one; none when it was deleted (or its section was).
    std::optional<IndexPath> map(IndexPath old) const;
    /// Whether the view of an old position is made afresh (deleted, reloaded, or in a reloaded section).
    bool isDiscarded(IndexPath old) const;
    /// The new section of an old one; none when deleted.
    std::optional<long> mapSection(long old) const;
    bool isSectionReloaded(long old) const { return reloadedSections_.count(old) > 0; }

private:
    friend UpdatePlan planUpdate(const UpdateBatch&, const std::vector<long>&, const std::vector<long>&,
                                 const UpdateNouns&);
    std::vector<long> sectionMap_;
    std::vector<std::vector<IndexPath>> rowMap_;
    std::set<IndexPath> reloaded_;
    std::set<long> reloadedSections_;
};

/// Checks the batch against the counts per section before and after the
/// update; throws InternalInconsistencyException with the platform's reason
/// when they disagree or a position is out of range.
UpdatePlan planUpdate(const UpdateBatch& batch, const std::vector<long>& before, const std::vector<long>& after,
                      const UpdateNouns& nouns);

}  // namespace pf::internal
