/*
 * Gives a test its own application home in a unique temporary directory, announced through both
 * PELLORAN_HOME and pf::Home.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/foundation/Home.h"

namespace pftest {

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloran-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/home";
    std::filesystem::create_directories(path_);
    setenv("PELLORAN_HOME", path_.c_str(), 1);
    pf::Home::setRoot(path_);
}

TempHome::~TempHome() {
    std::error_code ec;
    // path_ ends in /home, so its parent is the whole temporary directory; ec keeps the destructor
    // from throwing.
    std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ec);
}

}  // namespace pftest
