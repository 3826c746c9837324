// Fetch requests as SQL: every constant is a bound parameter; the only
// names in the text are the model's own, checked to be plain identifiers.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/store/ManagedObjectID.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/SQLiteStore.h"

namespace pf::store_internal {

namespace {
// A limit bounds the rows a fetch returns: room for them is made once rather
// than grown row by row. Past this many the rows grow as usual, so a large
// limit over few rows costs no large block.
constexpr std::size_t kMostRowsReserved = 4096;

// Makes room on top of the rows already in the vector. A limit of 50 reserves 50 more, a limit of
// 100000 only 4096; with no limit nothing is reserved.
template <class Row>
void reserveForLimit(std::vector<Row>& out, bool window, std::size_t limit) {
    if (window && limit > 0) out.reserve(out.size() + std::min(limit, kMostRowsReserved));
}
}  // namespace

// The pieces of a query that compile produces and the three fetch methods assemble. The pieces
// hold "?" marks, and binds holds their values in the order the marks appear in where; the
// window's two parameters come after them.
struct SQLiteStore::Compiled {
    std::string from;
    std::string where;
    std::string order;
    std::vector<Value> binds;
    // Dictionary fetches: per property its column (and the entity column
    // of a to-one), and the group-by columns.
    std::vector<std::string> propertyColumns;
    // Parallel to propertyColumns, with an empty string for a property that is no relationship.
    std::vector<std::string> propertyEntityColumns;
    std::vector<std::string> groupColumns;
};

namespace {

// Either flag rules out a plain SQL comparison of strings, and with it the use of a column index.
constexpr unsigned kSQLiteStoreFetchStringOptions = Predicate::CaseInsensitive | Predicate::DiacriticInsensitive;

// The names returned must be registered as collations on the connection, or SQLite refuses to
// compile the statement. Null means no COLLATE clause.
const char* collationOf(SortDescriptor::Comparison comparison) {
    switch (comparison) {
        case SortDescriptor::Comparison::Compare:
            return nullptr;
        case SortDescriptor::Comparison::CaseInsensitiveCompare:
            return "PF_NOCASE";
        case SortDescriptor::Comparison::LocalizedCompare:
            return "PF_LOCALIZED";
        case SortDescriptor::Comparison::LocalizedCaseInsensitiveCompare:
            return "PF_LOCALIZED_NOCASE";
        case SortDescriptor::Comparison::LocalizedStandardCompare:
            return "PF_STANDARD";
    }
    return nullptr;
}

// Called for the four orderings only; the default merely completes the switch.
const char* sqlOperator(Predicate::Operator op) {
    switch (op) {
        case Predicate::Operator::Less:
            return "<";
        case Predicate::Operator::LessOrEqual:
            return "<=";
        case Predicate::Operator::Greater:
            return ">";
        case Predicate::Operator::GreaterOrEqual:
            return ">=";
        default:
            return "=";
    }
}

// Whether a comparison holds for no object whose value at its key path is
// nil: what an absent to-one on the way gives in an outer join.
bool fetchJoinRejectsNil(const BoundPredicate& p) {
    using Op = Predicate::Operator;
    // A comparison decided in advance has the same answer for every row, so it says nothing about
    // whether the related row exists.
    if (p.decided >= 0) return false;
    if (p.op == Op::NotEqual) return false;
    if (p.op == Op::Equal) return p.constant.hasValue();
    // Orderings, string tests and IN are false for nil (constants are never nil there).
    return true;
}

// Collects the relationship paths that may be joined inner. Only AND is descended into: under OR
// or NOT a row without the related object can still match, and an inner join would lose it.
void fetchJoinRequiredPaths(const BoundPredicate& p, std::set<std::string>& out) {
    if (p.kind == Predicate::Kind::And) {
        for (auto& c : p.children) fetchJoinRequiredPaths(c, out);
        return;
    }
    if (p.kind != Predicate::Kind::Comparison || p.path.hops.empty() || !fetchJoinRejectsNil(p)) return;
    std::string prefix;
    // Each step on the way is needed too: for the hops dept and boss, both "dept." and
    // "dept.boss." go in.
    for (auto* hop : p.path.hops) {
        prefix += hop->name() + ".";
        out.insert(prefix);
    }
}

}  // namespace

// Turns a plan into SQL pieces in a fixed order. The inner-join paths are settled first, because a
// join's kind is fixed when column() first crosses it. Then come the conditions, sort keys,
// properties and groupings, each of which may add joins, and last the FROM text that gathers those
// joins. Parameters are pushed while the WHERE text is written, so moving a piece of that text
// without its value would bind the wrong constant.
bool SQLiteStore::compile(const FetchPlan& plan, Compiled& out, ErrorPtr*) const {
    const TableLayout& table = tableOf(*plan.entity);
    std::map<std::string, std::string> aliases;  // relationship path -> alias
    std::string joins;
    // Relationship paths joined inner (filled in below, before any SQL is made).
    std::set<std::string> required;

    // The column for a key path, joining the tables its hops cross.
    auto column = [&](const BoundKeyPath& path, bool entityColumn = false) -> std::string {
        std::string alias = "t0";
        std::string prefix;
        const EntityDescription* at = plan.entity;
        for (auto* hop : path.hops) {
            const EntityLayout& el = layout(*at);
            const RelationshipLayout& rl =
                el.relationships[static_cast<std::size_t>(at->relationshipIndex(hop->name()))];
            const TableLayout& t = tableOf(*at);
            prefix += hop->name() + ".";
            auto it = aliases.find(prefix);
            // Each path is joined once and shared. With t0 as the fetched table, a filter on
            // dept.boss.name adds t1 for "dept." and t2 for "dept.boss."; a later sort on
            // dept.name finds t1 again.
            if (it == aliases.end()) {
                std::string next = "t" + std::to_string(aliases.size() + 1);
                joins += (required.count(prefix) ? " JOIN " : " LEFT JOIN ") +
                         quotedIdentifier(tableOf(*hop->destinationEntity()).name) + " AS " + next + " ON " + next +
                         ".pk = " + alias + "." + quotedIdentifier(t.columns[static_cast<std::size_t>(rl.column)].name);
                it = aliases.emplace(prefix, next).first;
            }
            alias = it->second;
            at = hop->destinationEntity();
        }
        // A path ending in the object itself compares by primary key, taken from the last table
        // joined.
        if (path.self) return alias + ".pk";
        const EntityLayout& el = layout(*path.entity);
        const TableLayout& t = tableOf(*path.entity);
        int c = -1;
        if (path.attribute >= 0) {
            c = el.attributes[static_cast<std::size_t>(path.attribute)].column;
        } else {
            auto& rl = el.relationships[static_cast<std::size_t>(path.relationship)];
            // A to-one is stored as two columns, the key of the destination and the number of its
            // entity; the flag picks the second.
            c = entityColumn ? rl.entityColumn : rl.column;
        }
        if (c < 0) return std::string("NULL");  // not stored (planning refuses such keys)
        return alias + "." + quotedIdentifier(t.columns[static_cast<std::size_t>(c)].name);
    };

    std::vector<Value>& binds = out.binds;
    // Must be called in the order the marks appear in the finished text, as they are bound by
    // position.
    auto param = [&](const Value& v) {
        binds.push_back(v);
        return std::string("?");
    };
    // Only identifiers of stored rows can equal a key column; temporary ones have no primary key
    // to compare.
    auto storedID = [](const Value& v) {
        auto id = v.objectAs<ManagedObjectID>();
        return id && !id->isTemporaryID();
    };

    // Writes one predicate node and its children as a SQL expression. The orderings and plain IN
    // guard against a NULL column so that they give 0 where SQL would give NULL, which keeps an
    // enclosing NOT in step with two-valued logic.
    std::function<std::string(const BoundPredicate&)> sqlOf = [&](const BoundPredicate& p) -> std::string {
        using Kind = Predicate::Kind;
        using Op = Predicate::Operator;
        switch (p.kind) {
            case Kind::True:
                return "1";
            case Kind::False:
                return "0";
            case Kind::And:
            case Kind::Or: {
                // An empty AND holds for every row and an empty OR for none.
                if (p.children.empty()) return p.kind == Kind::And ? "1" : "0";
                std::string s = "(";
                for (std::size_t i = 0; i < p.children.size(); ++i) {
                    if (i) s += p.kind == Kind::And ? " AND " : " OR ";
                    s += sqlOf(p.children[i]);
                }
                // The parentheses keep an OR inside an AND from being regrouped by SQL's
                // precedence.
                return s + ")";
            }
            case Kind::Not:
                return "(NOT " + sqlOf(p.children.front()) + ")";
            case Kind::KindOfEntity: {
                if (p.kinds.empty()) return "0";
                std::string s = "t0.ent IN (";
                for (std::size_t i = 0; i < p.kinds.size(); ++i)
                    s += (i ? "," : "") + std::to_string(p.kinds[i]->entityNumber());
                return s + ")";
            }
            case Kind::Comparison:
                break;
        }
        // Answered before column() runs, so a decided comparison adds no join.
        if (p.decided >= 0) return p.decided ? "1" : "0";
        bool objectKey = p.path.self || p.path.relationship >= 0;
        std::string col = column(p.path);
        // Hands the comparison to the SQL function pf_test, which gets the column, the constant,
        // the operator's number and the options. No index can serve it, so it is kept for tests
        // that SQL operators do not express.
        auto test = [&](const Value& constant, Op op) {
            return "pf_test(" + col + ", " + param(constant) + ", " + std::to_string(static_cast<int>(op)) + ", " +
                   std::to_string(p.options) + ")";
        };
        // String options have no meaning for primary keys, so object comparisons stay plain SQL
        // and can use an index.
        bool folded = (p.options & kSQLiteStoreFetchStringOptions) && !objectKey;
        switch (p.op) {
            case Op::Equal:
            case Op::NotEqual: {
                bool equal = p.op == Op::Equal;
                if (!p.constant.hasValue()) return col + (equal ? " IS NULL" : " IS NOT NULL");
                // No stored row points at an unsaved object or a non-identifier, so equality is
                // false for every row and inequality true, without a parameter.
                if (objectKey && !storedID(p.constant)) return equal ? "0" : "1";
                if (folded && p.constant.isString())
                    return equal ? test(p.constant, Op::Equal) : "(NOT " + test(p.constant, Op::Equal) + ")";
                // IS and IS NOT treat NULL as a value. With a nil column, "!= 5" is true, where
                // SQL's <> would give NULL and drop the row.
                return col + (equal ? " IS " : " IS NOT ") + param(p.constant);
            }
            case Op::Less:
            case Op::LessOrEqual:
            case Op::Greater:
            case Op::GreaterOrEqual:
                if (folded && p.constant.isString()) return test(p.constant, p.op);
                // Without the guard a nil price would make "price < 5" NULL, and NOT of that is
                // NULL too, so the row would be missing from both the test and its negation. With
                // it the test gives 0 and the negation 1.
                return "(" + col + " IS NOT NULL AND " + col + " " + sqlOperator(p.op) + " " + param(p.constant) + ")";
            case Op::BeginsWith:
            case Op::EndsWith:
            case Op::Contains:
            case Op::Like:
            case Op::Matches:
                return test(p.constant, p.op);
            case Op::In: {
                const Array& list = *p.constant.array();
                std::vector<const Value*> usable;
                for (auto& v : list) {
                    // For object keys, identifiers without a stored row are left out, as they
                    // could match nothing.
                    if (!objectKey || storedID(v)) usable.push_back(&v);
                }
                // With nothing left to look for, no row can match.
                if (usable.empty()) return "0";
                std::string s = "(";
                if (folded) {
                    // With string options IN becomes a chain of OR, one test per element: strings
                    // go through pf_test, other values compare directly.
                    for (std::size_t i = 0; i < usable.size(); ++i)
                        s += (i ? " OR " : "") +
                             (usable[i]->isString() ? test(*usable[i], Op::Equal) : col + " IS " + param(*usable[i]));
                    return s + ")";
                }
                s += col + " IS NOT NULL AND " + col + " IN (";
                for (std::size_t i = 0; i < usable.size(); ++i) {
                    if (i) s += ", ";
                    s += param(*usable[i]);
                }
                return s + "))";
            }
        }
        return "0";
    };

    // Whether the predicate, as a whole, asks for rows by value of an indexed
    // column: an equality or a list of values. `joined`: a column of a table
    // joined inner counts too, not only the fetched table's own.
    std::function<bool(const BoundPredicate&, bool)> findsByIndex = [&](const BoundPredicate& p, bool joined) -> bool {
        using Kind = Predicate::Kind;
        using Op = Predicate::Operator;
        if (p.kind == Kind::And)
            return std::any_of(p.children.begin(), p.children.end(),
                               [&](const BoundPredicate& c) { return findsByIndex(c, joined); });
        if (p.kind != Kind::Comparison || p.decided >= 0 || p.path.self) return false;
        if (!p.path.hops.empty()) {
            if (!joined) return false;
            std::string prefix;
            for (auto* hop : p.path.hops) {
                prefix += hop->name() + ".";
                // A column behind an outer join cannot be the starting point of the search, so
                // each hop must be among the inner ones. This reads the required set, which has to
                // be filled before the call with joined set to true.
                if (!required.count(prefix)) return false;
            }
        }
        if (p.op != Op::In && !(p.op == Op::Equal && p.constant.hasValue())) return false;
        const EntityLayout& el = layout(*p.path.entity);
        const TableLayout& at = tableOf(*p.path.entity);
        int c = -1;
        if (p.path.attribute >= 0) {
            // Ignoring case or accents sends strings through pf_test, which would have to look at
            // each row.
            if (p.options & kSQLiteStoreFetchStringOptions) return false;  // compared by function, not by index
            c = el.attributes[static_cast<std::size_t>(p.path.attribute)].column;
        } else if (p.path.relationship >= 0) {
            c = el.relationships[static_cast<std::size_t>(p.path.relationship)].column;
        }
        if (c < 0) return false;
        const ColumnLayout& col = at.columns[static_cast<std::size_t>(c)];
        if (col.indexed) return true;
        // A compound index helps only through its leading column: one on (last, first) finds rows
        // by last, not by first alone.
        return std::any_of(at.compoundIndexes.begin(), at.compoundIndexes.end(),
                           [&](const std::vector<std::string>& index) { return index.front() == col.name; });
    };

    // Relationship paths every matching object must have: crossed by a
    // comparison, in the predicate's top-level conjunction, that nil (what an
    // absent relationship gives in an outer join) never passes. Joined inner,
    // they give the same rows, and SQLite may start from the related table's
    // index instead of reading every row of the fetched kind. A fetch that
    // finds its rows by an index of its own table keeps its outer joins, so
    // that table stays the one read first.
    bool ownIndex = plan.predicate && findsByIndex(*plan.predicate, false);
    if (plan.predicate && !ownIndex) fetchJoinRequiredPaths(*plan.predicate, required);

    std::vector<std::string> conditions;
    auto entities = plan.entities();
    // When the plan covers the root entity's whole tree, the filter would drop nothing and is left
    // out.
    if (entities.size() != plan.entity->rootEntity()->selfAndDescendants().size()) {
        std::string s = "t0.ent IN (";
        for (std::size_t i = 0; i < entities.size(); ++i)
            s += (i ? "," : "") + std::to_string(entities[i]->entityNumber());
        s += ")";
        // Unweighted, the planner takes the kind's index (one entity: "ent = ?")
        // over a column's and reads every row of the kind; weighted as keeping
        // half the rows, the column's index is read instead.
        if (ownIndex || (plan.predicate && findsByIndex(*plan.predicate, true))) s = "likelihood(" + s + ", 0.5)";
        conditions.push_back(s);
    }
    if (plan.predicate) conditions.push_back(sqlOf(*plan.predicate));
    for (std::size_t i = 0; i < conditions.size(); ++i) out.where += (i ? " AND " : " WHERE ") + conditions[i];

    for (auto& s : plan.sorts) {
        out.order += out.order.empty() ? " ORDER BY " : ", ";
        out.order += column(s.path);
        if (const char* collation = collationOf(s.descriptor.comparison()))
            out.order += std::string(" COLLATE ") + collation;
        out.order += s.descriptor.ascending() ? " ASC" : " DESC";
    }
    // The primary key ends the order so that rows with equal sort keys have a fixed sequence.
    // Otherwise two pages cut by LIMIT and OFFSET could repeat or skip a row. Sorted by name
    // ascending, the text ends in "ASC, t0.pk", which fetchDictionaries relies on when it cuts the
    // key off again.
    out.order += out.order.empty() ? " ORDER BY t0.pk" : ", t0.pk";

    for (auto& p : plan.properties) {
        out.propertyColumns.push_back(column(p.path));
        // Calling column() again for the entity number adds no join, since the path already has
        // its alias.
        out.propertyEntityColumns.push_back(p.isRelationship ? column(p.path, true) : std::string());
    }
    for (auto& p : plan.groupBy) out.groupColumns.push_back(column(p.path));
    // Built last, because sorts, properties and groupings above may still have added joins.
    out.from = " FROM " + quotedIdentifier(table.name) + " AS t0" + joins;
    return true;
}

// Appends decoded rows to out in the plan's order. After a failure while stepping, the rows read
// up to then are still in out. With applyWindow false the limit and offset are ignored and all
// matching rows come back.
bool SQLiteStore::fetch(const FetchPlan& plan, bool applyWindow, std::vector<FetchedRow>& out, ErrorPtr* error) {
    Compiled c;
    if (!compile(plan, c, error)) return false;
    const TableLayout& table = tableOf(*plan.entity);
    std::string sql = "SELECT " + selectList(table, plan.includesPropertyValues) + c.from + c.where + c.order;
    bool window = applyWindow && (plan.limit || plan.offset);
    if (window) sql += " LIMIT ? OFFSET ?";
    Statement st = db_.prepare(sql, error);
    if (!st) return false;
    int index = 1;
    for (auto& v : c.binds) st.bind(index++, v);
    if (window) {
        // SQLite takes an OFFSET only together with a LIMIT, and a negative limit means none. An
        // offset of 20 alone runs as LIMIT -1 OFFSET 20.
        st.bindInt(index++, plan.limit ? static_cast<long long>(plan.limit) : -1);
        st.bindInt(index++, static_cast<long long>(plan.offset));
    }
    reserveForLimit(out, window, plan.limit);
    int rc;
    // Holds the registry's mutex for the whole loop, which saves a lock per row. The mutex is not
    // recursive, so decoding must get identifiers through the batch; calling ids_.permanent here
    // would deadlock.
    IDRegistry::Batch batch(ids_);
    while ((rc = st.step()) == SQLITE_ROW) {
        // The row is decoded in place at the end of the vector and taken off again when decodeRow
        // turns it down, so out can grow by fewer rows than SQLite returned.
        if (!decodeRow(st, plan.includesPropertyValues, out.emplace_back(), &batch)) out.pop_back();
    }
    if (rc != SQLITE_DONE) {
        if (error) *error = db_.lastError(rc, "fetch");
        return false;
    }
    return true;
}

// Counts the rows that fetch would select, without reading them. The sort is left out, as it
// cannot change a count.
bool SQLiteStore::count(const FetchPlan& plan, std::size_t& out, ErrorPtr* error) {
    Compiled c;
    if (!compile(plan, c, error)) return false;
    bool window = plan.limit || plan.offset;
    // The window has to cut rows inside a subquery; applied to COUNT(*) directly it would act on
    // the single result row. With 50 matches, limit 20 and offset 40 the answer is 10.
    std::string sql = window ? "SELECT COUNT(*) FROM (SELECT t0.pk" + c.from + c.where + " LIMIT ? OFFSET ?)"
                             : "SELECT COUNT(*)" + c.from + c.where;
    Statement st = db_.prepare(sql, error);
    if (!st) return false;
    int index = 1;
    for (auto& v : c.binds) st.bind(index++, v);
    if (window) {
        st.bindInt(index++, plan.limit ? static_cast<long long>(plan.limit) : -1);
        st.bindInt(index++, static_cast<long long>(plan.offset));
    }
    int rc = st.step();
    // A COUNT query gives exactly one row, so anything else is a failure.
    if (rc != SQLITE_ROW) {
        if (error) *error = db_.lastError(rc, "count");
        return false;
    }
    out = static_cast<std::size_t>(st.integer(0));
    return true;
}

// Fetches chosen properties and aggregates as dictionaries. The SELECT list, the firstColumn
// positions and the decoding loop must agree on how many columns each property takes.
bool SQLiteStore::fetchDictionaries(const FetchPlan& plan, std::vector<Dictionary>& out, ErrorPtr* error) {
    Compiled c;
    if (!compile(plan, c, error)) return false;
    using Function = Expression::Function;
    std::string select;
    // Result column of each property, in order.
    std::vector<int> firstColumn;
    // Next free result column. It runs ahead of the property index when relationships are present:
    // for name, a to-one dept, and age, the first columns are 0, 1 and 3.
    int next = 0;
    for (std::size_t i = 0; i < plan.properties.size(); ++i) {
        const BoundProperty& p = plan.properties[i];
        const std::string& col = c.propertyColumns[i];
        std::string expr;
        bool real = p.resultType == AttributeType::Double || p.resultType == AttributeType::Float;
        switch (p.function) {
            case Function::KeyPath:
                expr = col;
                break;
            case Function::Sum:
                // SUM over no values is NULL, so both forms turn that into zero: TOTAL gives 0.0,
                // COALESCE an integer 0. An integer SUM that overflows is an error in SQLite and
                // ends the fetch with false, while TOTAL goes on in floating point.
                expr = real ? "TOTAL(" + col + ")" : "COALESCE(SUM(" + col + "), 0)";
                break;
            case Function::Count:
                expr = "COUNT(" + col + ")";
                break;
            case Function::Min:
                expr = "MIN(" + col + ")";
                break;
            case Function::Max:
                expr = "MAX(" + col + ")";
                break;
            case Function::Average:
                expr = "AVG(" + col + ")";
                break;
        }
        select += (select.empty() ? "" : ", ") + expr;
        firstColumn.push_back(next++);
        // The entity number follows directly after the key, since both are needed to rebuild the
        // identifier.
        if (p.isRelationship && p.function == Function::KeyPath) {
            select += ", " + c.propertyEntityColumns[i];
            ++next;
        }
    }
    // Keeps the statement valid when no property was asked for. Nothing reads the column, so a
    // result row becomes an empty dictionary.
    if (select.empty()) select = "COUNT(*)";
    std::string sql = "SELECT " + select + c.from + c.where;
    if (!c.groupColumns.empty()) {
        sql += " GROUP BY ";
        for (std::size_t i = 0; i < c.groupColumns.size(); ++i) sql += (i ? ", " : "") + c.groupColumns[i];
        // Grouped results have no row of their own to order by.
        if (plan.sorts.empty()) {
            sql += " ORDER BY ";
            for (std::size_t i = 0; i < c.groupColumns.size(); ++i) sql += (i ? ", " : "") + c.groupColumns[i];
        } else {
            // Cuts the primary key tie-break, which belongs to no single row of a group. " ORDER
            // BY t0.name ASC, t0.pk" becomes " ORDER BY t0.name ASC". The search finds it because
            // sorts is not empty here, so compile wrote the key with a leading comma.
            sql += c.order.substr(0, c.order.rfind(", t0.pk"));
        }
    } else if (!plan.sorts.empty()) {
        sql += c.order;
    }
    bool window = plan.limit || plan.offset;
    if (window) sql += " LIMIT ? OFFSET ?";
    Statement st = db_.prepare(sql, error);
    if (!st) return false;
    int index = 1;
    for (auto& v : c.binds) st.bind(index++, v);
    if (window) {
        st.bindInt(index++, plan.limit ? static_cast<long long>(plan.limit) : -1);
        st.bindInt(index++, static_cast<long long>(plan.offset));
    }
    reserveForLimit(out, window, plan.limit);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        Dictionary row;
        for (std::size_t i = 0; i < plan.properties.size(); ++i) {
            const BoundProperty& p = plan.properties[i];
            int col = firstColumn[i];
            // A NULL leaves the key out of the dictionary, so MIN, MAX or AVG over no values shows
            // as a missing entry, not as zero.
            if (st.isNull(col)) continue;
            Value v;
            if (p.isRelationship && p.function == Function::KeyPath) {
                const EntityDescription* e = entityNumbered(st.integer(col + 1));
                // An entity number the model does not know leaves the property out and keeps the
                // rest of the row.
                if (!e) continue;
                // Takes the registry's lock for each identifier. That works because no Batch is
                // held in this loop.
                v = Value(ObjectPtr(ids_.permanent(e, st.integer(col))));
            } else if (p.function == Function::Count) {
                v = Value(st.integer(col));
            } else if (p.function == Function::KeyPath) {
                v = decodeAttribute(st, col, *p.path.attributeDescription());
            } else {
                // An aggregate has no stored attribute to decode by, so the property's declared
                // result type picks the accessor. Types without a case of their own are read as
                // floating point.
                switch (p.resultType) {
                    case AttributeType::Integer16:
                    case AttributeType::Integer32:
                    case AttributeType::Integer64:
                        v = Value(st.integer(col));
                        break;
                    case AttributeType::Boolean:
                        v = Value(st.integer(col) != 0);
                        break;
                    case AttributeType::Date:
                        // Dates are stored as seconds from the reference date, so the minimum or
                        // maximum of the column is itself such a number.
                        v = Value(Date(st.real(col)));
                        break;
                    case AttributeType::String:
                        v = Value(st.text(col));
                        break;
                    default:
                        v = Value(st.real(col));
                        break;
                }
            }
            row.set(p.name, std::move(v));
        }
        out.push_back(std::move(row));
    }
    // Rows read before the failure stay in out, so callers must go by the return value.
    if (rc != SQLITE_DONE) {
        if (error) *error = db_.lastError(rc, "fetch");
        return false;
    }
    return true;
}

}  // namespace pf::store_internal
