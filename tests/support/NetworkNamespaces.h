#pragma once

// Two network namespaces made for one test, a "phone" and a "device", joined
// by a veth pair with multicast on, so that multicast DNS runs between them
// and nowhere else. They go when the object goes and, through a watchdog
// process, also when the test process dies however it ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pftest {

class ChildProcess;

class NamespacePair {
public:
    /// The pair, or none with `whyNot` set when the process may not make
    /// namespaces (then the test skips).
    static std::unique_ptr<NamespacePair> make(std::string* whyNot);
    ~NamespacePair();
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    /// Moves the calling thread into the phone namespace (sockets it makes
    /// from now on live there); leave() moves it back.
    bool enterPhone();
    void leave();

    /// `argv` run inside the device namespace.
    std::vector<std::string> inDevice(const std::vector<std::string>& argv) const;

    const std::string& phoneNamespace() const { return phone_; }
    const std::string& deviceNamespace() const { return device_; }
    const std::string& phoneInterface() const { return phoneIf_; }
    const std::string& deviceInterface() const { return deviceIf_; }
    /// The process that removes the pair once this process has ended; -1 when none started.
    int watchdogPid() const { return watchdogPid_; }
    static constexpr const char* kPhoneAddress = "10.77.0.1";
    static constexpr const char* kDeviceAddress = "10.77.0.2";

    NamespacePair();

private:
    std::string phone_, device_, phoneIf_, deviceIf_;
    int originalNamespace_ = -1;
    int watchdog_ = -1;  // write end of the watchdog's pipe
    int watchdogPid_ = -1;
    bool made_ = false;
};

/// The simulated device (tests/fixtures/simdevice) in the pair's device
/// namespace, announcing itself over multicast DNS as `name` from
/// kDeviceAddress with host name `host` (".local." added), until destroyed
/// (then it says goodbye). `extra` goes to the device as it stands
/// (--txt KEY=VALUE, --txt-hex HEX, --library DIR).
class AnnouncingSimDevice {
public:
    AnnouncingSimDevice(const NamespacePair& pair, const std::string& name, const std::vector<std::string>& extra = {},
                        const std::string& host = "simdevice");
    ~AnnouncingSimDevice();
    AnnouncingSimDevice(const AnnouncingSimDevice&) = delete;
    AnnouncingSimDevice& operator=(const AnnouncingSimDevice&) = delete;

    /// False when the device did not start or could not announce.
    bool running() const { return port_ != 0; }
    /// Its HTTP port (on the device namespace's loopback), the one announced.
    std::uint16_t port() const { return port_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

/// Runs `argv` and waits; its exit status (-1 when it could not run), with
/// its standard error in `errors` when asked for.
int runCommand(const std::vector<std::string>& argv, std::string* errors = nullptr);

}  // namespace pftest
