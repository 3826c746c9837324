#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/store/EntityDescription.h"

namespace pf {

/// The object model: the entities the store keeps, declared in code.
/// Entities are added until the model is finished (by `finish`, or when a
/// coordinator first uses it); a finished model no longer changes.
class ManagedObjectModel : public Object {
public:
    /// A model version; the identifier is informative (the store compares
    /// the stored layout with the model's to decide on migration).
    static std::shared_ptr<ManagedObjectModel> create(std::string versionIdentifier = {});
    explicit ManagedObjectModel(std::string versionIdentifier) : version_(std::move(versionIdentifier)) {}

    const std::string& versionIdentifier() const { return version_; }

    /// Declares an entity; the reference stays valid for the model's life.
    EntityDescription& addEntity(std::string name);

    /// Resolves parents and relationships and checks the declaration. False,
    /// with an error naming the fault, when it is inconsistent. Repeated
    /// calls give the first answer; safe from any thread.
    bool finish(ErrorPtr* error = nullptr);
    bool isFinished() const { return finished_; }

    const std::vector<const EntityDescription*>& entities() const { return entityList_; }
    const EntityDescription* entityNamed(std::string_view name) const;
    /// Entities without a parent, in declaration order.
    std::vector<const EntityDescription*> rootEntities() const;

    std::string description() const override;

private:
    std::string version_;
    std::vector<std::unique_ptr<EntityDescription>> entities_;
    std::vector<const EntityDescription*> entityList_;
    std::mutex finishMutex_;
    std::atomic<bool> finished_{false};
    ErrorPtr finishError_;
};

using ManagedObjectModelPtr = std::shared_ptr<ManagedObjectModel>;

}  // namespace pf
