#pragma once

#include <vector>

#include "relay/core/usercred/tqDeviceItem.h"

namespace Kesp {

class tqByteBuffer;

/// The account's device list as the blob stored on the credentials server: an
/// empty list is an empty blob, otherwise the user block (under the given
/// 16-byte key, or the default cipher key) of one "LIST" element holding one
/// "ITEM" per device with "DVID", "FRNM" and "PRNM".
class DeviceList {
public:
    static bool saveToBinary(const std::vector<tqDeviceItem>& items, tqByteBuffer& out, const tqByteBuffer* key);
    /// `items` is untouched when the blob does not decipher or decode; a bad
    /// entry stops the load and keeps the entries before it.
    static bool loadFromBinary(std::vector<tqDeviceItem>& items, const tqByteBuffer& blob, const tqByteBuffer* key);
};

}  // namespace Kesp
