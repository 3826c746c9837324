#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

namespace pf {

/// An aggregate over one key path, for dictionary results.
class Expression {
public:
    enum class Function { KeyPath, Sum, Count, Min, Max, Average };

    static Expression keyPath(std::string path) { return Expression(Function::KeyPath, std::move(path)); }
    static Expression sum(std::string path) { return Expression(Function::Sum, std::move(path)); }
    static Expression count(std::string path) { return Expression(Function::Count, std::move(path)); }
    static Expression min(std::string path) { return Expression(Function::Min, std::move(path)); }
    static Expression max(std::string path) { return Expression(Function::Max, std::move(path)); }
    static Expression average(std::string path) { return Expression(Function::Average, std::move(path)); }

    Function function() const { return function_; }
    const std::string& keyPathString() const { return path_; }

private:
    Expression(Function f, std::string path) : function_(f), path_(std::move(path)) {}
    Function function_;
    std::string path_;
};

/// A named expression among a dictionary fetch's properties: the name is
/// the result dictionary's key, the type that of its values.
class ExpressionDescription {
public:
    ExpressionDescription(std::string name, Expression expression, AttributeType resultType)
        : name_(std::move(name)), expression_(std::move(expression)), type_(resultType) {}

    const std::string& name() const { return name_; }
    const Expression& expression() const { return expression_; }
    AttributeType expressionResultType() const { return type_; }

private:
    std::string name_;
    Expression expression_;
    AttributeType type_;
};

/// What to fetch: an entity, a predicate, an order and a window.
class FetchRequest : public Object {
public:
    /// A property of a dictionary fetch: an attribute name or an expression.
    using Property = std::variant<std::string, ExpressionDescription>;

    static std::shared_ptr<FetchRequest> fetchRequestWithEntityName(std::string entityName) {
        return std::make_shared<FetchRequest>(std::move(entityName));
    }
    explicit FetchRequest(std::string entityName = {}) : entityName_(std::move(entityName)) {}

    const std::string& entityName() const { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }

    const std::optional<Predicate>& predicate() const { return predicate_; }
    void setPredicate(std::optional<Predicate> predicate) { predicate_ = std::move(predicate); }

    const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors) { sortDescriptors_ = std::move(descriptors); }

    /// 0: no limit.
    std::size_t fetchLimit() const { return limit_; }
    void setFetchLimit(std::size_t limit) { limit_ = limit; }
    std::size_t fetchOffset() const { return offset_; }
    void setFetchOffset(std::size_t offset) { offset_ = offset; }

    /// Objects of sub-entities match too (the default).
    bool includesSubentities() const { return includesSubentities_; }
    void setIncludesSubentities(bool include) { includesSubentities_ = include; }
    /// With NO, objects come back as faults and their values are read on
    /// first use.
    bool includesPropertyValues() const { return includesPropertyValues_; }
    void setIncludesPropertyValues(bool include) { includesPropertyValues_ = include; }
    bool returnsObjectsAsFaults() const { return returnsObjectsAsFaults_; }
    void setReturnsObjectsAsFaults(bool faults) { returnsObjectsAsFaults_ = faults; }

    /// Dictionary fetches: what each result holds (all attributes when empty).
    const std::vector<Property>& propertiesToFetch() const { return propertiesToFetch_; }
    void setPropertiesToFetch(std::vector<Property> properties) { propertiesToFetch_ = std::move(properties); }
    /// Dictionary fetches: one result per distinct combination of these keys.
    const std::vector<std::string>& propertiesToGroupBy() const { return groupBy_; }
    void setPropertiesToGroupBy(std::vector<std::string> keys) { groupBy_ = std::move(keys); }

    std::string description() const override;

private:
    std::string entityName_;
    std::optional<Predicate> predicate_;
    std::vector<SortDescriptor> sortDescriptors_;
    std::size_t limit_ = 0;
    std::size_t offset_ = 0;
    bool includesSubentities_ = true;
    bool includesPropertyValues_ = true;
    bool returnsObjectsAsFaults_ = true;
    std::vector<Property> propertiesToFetch_;
    std::vector<std::string> groupBy_;
};

using FetchRequestPtr = std::shared_ptr<FetchRequest>;

}  // namespace pf
