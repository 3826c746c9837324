#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Application.h"

/// Registers the calling thread with the remote-access library for a scope
/// when it is not registered yet (operation-queue workers come and go), and
/// unregisters it at the end only when it did so.
class VLRAThreadRegistration {
public:
    VLRAThreadRegistration() {
        if (Kesp::Application::instance() != nullptr && !Kesp::Application::isExternalThreadAlreadyRegistered()) {
            Kesp::Application::RegisterExternalThread();
            registered_ = true;
        }
    }
    ~VLRAThreadRegistration() { release(); }
    VLRAThreadRegistration(const VLRAThreadRegistration&) = delete;
    VLRAThreadRegistration& operator=(const VLRAThreadRegistration&) = delete;
    /// Unregisters now (before a completion runs).
    void release() {
        if (!registered_) return;
        registered_ = false;
        Kesp::Application::UnregisterExternalThread();
    }

private:
    bool registered_ = false;
};
