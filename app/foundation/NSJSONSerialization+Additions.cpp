#include "app/foundation/NSJSONSerialization+Additions.h"

pf::Value JSONObjectWithDataProtected(const pf::Data* data, pf::JSONReadingOptions options, pf::ErrorPtr* error) {
    if (!data) return pf::Value();
    return pf::JSON::JSONObjectWithData(*data, options, error);
}
