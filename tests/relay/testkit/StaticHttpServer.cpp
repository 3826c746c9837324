#include "relay/testkit/StaticHttpServer.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace kesptest {

StaticHttpServer::StaticHttpServer(const std::string& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // it goes with a test that dies
        ::dup2(out[1], 1);
        ::close(out[0]);
        const char* script =
            "import http.server,os,sys\n"
            "os.chdir(sys.argv[1])\n"
            "class H(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_message(self,*a): pass\n"
            "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),H)\n"
            "print(s.server_address[1],flush=True)\n"
            "s.serve_forever()\n";
        ::execl("/usr/bin/python3", "python3", "-c", script, root.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    char line[16] = {};
    for (size_t got = 0; got < sizeof line - 1; ++got)
        if (::read(out[0], line + got, 1) <= 0 || line[got] == '\n') break;
    ::close(out[0]);
    port_ = static_cast<uint16_t>(std::atoi(line));
}

StaticHttpServer::~StaticHttpServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace kesptest
