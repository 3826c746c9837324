#include "relay/core/usercred/tqTokenByteBuffer.h"

#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/tqUCTokens.h"

#include <cstring>

namespace Kesp {

tqTokenByteBuffer::tqTokenByteBuffer() {
    (void)setCapacity(kInitialCapacity);
}

bool tqTokenByteBuffer::packTokens(const std::string& code, std::initializer_list<tqUCTokenBase*> fields) {
    if (code.size() != 4 || fields.size() > 6) return false;
    size_t estimate = 0;
    for (tqUCTokenBase* f : fields) {
        switch (f->type()) {
            case TQ_TYPE_UINT32:
                estimate += 12;
                break;
            case TQ_TYPE_UINT8:
                estimate += 9;
                break;
            case TQ_TYPE_STRING:
                estimate += static_cast<std::string*>(f->getPointer())->size() + 9;
                break;
            case TQ_TYPE_BYTEBUFFER:
                estimate += static_cast<size_t>(static_cast<tqByteBuffer*>(f->getPointer())->size()) + 9;
                break;
            default:
                Logger::Warning("oops", "Unsupported type specified");
                return false;
        }
    }
    if (!setCapacity(static_cast<int>(estimate + 40))) return false;
    tqSerialize writer(getPointer() + kHeaderSize, static_cast<uint32_t>(estimate + 32));
    static const uint8_t kNothing = 0;
    for (tqUCTokenBase* f : fields) {
        switch (f->type()) {
            case TQ_TYPE_UINT32:
                (void)writer.writeAsUint32_t(f->tag(), *static_cast<uint32_t*>(f->getPointer()));
                break;
            case TQ_TYPE_UINT8:
                (void)writer.writeAsUint8_t(f->tag(), *static_cast<uint8_t*>(f->getPointer()));
                break;
            case TQ_TYPE_STRING:
                (void)writer.writeAsString(f->tag(), *static_cast<std::string*>(f->getPointer()));
                break;
            default: {
                const auto* b = static_cast<tqByteBuffer*>(f->getPointer());
                (void)writer.rawWrite(f->tag(), b->size() > 0 ? b->getPointer() : &kNothing, b->size());
                break;
            }
        }
    }
    // Padding: a 4-byte tag, a 1-byte length, 1 to 16 zero bytes.
    const int used = writer.used();
    if (used >= 0) {
        const int r = used % 16;
        const int c = r < 3 ? 8 - r : 24 - r;
        static const uint8_t zeros[16] = {};
        (void)writer.rawWrite(tqTag("PADD"), zeros, c - 5);
    }
    if (!writer.isValid()) {
        Logger::Warning("oops", "UC_writeMessage : buffer probably exceeded!");
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(writer.used());
    uint8_t* p = getPointer();
    p[0] = 'G';
    p[1] = static_cast<uint8_t>(length >> 16);
    p[2] = static_cast<uint8_t>(length >> 8);
    p[3] = static_cast<uint8_t>(length);
    std::memcpy(p + 4, code.data(), 4);
    return setSize(static_cast<int>(length + kHeaderSize));
}

}  // namespace Kesp
