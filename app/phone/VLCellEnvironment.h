#pragma once

// What the list rows and thumbnail tiles read of the services around them:
// the device's file-operation gate, the connection's device kind and hosted
// agent, the application delegate's playing song, the tablet's search
// content type and the application state. `current()` is the installed
// environment (the composition installs VLCellAppEnvironment).

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Observable.h"

class VLCellEnvironment {
public:
    virtual ~VLCellEnvironment() = default;
    static std::shared_ptr<VLCellEnvironment> current();

    virtual bool isFileControlOperationSupported() const = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    virtual long connectedZRVType() const = 0;
    /// A hosted-service device is selected.
    virtual bool hasSelectedAgent() const = 0;
    /// The application delegate, observed for its playing song; none without one.
    virtual std::shared_ptr<pf::Observable> applicationDelegate() const = 0;
    virtual std::optional<std::string> URLOfCurrentlyPlayedSong() const = 0;
    /// The tablet main screen's search content type; none on the phone.
    virtual std::optional<unsigned long> searchContentType() const = 0;
    virtual bool applicationIsActive() const = 0;
    virtual bool isTabletIdiom() const = 0;
};

/// The environment the application runs with: the managers and screens themselves.
class VLCellAppEnvironment : public VLCellEnvironment {
public:
    bool isFileControlOperationSupported() const override;
    bool isConnectedToNASDevice() const override;
    long connectedZRVType() const override;
    bool hasSelectedAgent() const override;
    std::shared_ptr<pf::Observable> applicationDelegate() const override;
    std::optional<std::string> URLOfCurrentlyPlayedSong() const override;
    std::optional<unsigned long> searchContentType() const override;
    bool applicationIsActive() const override;
    bool isTabletIdiom() const override;
};

using VLCellEnvironmentProvider = VLServiceProvider<VLCellEnvironment>;
