/*
 * Turns the device list into an enciphered blob and back. Saving serializes each device into its
 * own buffer, merges those pieces into one list element and enciphers the result through
 * tqUcBlockCipher. Loading runs the same path backwards: decipher, find the list, split it into
 * records, read three texts from each record. The functions keep no state between calls, so a blob
 * can be read back only under the key it was saved with.
 */
#include "relay/core/usercred/DeviceList.h"

#include <algorithm>
#include <memory>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/UserCipher.h"

namespace Kesp {
namespace {

constexpr const char* kDeviceListTag = "DeviceList";
// The writer and the reader share these tags. Changing one would make blobs that are already
// stored unreadable here.
constexpr uint32_t kList = tqTag("LIST");
constexpr uint32_t kItem = tqTag("ITEM");
constexpr uint32_t kDeviceId = tqTag("DVID");
constexpr uint32_t kFriendlyName = tqTag("FRNM");
constexpr uint32_t kCommercialName = tqTag("PRNM");
constexpr size_t kMinimumBuffer = 256;

}  // namespace

// Nothing is written to out before the cipher step, so a failure while serializing leaves it as it
// was.
bool DeviceList::saveToBinary(const std::vector<tqDeviceItem>& items, tqByteBuffer& out, const tqByteBuffer* key) {
    if (items.empty()) return out.setSize(0);

    // Each writer gets a raw pointer into one of these buffers. Growing the outer vector moves the
    // inner ones but leaves their heap blocks in place, so earlier pointers stay good. Being
    // declared before writers, the storage is also destroyed after them.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<std::unique_ptr<tqSerialize>> writers;
    size_t plainSize = 10;
    for (const tqDeviceItem& item : items) {
        const size_t fields =
            item.deviceIdAsString.size() + item.deviceFriendlyName.size() + item.deviceCommercialName.size();
        // The 40 bytes are room for framing on top of the texts. Texts of 236 bytes in total get
        // 276 bytes, while 60 bytes of text get the minimum of 256.
        storage.emplace_back(std::max(kMinimumBuffer, fields + 40));
        auto writer =
            std::make_unique<tqSerialize>(storage.back().data(), static_cast<uint32_t>(storage.back().size()));
        const char* failed = nullptr;
        if (!writer->writeAsString(kDeviceId, item.deviceIdAsString)) {
            failed = "cannot write deviceIdAsString";
        } else if (!writer->writeAsString(kFriendlyName, item.deviceFriendlyName)) {
            failed = "cannot write deviceFriendlyName";
        } else if (!writer->writeAsString(kCommercialName, item.deviceCommercialName)) {
            failed = "cannot write deviceCommercialName";
        }
        if (failed) {
            Logger::Warning(kDeviceListTag, "%s", failed);
            Logger::Warning(kDeviceListTag, "cannot serialize #");
            return false;
        }
        // Counts the bytes really written, not the buffer size, plus 10 for the item's own
        // framing. Items using 100 and 180 bytes give 10 + 110 + 190 = 310.
        plainSize += static_cast<size_t>(writer->used()) + 10;
        writers.push_back(std::move(writer));
    }

    std::vector<tqSerialize*> list;
    for (auto& w : writers) list.push_back(w.get());
    // The array is passed without a count, so this null marks its end.
    list.push_back(nullptr);
    tqDynaByteBuffer plain;
    if (!plain.setSize(static_cast<int>(std::max(kMinimumBuffer, plainSize)))) return false;
    tqSerialize writer(plain.getPointer(), static_cast<uint32_t>(plain.size()));
    if (!writer.writeAsListOfItems(kList, kItem, list.data())) {
        Logger::Warning(kDeviceListTag, "cannot merge items #");
        return false;
    }
    if (!writer.isValid()) {
        Logger::Warning(kDeviceListTag, "invalid output");
        return false;
    }
    // Cut to the bytes in use first, otherwise the unused tail of the buffer would be enciphered
    // too.
    if (!plain.setSize(writer.used()) || !tqUcBlockCipher(plain, out, key)) {
        Logger::Warning(kDeviceListTag, "cannot cipher");
        return false;
    }
    return true;
}

bool DeviceList::loadFromBinary(std::vector<tqDeviceItem>& items, const tqByteBuffer& blob, const tqByteBuffer* key) {
    // The decipher step refuses empty input, so the empty blob that stands for an empty list has
    // to be handled before it.
    if (blob.size() == 0) {
        items.clear();
        return true;
    }
    tqDynaByteBuffer plain;
    if (!tqUcBlockDecipher(blob, plain, key)) {
        Logger::Warning(kDeviceListTag, "cannot decipher");
        return false;
    }
    const uint8_t* listValue = nullptr;
    uint32_t listLength = 0;
    TQ_PARAM_DESC outer[] = {TQ_PARAM_DESC::pointer(kList, &listValue, &listLength)};
    tqDeserialize reader(plain.getPointer(), static_cast<uint32_t>(plain.size()));
    if (!reader.multiRead(outer)) {
        Logger::Warning(kDeviceListTag, "cannot deserialize");
        return false;
    }
    std::vector<TQ_CHUNK> records;
    tqDeserialize listReader(listValue, listLength);
    if (!listReader.split(records)) {
        Logger::Warning(kDeviceListTag, "cannot split items");
        return false;
    }

    // Placed after the last check on the blob as a whole, which is what keeps the caller's list
    // intact on the failures above. If record 2 is bad, records 0 and 1 remain in items and the
    // result is false.
    items.clear();
    for (size_t index = 0; index < records.size(); ++index) {
        tqDeviceItem item;
        TQ_PARAM_DESC fields[] = {
            TQ_PARAM_DESC::string(kDeviceId, &item.deviceIdAsString),
            TQ_PARAM_DESC::string(kFriendlyName, &item.deviceFriendlyName),
            TQ_PARAM_DESC::string(kCommercialName, &item.deviceCommercialName),
        };
        int read = 0;
        tqDeserialize itemReader(records[index].value, records[index].length);
        if (!itemReader.multiReadOptional(fields, read)) {
            Logger::Warning(kDeviceListTag, "Item deserialization failed");
            return false;
        }
        // The optional read tolerates absent fields, so presence is checked here. The bound must
        // match the length of fields. A log of 1/4 means that the fifth record has no friendly
        // name.
        for (int field = 0; field < 3; ++field) {
            if (!fields[field].found) {
                Logger::Warning(kDeviceListTag, "One of the fields was not found %d/%d", field,
                                static_cast<int>(index));
                return false;
            }
        }
        items.push_back(std::move(item));
    }
    return true;
}

}  // namespace Kesp
