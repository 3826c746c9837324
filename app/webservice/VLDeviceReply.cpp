#include "app/webservice/VLDeviceReply.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Strings.h"

VLDeviceReply VLDeviceReply::parse(const pf::Data& body) {
    if (body.empty()) return VLDeviceReply();
    return VLDeviceReply(JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers));
}

bool VLDeviceReply::isOK() const {
    if (!parsed_.isDictionary()) return false;
    const std::string* stat = parsed_[kVLWSStat].string();
    return stat && pf::lowercaseString(*stat) == kVLWSOkLowercase;
}

pf::Array VLDeviceReply::items() const {
    const pf::Array* a = data()[kVLWSItems].array();
    return a ? *a : pf::Array();
}

bool VLDeviceReply::hasMalformedItems() const {
    const pf::Value& items = data()[kVLWSItems];
    return items.hasValue() && !items.isArray();
}

pf::ErrorPtr VLDeviceReply::listingError() const {
    if (!isOK() || !hasMalformedItems()) return deviceError();
    return pf::Error::create(pf::kCocoaErrorDomain, pf::kPropertyListReadCorruptError,
                             {{pf::kLocalizedDescriptionKey,
                               "The device's listing reply is malformed: its items are "
                               "not a list."}});
}

pf::Value VLDeviceReply::count() const {
    const pf::Value& c = data()[kVLWSCount];
    return c.hasValue() ? c : pf::Value();
}

long long VLDeviceReply::countValue() const {
    return data()[kVLWSCount].integerValue();
}

pf::ErrorPtr VLDeviceReply::deviceError() const {
    return quillonErrorFromDictionary(parsed_);
}

std::string bodyText(const pf::Data& body) {
    const std::string_view raw(reinterpret_cast<const char*>(body.data()), body.size());
    return pf::utf8(pf::utf16(VLLogExcerpt(raw)));
}
