#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace pf {

/// Attribute types, with the platform's numbers.
enum class AttributeType {
    Integer16 = 100,
    Integer32 = 200,
    Integer64 = 300,
    Double = 500,
    Float = 600,
    String = 700,
    Boolean = 800,
    Date = 900,
    Binary = 1000,
    /// Any archivable value, kept as a keyed archive.
    Transformable = 1800,
};

const char* attributeTypeName(AttributeType type);

/// One typed attribute of an entity, declared in code.
class AttributeDescription {
public:
    /// Turns the value an older store kept under another type into this
    /// attribute's type; none when it cannot.
    using MigrationTransform = std::function<Value(const Value& oldValue)>;

    AttributeDescription(std::string name, AttributeType type) : name_(std::move(name)), type_(type) {}

    const std::string& name() const { return name_; }
    AttributeType attributeType() const { return type_; }

    /// Optional attributes may be nil when saved (the default).
    bool isOptional() const { return optional_; }
    AttributeDescription& setOptional(bool optional) {
        optional_ = optional;
        return *this;
    }
    /// Transient attributes live only on the object in hand: never stored,
    /// never passed to a parent context, and changing them is no change to save.
    bool isTransient() const { return transient_; }
    AttributeDescription& setTransient(bool transient) {
        transient_ = transient;
        return *this;
    }
    bool isIndexed() const { return indexed_; }
    AttributeDescription& setIndexed(bool indexed) {
        indexed_ = indexed;
        return *this;
    }
    /// What a newly inserted object holds.
    const Value& defaultValue() const { return defaultValue_; }
    AttributeDescription& setDefaultValue(Value value) {
        defaultValue_ = std::move(value);
        return *this;
    }
    /// The name this attribute had in an older model version.
    const std::string& renamingIdentifier() const { return renamingIdentifier_; }
    AttributeDescription& setRenamingIdentifier(std::string oldName) {
        renamingIdentifier_ = std::move(oldName);
        return *this;
    }
    /// Archive class names a transformable value may contain (decoding
    /// builds no other class).
    const std::vector<std::string>& allowedClasses() const { return allowedClasses_; }
    AttributeDescription& setAllowedClasses(std::vector<std::string> names) {
        allowedClasses_ = std::move(names);
        return *this;
    }
    /// Used by migration when the older store kept this attribute under
    /// another type.
    const MigrationTransform& migrationTransform() const { return migrationTransform_; }
    AttributeDescription& setMigrationTransform(MigrationTransform transform) {
        migrationTransform_ = std::move(transform);
        return *this;
    }

private:
    std::string name_;
    AttributeType type_;
    bool optional_ = true;
    bool transient_ = false;
    bool indexed_ = false;
    Value defaultValue_;
    std::string renamingIdentifier_;
    std::vector<std::string> allowedClasses_;
    MigrationTransform migrationTransform_;
};

}  // namespace pf
