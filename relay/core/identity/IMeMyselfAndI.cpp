#include "relay/core/identity/IMeMyselfAndI.h"

#include <mutex>

#include "relay/core/crypto/ICertificate.h"
#include "relay/core/crypto/IKey.h"
#include "relay/core/identity/IMeMyselfAndI_blank.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

namespace Kesp {
namespace {

std::mutex instanceMutex;
IMeMyselfAndI* mmmInstance = nullptr;
int useCount = 0;

}  // namespace

IMeMyselfAndI* IMeMyselfAndI::GetInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!mmmInstance) mmmInstance = new IMeMyselfAndI_blank();
    ++useCount;
    return mmmInstance;
}

void IMeMyselfAndI::FreeInstance(IMeMyselfAndI* me) {
    if (!me) return;
    std::lock_guard<std::mutex> lock(instanceMutex);
    KESP_ASSERT(me == mmmInstance);
    if (--useCount == 0) {
        delete mmmInstance;
        mmmInstance = nullptr;
    }
}

int IMeMyselfAndI::myCertificate(ICertificate& output) {
    IMM_blob blob;
    const int status = myCertificate_impl(blob);
    if (status != 0) return status;
    return output.readFromBuffer(blob.bytes.data(), static_cast<int>(blob.bytes.size())) ? 0 : 1;
}

int IMeMyselfAndI::myPrivateKey(IKey& output) {
    IMM_blob blob;
    const int status = myPrivateKey_impl(blob);
    if (status != 0) return status;
    return output.readFromBuffer(blob.bytes.data(), static_cast<int>(blob.bytes.size()), true);
}

}  // namespace Kesp
