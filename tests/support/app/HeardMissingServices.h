#pragma once

// While one lives, a report of a missing required service is heard here
// instead of failing the test: for the cases about a service left out.

#include <string>
#include <utility>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

class HeardMissingServices {
public:
    HeardMissingServices()
        : previous_(VLSetMissingServiceHandler([this](const std::string& name) { names_.push_back(name); })) {}
    ~HeardMissingServices() { VLSetMissingServiceHandler(std::move(previous_)); }
    HeardMissingServices(const HeardMissingServices&) = delete;
    HeardMissingServices& operator=(const HeardMissingServices&) = delete;

    const std::vector<std::string>& names() const { return names_; }
    bool heard(const std::string& name) const {
        for (const auto& n : names_)
            if (n == name) return true;
        return false;
    }

private:
    std::vector<std::string> names_;
    VLMissingServiceHandler previous_;
};
