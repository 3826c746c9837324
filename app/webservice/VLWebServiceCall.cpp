/*
 * Turns call parameters into "name=value" strings, keeping their order and any repeated names.
 */
#include "app/webservice/VLWebServiceCall.h"

#include "app/foundation/NSString_Additions+URLEncoding.h"

std::string VLWebServiceParameter::wireForm() const {
    switch (form) {
        case Form::Encoded:
            return name + "=" + encodedURLParameterString(value);
        case Form::DecodedThenEncoded:
            // An encoded "a%20b" becomes "a b" first, so its percent sign is not encoded again
            // into "a%2520b".
            return name + "=" + encodedURLString(decodedURLString(value));
        case Form::AsIs:
            break;
    }
    return name + "=" + value;
}

std::vector<std::string> VLWebServiceCall::wireParameters() const {
    std::vector<std::string> out;
    out.reserve(parameters.size());
    for (const VLWebServiceParameter& p : parameters) out.push_back(p.wireForm());
    return out;
}
