#pragma once

// The proxy calls most of the application observes through (the hidden
// observers of NSObject+KVOFlavour.h). The context argument is not used:
// the observer's change callback always receives kVLPrivateObserversContext.

#include <memory>
#include <string>

#include "app/foundation/NSObject+KVOFlavour.h"

void kvoProxyAddObserver(const std::shared_ptr<pf::Observable>& observed,
                         const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath,
                         unsigned options, void* context);
void kvoProxyRemoveObserver(const std::shared_ptr<pf::Observable>& observed, const pf::KeyValueObserver* observer,
                            const std::string& keyPath);
void kvoProxyRemoveObserverForAllKeyPaths(const std::shared_ptr<pf::Observable>& observed,
                                          const pf::KeyValueObserver* observer);
