#pragma once

// What the list rows and thumbnail tiles read of the services around them:
// the device's file-operation gate, the connection's device kind and hosted
// agent, the application delegate's playing song, the tablet's search
// content type and the application state. `current()` is the installed
// environment (tests install fakes), else the landed services themselves.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Observable.h"

class VLCellEnvironment {
public:
    virtual ~VLCellEnvironment() = default;
    static std::shared_ptr<VLCellEnvironment> current();

    virtual bool isFileControlOperationSupported() const;
    virtual bool isConnectedToNASDevice() const;
    virtual long connectedZRVType() const;
    /// A hosted-service device is selected.
    virtual bool hasSelectedAgent() const;
    /// The application delegate, observed for its playing song; none without one.
    virtual std::shared_ptr<pf::Observable> applicationDelegate() const;
    virtual std::optional<std::string> URLOfCurrentlyPlayedSong() const;
    /// The tablet main screen's search content type; none on the phone.
    virtual std::optional<unsigned long> searchContentType() const;
    virtual bool applicationIsActive() const;
    virtual bool isTabletIdiom() const;
};

using VLCellEnvironmentProvider = VLServiceProvider<VLCellEnvironment>;
