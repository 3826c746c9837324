/*
 * Holds the outcome of a backup and writes it in two forms, a dictionary and a ready line of JSON
 * text. Both read the same fields, so the setters must have run before either is asked for.
 */
#include "app/webservice/VLBrisolaIFTTBackupStatus.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"

namespace {

// The phone's name is user text: quotes and backslashes must not break the JSON.
std::string escaped(const std::string& text) {
    // A bare string is not a JSON object or array, hence the fragments option. The name Ann "A"
    // comes back in quotes as "Ann \"A\"", and cutting the outer pair leaves Ann \"A\" for the
    // template.
    const std::optional<std::string> quoted = pf::JSON::stringWithJSONObject(
        pf::Value(text), pf::kJSONWritingFragmentsAllowed | pf::kJSONWritingWithoutEscapingSlashes);
    // Below two characters, size() - 2 would wrap around; an empty text keeps the line valid JSON.
    if (!quoted || quoted->size() < 2) return {};
    return quoted->substr(1, quoted->size() - 2);
}

}  // namespace

std::shared_ptr<VLBrisolaIFTTBackupStatus> VLBrisolaIFTTBackupStatus::initWithStatus(bool status) {
    return std::shared_ptr<VLBrisolaIFTTBackupStatus>(new VLBrisolaIFTTBackupStatus(status));
}

pf::Dictionary VLBrisolaIFTTBackupStatus::dictionaryObject() const {
    pf::Dictionary out;
    out.set("status", pf::Value(status_));
    out.set("device_name", pf::Value(deviceName_));
    out.set("device_model", pf::Value(deviceModel_));
    out.set("size", pf::Value(static_cast<long long>(size_)));
    out.set("item_count", pf::Value(static_cast<long long>(itemCount_)));
    return out;
}

std::string VLBrisolaIFTTBackupStatus::flatRepresentation() const {
    // The status and both numbers stand without quotes, the two texts inside them.
    return pf::format(R"({"status":%@,"device_model":"%@","device_name":"%@","size":%@, "item_count":%@})",
                      status_ ? "true" : "false", escaped(deviceModel_), escaped(deviceName_), std::to_string(size_),
                      std::to_string(itemCount_));
}
