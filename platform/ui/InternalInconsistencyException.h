#pragma once

#include <stdexcept>
#include <string>

namespace pf {

/// What the kit raises where the platform raises its internal-inconsistency
/// exception: a batch update whose counts disagree with the data source, a
/// scroll to a row that does not exist, a cell the data source did not give.
/// The call that raises it has changed nothing.
class InternalInconsistencyException : public std::logic_error {
public:
    explicit InternalInconsistencyException(const std::string& reason) : std::logic_error(reason) {}
    std::string reason() const { return what(); }
};

}  // namespace pf
