#pragma once

// A white root screen drawn and served on a free port of the loopback
// address, for tests that talk to the screen server as its pages do.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/ScreenServer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace screentest {

class ServedScreenTest : public ::testing::Test {
protected:
    /// After the kit's reset: the root shown, its frames served.
    void serveScreen() {
        root_ = pf::ViewController::create();
        root_->view()->setBackgroundColor(pf::Color::whiteColor());
        pf::UITestDriver::showRoot(root_);
        renderer_ = std::make_unique<pf::ScreenRenderer>();
        input_ = std::make_unique<pf::ScreenInput>();
        std::string error;
        server_ = pf::ScreenServer::start("127.0.0.1", 0, *renderer_, *input_, &error);
        ASSERT_TRUE(server_) << error;
        port_ = server_->port();
        pf::UITestDriver::runUntilIdle();
    }
    void stopServing() {
        server_.reset();
        input_.reset();
        renderer_.reset();
    }
    std::string host() const { return localHost(port_); }
    std::string origin() const { return "http://" + host(); }

    std::shared_ptr<pf::ViewController> root_;
    std::unique_ptr<pf::ScreenRenderer> renderer_;
    std::unique_ptr<pf::ScreenInput> input_;
    std::unique_ptr<pf::ScreenServer> server_;
    int port_ = 0;
};

}  // namespace screentest
