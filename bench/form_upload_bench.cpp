// The engine's side of bench/form_upload.sh: one multipart upload of a file
// from disk to the Python upload sink on loopback, which parses it with the
// standard library and hashes the file part as it arrives. Prints one line
// of JSON (wall and CPU seconds from inside, bytes sent, the sink's MD5).
//
//   bench_form_upload_bench URL FILE

#include <cstdio>
#include <string>

#include "Pairs.h"
#include "app/http/RQEFormDataRequest.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
        return 2;
    }
    auto url = pf::URL::URLWithString(argv[1]);
    if (!url) return 2;
    const double wall0 = bench::wallSeconds(), cpu0 = bench::processCpuSeconds();
    auto request = RQEFormDataRequest::requestWithURL(url);
    request->setTimeOutSeconds(120);
    request->addPostValue(std::string("bench"), std::string("kind"));
    request->addFile(argv[2], "file");
    bool done = false;
    request->setCompletionBlock([&] { done = true; });
    request->setFailedBlock([&] { done = true; });
    request->startAsynchronous();
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    if (request->error()) {
        std::fprintf(stderr, "upload failed: %s\n", request->error()->localizedDescription().c_str());
        return 1;
    }
    auto reply = pf::JSON::JSONObjectWithData(*request->responseData());
    const auto& file = reply["files"][0];
    std::printf("{\"wall\": %.6f, \"cpu\": %.6f, \"bytes\": %llu, \"md5\": \"%s\", \"size\": %lld}\n",
                bench::wallSeconds() - wall0, bench::processCpuSeconds() - cpu0,
                static_cast<unsigned long long>(request->postLength()), file["md5"].stringValue().c_str(),
                static_cast<long long>(file["size"].integerValue()));
    return 0;
}
