// libFuzzer target for the relay's stored records: the device-list blob (as
// stored, and its plain form under a known key) and invitation list items.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/Invitation.h"
#include "relay/core/usercred/UserCipher.h"

using namespace Kesp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    const std::uint8_t keyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    tqDynaByteBuffer key(keyBytes, sizeof keyBytes);
    tqDynaByteBuffer input(data, static_cast<int>(size));

    std::vector<tqDeviceItem> items;
    (void)DeviceList::loadFromBinary(items, input, &key);
    (void)DeviceList::loadFromBinary(items, input, nullptr);
    // The input as the plain list inside the block, so the decoding sees it as it is.
    tqDynaByteBuffer block;
    if (tqUcBlockCipher(input, block, &key)) {
        items.clear();
        if (DeviceList::loadFromBinary(items, block, &key)) {
            tqDynaByteBuffer again;
            (void)DeviceList::saveToBinary(items, again, &key);
        }
    }

    Invitation invitation;
    (void)loadInvitationFromBuffer(input, invitation);
    std::vector<tqDynaByteBuffer> list{input, input};
    std::vector<Invitation> invitations;
    (void)loadInvitationListFromByfferList(list, invitations);
    return 0;
}
