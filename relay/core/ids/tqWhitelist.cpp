#include "relay/core/ids/tqWhitelist.h"

#include "relay/core/ids/WhitelistDefault.h"

namespace Kesp {

tqWhitelist* tqWhitelist::GetInstance() {
    return new WhitelistDefault();
}

void tqWhitelist::FreeInstance(tqWhitelist* whitelist) {
    delete whitelist;
}

}  // namespace Kesp
