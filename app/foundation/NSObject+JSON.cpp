#include "app/foundation/NSObject+JSON.h"

#include "platform/foundation/JSON.h"

std::optional<std::string> JSONRepresentation(const pf::Value& object) {
    return pf::JSON::stringWithJSONObject(object);
}
