/*
 * Renders a fetch request as one line of text for reading, with unset parts left out.
 */
#include "platform/store/FetchRequest.h"

namespace pf {

std::string FetchRequest::description() const {
    std::string out = "<FetchRequest entity: " + entityName_;
    if (predicate_) out += "; predicate: (" + predicate_->predicateFormat() + ")";
    if (!sortDescriptors_.empty()) {
        out += "; sort:";
        for (auto& s : sortDescriptors_) out += " " + s.key() + (s.ascending() ? " asc" : " desc");
    }
    // Zero is skipped, so a limit of 20 without an offset adds only "; limit: 20".
    if (limit_) out += "; limit: " + std::to_string(limit_);
    if (offset_) out += "; offset: " + std::to_string(offset_);
    return out + ">";
}

}  // namespace pf
