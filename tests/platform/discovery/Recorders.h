/*
 * Turns delegate callbacks into short strings that a test can compare in order. Each callback goes
 * through a private note, which appends the text and the calling thread's id together, so entry i
 * of events and entry i of threads describe the same call. The vectors have no lock, so a reader
 * on another thread must first make sure that the callbacks have finished.
 */
#pragma once

// Delegates that write down what a browser or a service tells them, and on
// which thread, for the discovery tests.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/NetService.h"
#include "platform/net/NetServiceBrowser.h"

namespace pftest {

inline long errorCode(const pf::Dictionary& errorDict) {
    const pf::Value& v = errorDict[pf::kNetServicesErrorCode];
    // Any value that is not a number comes out as 0, so an event ending in 0 does not prove that a
    // zero was sent.
    return v.isNumber() ? static_cast<long>(v.integerValue()) : 0;
}

class BrowserRecorder final : public pf::NetServiceBrowserDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::shared_ptr<pf::NetService>> found;
    std::vector<std::thread::id> threads;
    /// Called after a find is recorded (a test's reaction, such as stop()).
    std::function<void(pf::NetServiceBrowser&, const std::shared_ptr<pf::NetService>&)> onFind;

    void willSearch(pf::NetServiceBrowser&) override { note("willSearch"); }
    void didNotSearch(pf::NetServiceBrowser&, const pf::Dictionary& e) override {
        note("didNotSearch " + std::to_string(errorCode(e)));
    }
    void didFindService(pf::NetServiceBrowser& b, const std::shared_ptr<pf::NetService>& s, bool more) override {
        // The ending shows the `more` flag: a service named A gives "found A +" when it is set and
        // "found A" when it is not.
        note("found " + s->name() + (more ? " +" : ""));
        found.push_back(s);
        // Runs last, so the find is already recorded when the test reacts, and a callback set off
        // from inside the reaction is noted after it.
        if (onFind) onFind(b, s);
    }
    void didRemoveService(pf::NetServiceBrowser&, const std::shared_ptr<pf::NetService>& s, bool more) override {
        note("removed " + s->name() + (more ? " +" : ""));
        removed.push_back(s);
    }
    void didStopSearch(pf::NetServiceBrowser&) override { note("stopped"); }

    std::vector<std::shared_ptr<pf::NetService>> removed;

private:
    void note(std::string e) {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
};

class ServiceRecorder final : public pf::NetServiceDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;

    void willResolve(pf::NetService&) override { note("willResolve"); }
    void didResolveAddress(pf::NetService&) override { note("resolved"); }
    void didNotResolve(pf::NetService&, const pf::Dictionary& e) override {
        note("notResolved " + std::to_string(errorCode(e)));
    }
    void didStop(pf::NetService&) override { note("stopped"); }

    // back() on an empty vector is undefined, so before the first event this gives an empty
    // string.
    std::string last() const { return events.empty() ? std::string() : events.back(); }

private:
    void note(std::string e) {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
};

}  // namespace pftest
