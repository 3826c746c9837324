#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/IndexPath.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"

namespace pf {

/// Kinds of change, with the platform's numbers.
enum class FetchedResultsChangeType { Insert = 1, Delete = 2, Move = 3, Update = 4 };

/// One section of a controller's results.
class FetchedResultsSectionInfo : public Object {
public:
    FetchedResultsSectionInfo(std::string name, std::vector<ManagedObjectPtr> objects)
        : name_(std::move(name)), objects_(std::move(objects)) {}
    /// The section key's value as text ("" for nil).
    const std::string& name() const { return name_; }
    /// The name's first letter, upper-cased.
    std::string indexTitle() const;
    std::size_t numberOfObjects() const { return objects_.size(); }
    const std::vector<ManagedObjectPtr>& objects() const { return objects_; }

private:
    std::string name_;
    std::vector<ManagedObjectPtr> objects_;
};

class FetchedResultsController;

/// Told of every change to a controller's results, between will-change and
/// did-change, on the context's queue. Index paths of deletions and updates
/// count in the old results; those of insertions in the new ones.
class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController&) {}
    virtual void didChangeObject(FetchedResultsController&, const ManagedObjectPtr&,
                                 const std::optional<IndexPath>& /*indexPath*/, FetchedResultsChangeType,
                                 const std::optional<IndexPath>& /*newIndexPath*/) {}
    virtual void didChangeSection(FetchedResultsController&, const std::shared_ptr<FetchedResultsSectionInfo>&,
                                  std::size_t /*sectionIndex*/, FetchedResultsChangeType) {}
    virtual void controllerDidChangeContent(FetchedResultsController&) {}
};

/// Keeps the results of a fetch current as the context changes, grouped
/// into sections by a key (the first sort descriptor should order by it).
/// Use it on the context's queue.
class FetchedResultsController : public Object, public std::enable_shared_from_this<FetchedResultsController> {
public:
    /// `sectionNameKeyPath` empty: one section. The cache name is accepted
    /// and ignored (results are never cached on disk).
    static std::shared_ptr<FetchedResultsController> create(std::shared_ptr<FetchRequest> request,
                                                            std::shared_ptr<ManagedObjectContext> context,
                                                            std::string sectionNameKeyPath = {},
                                                            std::string cacheName = {});
    FetchedResultsController(std::shared_ptr<FetchRequest> request, std::shared_ptr<ManagedObjectContext> context,
                             std::string sectionNameKeyPath, std::string cacheName);
    ~FetchedResultsController() override;

    const std::shared_ptr<FetchRequest>& fetchRequest() const { return request_; }
    const std::shared_ptr<ManagedObjectContext>& managedObjectContext() const { return context_; }
    const std::string& sectionNameKeyPath() const { return sectionKey_; }
    const std::string& cacheName() const { return cacheName_; }

    void setDelegate(std::weak_ptr<FetchedResultsControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<FetchedResultsControllerDelegate> delegate() const { return delegate_.lock(); }

    /// Runs the request; from then on changes are tracked.
    bool performFetch(ErrorPtr* error = nullptr);
    /// None until a fetch succeeded.
    const std::optional<std::vector<ManagedObjectPtr>>& fetchedObjects() const { return fetched_; }
    const std::vector<std::shared_ptr<FetchedResultsSectionInfo>>& sections() const { return sections_; }
    /// Null for a position outside the results.
    ManagedObjectPtr objectAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForObject(const ManagedObjectPtr& object) const;

private:
    void contextChanged(const ManagedObjectContext::Changes& changes);
    std::vector<Value> sortKeys(const ManagedObject& object) const;
    std::string sectionName(const ManagedObject& object) const;
    void arrange(std::vector<ManagedObjectPtr> objects);

    std::shared_ptr<FetchRequest> request_;
    std::shared_ptr<ManagedObjectContext> context_;
    std::string sectionKey_;
    std::string cacheName_;
    std::weak_ptr<FetchedResultsControllerDelegate> delegate_;
    std::uint64_t observer_ = 0;
    std::optional<std::vector<ManagedObjectPtr>> fetched_;
    std::vector<std::shared_ptr<FetchedResultsSectionInfo>> sections_;
    std::unordered_map<const ManagedObject*, IndexPath> positions_;
    std::unordered_map<const ManagedObject*, std::vector<Value>> keys_;
};

}  // namespace pf
