#include <gtest/gtest.h>

#include "app/http/RQEHTTPRequest.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

// A redirect to a scheme the engine does not fetch is the bad URL's failure,
// whatever the proxy set-up would say of such a URL.
TEST(RQERedirectSchemes, ARedirectToAnotherSchemeFailsAsABadURL) {
    MisbehavingServer server;
    for (const std::string code : {"302", "307"}) {
        for (const std::string location : {"file:///etc/passwd", "ftp://127.0.0.1/file", "FILE:/etc/hosts"}) {
            SCOPED_TRACE(code + " " + location);
            auto request = RQEHTTPRequest::requestWithURL(url(server.url("/redirect-to/" + code + "?" + location)));
            auto delegate = runToEnd(request);
            ASSERT_NE(request->error(), nullptr);
            EXPECT_EQ(request->error()->code(), RQEErrorCodeBadRequest);
            EXPECT_EQ(request->error()->localizedDescription(), "Unable to create request (bad url?)");
            EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
            EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 0u);
        }
    }
}

}  // namespace
