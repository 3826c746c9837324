/*
 * Decides a single comparison between two in-memory values and answers plain true or false. The
 * operator picks the branch: equality and list membership go through equalWithOptions, the
 * orderings pass the ordered check before compareWithOptions, and the string tests need a string
 * on both sides. Nil or mismatched kinds therefore end in an answer instead of an error. Nothing
 * is kept between calls.
 */
#include "platform/store/internal/PredicateEvaluation.h"

#include "platform/store/internal/Text.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

namespace {

constexpr unsigned kStringOptions = Predicate::CaseInsensitive | Predicate::DiacriticInsensitive;

bool equalWithOptions(const Value& lhs, const Value& rhs, unsigned options) {
    if (!rhs.hasValue()) return !lhs.hasValue();
    if ((options & kStringOptions) && lhs.isString() && rhs.isString())
        return foldString(*lhs.string(), options) == foldString(*rhs.string(), options);
    return valuesEqual(lhs, rhs);
}

// Only pairs of like kind have an order. Nil, or a mix such as the string "5" against the number
// 7, makes all four orderings false, so <= and > can both fail for one pair.
bool ordered(const Value& a, const Value& b) {
    if (!a.hasValue() || !b.hasValue()) return false;
    if (a.isNumber() && b.isNumber()) return true;
    if (a.isString() && b.isString()) return true;
    if (a.isDate() && b.isDate()) return true;
    if (a.isData() && b.isData()) return true;
    return false;
}

int compareWithOptions(const Value& lhs, const Value& rhs, unsigned options) {
    if ((options & kStringOptions) && lhs.isString() && rhs.isString()) {
        int c = foldString(*lhs.string(), options).compare(foldString(*rhs.string(), options));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return compareValues(lhs, rhs);
}

}  // namespace

bool evaluateComparison(const Value& lhs, Predicate::Operator op, const Value& rhs, unsigned options) {
    using Op = Predicate::Operator;
    switch (op) {
        case Op::Equal:
            return equalWithOptions(lhs, rhs, options);
        case Op::NotEqual:
            return !equalWithOptions(lhs, rhs, options);
        case Op::Less:
        case Op::LessOrEqual:
        case Op::Greater:
        case Op::GreaterOrEqual: {
            if (!ordered(lhs, rhs)) return false;
            int c = compareWithOptions(lhs, rhs, options);
            return op == Op::Less ? c < 0 : op == Op::LessOrEqual ? c <= 0 : op == Op::Greater ? c > 0 : c >= 0;
        }
        case Op::BeginsWith:
        case Op::EndsWith:
        case Op::Contains:
        case Op::Like:
        case Op::Matches: {
            if (!lhs.isString() || !rhs.isString()) return false;
            // The regex gets both strings unfolded: folding a pattern could turn a class such as
            // \D into \d.
            if (op == Op::Matches) return regexMatches(*lhs.string(), *rhs.string(), options);
            std::string v = foldString(*lhs.string(), options);
            std::string p = foldString(*rhs.string(), options);
            if (op == Op::BeginsWith) return v.compare(0, p.size(), p) == 0 && v.size() >= p.size();
            // The size check must come first: with v of 2 bytes and p of 3 the subtraction would
            // wrap, and compare throws for a start past the end.
            if (op == Op::EndsWith) return v.size() >= p.size() && v.compare(v.size() - p.size(), p.size(), p) == 0;
            if (op == Op::Contains) return v.find(p) != std::string::npos;
            return likeMatches(v, p);
        }
        case Op::In: {
            const Array* list = rhs.array();
            if (!list || !lhs.hasValue()) return false;
            for (const Value& element : *list) {
                // Nil elements are passed over, so a list holding nil matches no extra value.
                if (element.hasValue() && equalWithOptions(lhs, element, options)) return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace pf::store_internal
