#include "relay/core/usercred/tqTokenMappedByteBuffer.h"

#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/usercred/tqUCTokens.h"

#include <vector>

namespace Kesp {

tqTokenMappedByteBuffer::tqTokenMappedByteBuffer(uint8_t* p, int length) : tqMappedByteBuffer(p, length) {
    (void)setSize(length);
}

bool tqTokenMappedByteBuffer::unpackTokens(std::string& code, std::initializer_list<tqUCTokenBase*> fields) const {
    if (size() < 8) return false;
    code.assign(reinterpret_cast<const char*>(getPointer() + 4), 4);
    if (size() == 8) return fields.size() == 0;
    std::vector<TQ_PARAM_DESC> table;
    for (tqUCTokenBase* f : fields) table.push_back({f->tag(), f->type(), f->getPointer(), false, nullptr});
    const uint8_t* padding = nullptr;
    uint32_t paddingSize = 0;
    table.push_back(TQ_PARAM_DESC::pointer(tqTag("PADD"), &padding, &paddingSize));
    tqDeserialize reader(getPointer() + 8, static_cast<uint32_t>(size() - 8));
    return reader.multiRead(table);
}

}  // namespace Kesp
