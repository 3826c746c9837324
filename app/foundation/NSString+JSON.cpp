#include "app/foundation/NSString+JSON.h"

#include "platform/foundation/JSON.h"

pf::Value JSONValue(std::string_view text) {
    return pf::JSON::JSONObjectWithString(text);
}
