// libFuzzer target for keyed archives: any bytes are decoded as a value tree
// and with one allowed class, and what decodes is archived again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// A record with a name and an optional child, as stored items are.
class FuzzRecord : public pf::Object, public pf::Coding {
public:
    std::string classNameForArchiver() const override { return "FuzzRecord"; }
    void encodeWithCoder(pf::Dictionary& coder) const override {
        coder.set("name", name);
        if (child) coder.set("child", pf::Value(child));
    }
    static pf::ObjectPtr decode(const pf::Dictionary& coder, pf::ErrorPtr*) {
        auto name = coder["name"].string();
        if (!name) return nullptr;
        auto record = std::make_shared<FuzzRecord>();
        record->name = *name;
        const pf::Value& child = coder["child"];
        record->child = child.objectAs<FuzzRecord>();
        if (child.hasValue() && !record->child) return nullptr;
        return record;
    }

    std::string name;
    std::shared_ptr<FuzzRecord> child;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        pf::KeyedUnarchiver::registerClass("FuzzRecord", &FuzzRecord::decode);
        return true;
    }();
    (void)registered;
    const pf::Data bytes(data, data + size);
    for (bool objects : {false, true}) {
        pf::ErrorPtr error;
        pf::Value v = objects ? pf::KeyedUnarchiver::unarchivedObjectOfClasses({"FuzzRecord"}, bytes, &error)
                              : pf::KeyedUnarchiver::unarchivedValue(bytes, &error);
        if (v.isNone()) {
            if (!error) __builtin_trap();  // a refusal always says why
            continue;
        }
        (void)pf::KeyedArchiver::archivedDataWithRootObject(v);
    }
    return 0;
}
