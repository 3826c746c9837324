/*
 * Gives index paths their text forms and lets a boxed one be compared and hashed by its value.
 */
#include "platform/foundation/IndexPath.h"

#include <functional>

namespace pf {

std::string IndexPath::toString() const {
    return "[" + std::to_string(section) + ", " + std::to_string(row) + "]";
}

std::string IndexPathValue::description() const {
    return "<IndexPath " + std::to_string(path_.section) + " - " + std::to_string(path_.row) + ">";
}

bool IndexPathValue::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const IndexPathValue*>(&other);
    return o && o->path_ == path_;
}

std::size_t IndexPathValue::hash() const {
    // Agrees with isEqual(): equal paths hash alike. Section 1, row 2 hashes the number 1000005.
    return std::hash<long>()(path_.section * 1000003L + path_.row);
}

}  // namespace pf
