/*
 * Builds predicate trees, evaluates them in memory and writes them out as text. Each factory fills
 * a `Node` and freezes it behind a shared pointer to const, so copying or combining predicates
 * shares subtrees instead of cloning them. `evaluate` and `format` walk the tree recursively by
 * kind. At a comparison, `resolve` follows the key path from the object, `comparable` swaps
 * managed objects for their IDs on both sides, and `evaluateComparison` decides.
 */
#include "platform/store/Predicate.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/internal/PredicateEvaluation.h"

namespace pf {

namespace {

std::shared_ptr<const Predicate::Node> constantNode(bool value) {
    auto make = [](Predicate::Kind kind) {
        Predicate::Node n;
        n.kind = kind;
        return std::make_shared<const Predicate::Node>(std::move(n));
    };
    // Built once on first use, which the language makes thread-safe, and shared from then on;
    // sharing works because nodes are const.
    static const auto yes = make(Predicate::Kind::True);
    static const auto no = make(Predicate::Kind::False);
    return value ? yes : no;
}

// A managed object compares by its identifier.
Value comparable(Value v) {
    if (auto object = v.objectAs<ManagedObject>()) return Value(ObjectPtr(object->objectID()));
    return v;
}

// Follows a dotted key path one part at a time; `self` stays on the current value. A part asked of
// something that is neither a dictionary nor a managed object ends the walk with an empty value:
// for `dateParent.uniqueID` with no `dateParent`, the first step gives nil and the second returns
// nil, so the comparison sees nil rather than failing.
Value resolve(const Value& object, const std::string& path) {
    Value current = object;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part != "self" && part != "SELF") {
            if (auto dict = current.dictionary()) {
                // Copied out before `current` is replaced: `dict` belongs to `current`, and
                // assigning straight from one of its elements could release that element midway.
                Value next = (*dict)[part];
                current = std::move(next);
            } else if (auto managed = current.objectAs<ManagedObject>()) {
                current = managed->valueForKey(part);
            } else {
                return {};
            }
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return current;
}

bool evaluate(const Predicate& p, const Value& object) {
    const auto& n = p.node();
    switch (n.kind) {
        case Predicate::Kind::True:
            return true;
        case Predicate::Kind::False:
            return false;
        // Children are tried in order up to the first false one; with no children the result is
        // true.
        case Predicate::Kind::And:
            for (auto& c : n.children) {
                if (!evaluate(c, object)) return false;
            }
            return true;
        // The mirror of And: stops at the first true child, and with no children the result is
        // false.
        case Predicate::Kind::Or:
            for (auto& c : n.children) {
                if (evaluate(c, object)) return true;
            }
            return false;
        case Predicate::Kind::Not:
            // Relies on `notPredicate` having stored exactly one child.
            return !evaluate(n.children.front(), object);
        // Climbs from the object's own entity through its parents, comparing names, so a child
        // entity passes a test for its parent but not the reverse. A value that is not a managed
        // object gives false, and so true under a Not.
        case Predicate::Kind::KindOfEntity: {
            auto managed = object.objectAs<ManagedObject>();
            if (!managed) return false;
            for (const EntityDescription* e = &managed->entity(); e; e = e->superentity()) {
                if (e->name() == n.entityName) return true;
            }
            return false;
        }
        case Predicate::Kind::Comparison: {
            // Works on a copy because the node is shared and const. Array elements are converted
            // one by one, so that In can match a managed object against a list of objects or of
            // their IDs.
            Value rhs = n.constant;
            if (auto list = rhs.array()) {
                Array converted;
                converted.reserve(list->size());
                for (auto& v : *list) converted.push_back(comparable(v));
                rhs = Value(std::move(converted));
            } else {
                rhs = comparable(rhs);
            }
            return store_internal::evaluateComparison(comparable(resolve(object, n.keyPath)), n.op, rhs, n.options);
        }
    }
    return false;
}

const char* operatorText(Predicate::Operator op) {
    switch (op) {
        case Predicate::Operator::Equal:
            return "==";
        case Predicate::Operator::NotEqual:
            return "!=";
        case Predicate::Operator::Less:
            return "<";
        case Predicate::Operator::LessOrEqual:
            return "<=";
        case Predicate::Operator::Greater:
            return ">";
        case Predicate::Operator::GreaterOrEqual:
            return ">=";
        case Predicate::Operator::BeginsWith:
            return "BEGINSWITH";
        case Predicate::Operator::EndsWith:
            return "ENDSWITH";
        case Predicate::Operator::Contains:
            return "CONTAINS";
        case Predicate::Operator::Like:
            return "LIKE";
        case Predicate::Operator::Matches:
            return "MATCHES";
        case Predicate::Operator::In:
            return "IN";
    }
    return "?";
}

// Strings are quoted, with a backslash put before each quote and backslash, so `a"b` prints as
// `"a\"b"`. Arrays recurse into braces, and an empty value prints as `nil`.
std::string constantText(const Value& v) {
    if (!v.hasValue()) return "nil";
    if (auto s = v.string()) {
        std::string out = "\"";
        for (char c : *s) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    if (auto list = v.array()) {
        std::string out = "{";
        for (std::size_t i = 0; i < list->size(); ++i) out += (i ? ", " : "") + constantText((*list)[i]);
        return out + "}";
    }
    return v.description();
}

// `nested` is true for every call made from a parent node, and brackets are added only to an And
// or Or with more than one child. An And of `a` and an Or of `b` and `c` thus prints as `a AND (b
// OR c)`, with no brackets round the whole.
std::string format(const Predicate& p, bool nested) {
    const auto& n = p.node();
    switch (n.kind) {
        case Predicate::Kind::True:
            return "TRUEPREDICATE";
        case Predicate::Kind::False:
            return "FALSEPREDICATE";
        case Predicate::Kind::And:
        case Predicate::Kind::Or: {
            std::string out;
            for (std::size_t i = 0; i < n.children.size(); ++i) {
                if (i) out += n.kind == Predicate::Kind::And ? " AND " : " OR ";
                out += format(n.children[i], true);
            }
            return nested && n.children.size() > 1 ? "(" + out + ")" : out;
        }
        case Predicate::Kind::Not:
            return "NOT " + format(n.children.front(), true);
        case Predicate::Kind::KindOfEntity:
            return "SELF isKindOfEntity " + constantText(n.entityName);
        case Predicate::Kind::Comparison: {
            std::string op = operatorText(n.op);
            // Both options set (1 | 2 = 3) print as `[cd]`; with none the brackets are left out.
            if (n.options) {
                op += "[";
                if (n.options & Predicate::CaseInsensitive) op += "c";
                if (n.options & Predicate::DiacriticInsensitive) op += "d";
                op += "]";
            }
            return n.keyPath + " " + op + " " + constantText(n.constant);
        }
    }
    return {};
}

}  // namespace

// Handy as the start of a chain: `Predicate() && p` keeps the true term as a first child, and the
// And then evaluates just as `p` does.
Predicate::Predicate() : node_(constantNode(true)) {}

Predicate Predicate::truePredicate() {
    return Predicate(constantNode(true));
}
Predicate Predicate::falsePredicate() {
    return Predicate(constantNode(false));
}

Predicate Predicate::comparison(std::string keyPath, Operator op, Value constant, unsigned options) {
    Node n;
    n.kind = Kind::Comparison;
    n.keyPath = std::move(keyPath);
    n.op = op;
    n.constant = std::move(constant);
    n.options = options;
    return Predicate(std::make_shared<const Node>(std::move(n)));
}

Predicate Predicate::andPredicate(std::vector<Predicate> subpredicates) {
    Node n;
    n.kind = Kind::And;
    n.children = std::move(subpredicates);
    return Predicate(std::make_shared<const Node>(std::move(n)));
}

Predicate Predicate::orPredicate(std::vector<Predicate> subpredicates) {
    Node n;
    n.kind = Kind::Or;
    n.children = std::move(subpredicates);
    return Predicate(std::make_shared<const Node>(std::move(n)));
}

Predicate Predicate::notPredicate(Predicate subpredicate) {
    Node n;
    n.kind = Kind::Not;
    n.children.push_back(std::move(subpredicate));
    return Predicate(std::make_shared<const Node>(std::move(n)));
}

// The name is not checked against a model here; in `evaluate`, an unknown one simply matches no
// object.
Predicate Predicate::isKindOfEntity(std::string entityName) {
    Node n;
    n.kind = Kind::KindOfEntity;
    n.entityName = std::move(entityName);
    return Predicate(std::make_shared<const Node>(std::move(n)));
}

// `(a && b) && (c && d)` becomes one And of four children, in that order, which is also the order
// of evaluation. An Or operand stays a single child, so grouping is kept. Only the top level of
// each operand is merged.
Predicate Predicate::operator&&(const Predicate& other) const {
    // Flatten chains of AND so the SQL stays shallow.
    std::vector<Predicate> parts;
    if (node_->kind == Kind::And) {
        parts = node_->children;
    } else {
        parts.push_back(*this);
    }
    if (other.node_->kind == Kind::And) {
        parts.insert(parts.end(), other.node_->children.begin(), other.node_->children.end());
    } else {
        parts.push_back(other);
    }
    return andPredicate(std::move(parts));
}

// Merges Or operands the same way; `(a && b) || c` keeps the And whole as the first of two
// children.
Predicate Predicate::operator||(const Predicate& other) const {
    std::vector<Predicate> parts;
    if (node_->kind == Kind::Or) {
        parts = node_->children;
    } else {
        parts.push_back(*this);
    }
    if (other.node_->kind == Kind::Or) {
        parts.insert(parts.end(), other.node_->children.begin(), other.node_->children.end());
    } else {
        parts.push_back(other);
    }
    return orPredicate(std::move(parts));
}

Predicate Predicate::operator!() const {
    return notPredicate(*this);
}

bool Predicate::evaluateWithObject(const Value& object) const {
    return evaluate(*this, object);
}

std::string Predicate::predicateFormat() const {
    return format(*this, false);
}

}  // namespace pf
