#pragma once

// Predicates built from typed terms. There is deliberately no way to build
// one from text: every constant stays a value and reaches SQL only as a
// bound parameter.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace pf {

class Predicate {
public:
    enum class Operator {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        BeginsWith,
        EndsWith,
        Contains,
        /// Whole-string pattern with * (any run) and ? (one character);
        /// a backslash takes the next character literally.
        Like,
        /// Whole-string regular expression (ICU syntax).
        Matches,
        /// The value equals one of the constant array's elements.
        In,
    };
    /// String comparison options, with the platform's numbers ([c] and [d]).
    enum Options : unsigned {
        NoOptions = 0,
        CaseInsensitive = 1,
        DiacriticInsensitive = 2,
    };
    enum class Kind { True, False, Comparison, And, Or, Not, KindOfEntity };

    struct Node {
        Kind kind = Kind::True;
        // Comparison
        std::string keyPath;
        Operator op = Operator::Equal;
        Value constant;
        unsigned options = NoOptions;
        // And, Or, Not
        std::vector<Predicate> children;
        // KindOfEntity
        std::string entityName;
    };

    /// The predicate that holds for everything.
    Predicate();
    static Predicate truePredicate();
    static Predicate falsePredicate();
    /// keyPath <op> constant. Key paths may cross to-one relationships
    /// ("dateParent.momentsRoot.uniqueID"); "self" is the object itself.
    static Predicate comparison(std::string keyPath, Operator op, Value constant, unsigned options = NoOptions);
    static Predicate andPredicate(std::vector<Predicate> subpredicates);
    static Predicate orPredicate(std::vector<Predicate> subpredicates);
    static Predicate notPredicate(Predicate subpredicate);
    /// The object's entity is the named one or descends from it: the class
    /// test of the store's objects.
    static Predicate isKindOfEntity(std::string entityName);

    Predicate operator&&(const Predicate& other) const;
    Predicate operator||(const Predicate& other) const;
    Predicate operator!() const;

    /// Evaluates against a dictionary, a managed object or any value ("self").
    bool evaluateWithObject(const Value& object) const;

    /// The predicate written out, constants quoted, for logs.
    std::string predicateFormat() const;

    const Node& node() const { return *node_; }

private:
    explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

/// The left side of a comparison: `key("idx") >= 10 && key("title").beginsWith("a", Predicate::CaseInsensitive)`.
class Key {
public:
    explicit Key(std::string keyPath) : path_(std::move(keyPath)) {}

    Predicate operator==(Value v) const { return make(Predicate::Operator::Equal, std::move(v)); }
    Predicate operator!=(Value v) const { return make(Predicate::Operator::NotEqual, std::move(v)); }
    Predicate operator<(Value v) const { return make(Predicate::Operator::Less, std::move(v)); }
    Predicate operator<=(Value v) const { return make(Predicate::Operator::LessOrEqual, std::move(v)); }
    Predicate operator>(Value v) const { return make(Predicate::Operator::Greater, std::move(v)); }
    Predicate operator>=(Value v) const { return make(Predicate::Operator::GreaterOrEqual, std::move(v)); }

    Predicate equals(Value v, unsigned options) const {
        return make(Predicate::Operator::Equal, std::move(v), options);
    }
    Predicate beginsWith(std::string s, unsigned options = 0) const {
        return make(Predicate::Operator::BeginsWith, std::move(s), options);
    }
    Predicate endsWith(std::string s, unsigned options = 0) const {
        return make(Predicate::Operator::EndsWith, std::move(s), options);
    }
    Predicate contains(std::string s, unsigned options = 0) const {
        return make(Predicate::Operator::Contains, std::move(s), options);
    }
    Predicate like(std::string pattern, unsigned options = 0) const {
        return make(Predicate::Operator::Like, std::move(pattern), options);
    }
    Predicate matches(std::string regex, unsigned options = 0) const {
        return make(Predicate::Operator::Matches, std::move(regex), options);
    }
    Predicate in(Array values, unsigned options = 0) const {
        return make(Predicate::Operator::In, Value(std::move(values)), options);
    }
    Predicate isNil() const { return make(Predicate::Operator::Equal, Value()); }
    Predicate isNotNil() const { return make(Predicate::Operator::NotEqual, Value()); }

private:
    Predicate make(Predicate::Operator op, Value v, unsigned options = 0) const {
        return Predicate::comparison(path_, op, std::move(v), options);
    }
    std::string path_;
};

inline Key key(std::string keyPath) {
    return Key(std::move(keyPath));
}

}  // namespace pf
