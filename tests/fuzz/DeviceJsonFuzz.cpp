// libFuzzer target for the device's JSON replies: the body is read as a reply
// and through every accessor the web-service calls use, and written back.
#include <cstddef>
#include <cstdint>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pf::Data body(data, data + size);
    VLDeviceReply reply = VLDeviceReply::parse(body);
    (void)reply.isOK();
    (void)reply.data();
    for (const pf::Value& item : reply.items()) (void)item["name"].stringValue();
    (void)reply.count();
    (void)reply.countValue();
    (void)reply.message();
    if (auto error = reply.deviceError()) (void)error->description();
    (void)bodyText(body);

    for (pf::JSONReadingOptions options : {pf::kJSONReadingFragmentsAllowed, pf::kJSONReadingMutableContainers}) {
        pf::ErrorPtr error;
        pf::Value v = JSONObjectWithDataProtected(&body, options, &error);
        if (v.isNone()) {
            if (!error) __builtin_trap();  // a refusal always says why
            continue;
        }
        if (pf::JSON::isValidJSONObject(v)) {
            auto written = pf::JSON::dataWithJSONObject(v);
            if (!written || pf::JSON::JSONObjectWithData(*written).isNone()) __builtin_trap();  // ours reads back
        }
    }
    return 0;
}
