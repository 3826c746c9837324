#include "app/foundation/NSObject_KVOAdditions.h"

void kvoProxyAddObserver(const std::shared_ptr<pf::Observable>& observed,
                         const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath,
                         unsigned options, void* /*context*/) {
    vl_addObserver(observed, observer, keyPath, options);
}

void kvoProxyRemoveObserver(const std::shared_ptr<pf::Observable>& observed, const pf::KeyValueObserver* observer,
                            const std::string& keyPath) {
    vl_removeObserver(observed, observer, keyPath);
}

void kvoProxyRemoveObserverForAllKeyPaths(const std::shared_ptr<pf::Observable>& observed,
                                          const pf::KeyValueObserver* observer) {
    vl_removeObserver(observed, observer);
}
