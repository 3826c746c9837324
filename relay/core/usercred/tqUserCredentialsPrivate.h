#pragma once

#include "relay/core/usercred/tqUC_impl.h"

namespace Kesp {

/// The links behind the two session handles.
class tqUserCredentialsAnonymous_private final : public tqUC_impl {
public:
    using tqUC_impl::tqUC_impl;
};

class tqUserCredentialsAuthenticated_private final : public tqUC_impl {
public:
    using tqUC_impl::tqUC_impl;
};

}  // namespace Kesp
