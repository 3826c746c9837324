/*
 * Adapts VLTCPServer to the proxy interface of the video handler and installs a factory for it in
 * the provider. After installation, a proxy requested through the factory owns its own server and
 * forwards each call to it.
 */
#include "app/playback/VLRelayStreamingProxyInstall.h"

#include <memory>
#include <string>

#include "app/foundation/VLFileLog.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/transfers/streamingproxy/VLTCPServer.h"

namespace {

class TCPServerRelayProxy final : public VLRelayStreamingProxy {
public:
    explicit TCPServerRelayProxy(std::shared_ptr<VLTCPServer> server) : server_(std::move(server)) {}

    void start() override {
        // A failed start is logged and not reported to the caller, since the interface returns
        // nothing here.
        if (!server_->start())
            VLFileLog(VLLogLevelError, VLLogContextShowC, "The relay streaming proxy could not listen on port %d",
                      static_cast<int>(server_->port()));
    }
    void stop() override { server_->stop(); }
    int port() const override { return server_->port(); }
    void setMoviePlayerViewController(const std::shared_ptr<pf::MoviePlayerViewController>& player) override {
        server_->setMoviePlayerViewController(player);
    }
    // Its URLs carry the proxy's per-launch path token, without which it answers 404.
    std::string localURLForPath(const std::string& pathAndQuery) const override {
        return server_->localURLForPath(pathAndQuery);
    }

private:
    std::shared_ptr<VLTCPServer> server_;
};

class TCPServerRelayProxyFactory final : public VLRelayStreamingProxyFactory {
public:
    std::shared_ptr<VLRelayStreamingProxy> create(const std::string& name, int port) override {
        // The port has to fit 16 bits, as the cast drops the higher ones: 65537 would become 1. If
        // no server is made the result is null, which lets the proxy use its server without
        // checks.
        auto server = VLTCPServer::create(name, static_cast<std::uint16_t>(port));
        return server ? std::make_shared<TCPServerRelayProxy>(std::move(server)) : nullptr;
    }
};

}  // namespace

void VLInstallRelayStreamingProxy() {
    VLRelayStreamingProxyFactoryProvider::setCurrent(std::make_shared<TCPServerRelayProxyFactory>());
}

void VLUninstallRelayStreamingProxy() {
    // Clears the provider only while it holds this kind of factory, so one installed by other code
    // stays in place.
    if (std::dynamic_pointer_cast<TCPServerRelayProxyFactory>(VLRelayStreamingProxyFactoryProvider::current()))
        VLRelayStreamingProxyFactoryProvider::setCurrent(nullptr);
}
