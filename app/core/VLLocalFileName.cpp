#include "app/core/VLLocalFileName.h"

#include <algorithm>
#include <cctype>

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"

std::string VLSafeLocalFileName(std::string_view decodedName) {
    std::string name = pf::lastPathComponent(decodedName);
    std::replace(name.begin(), name.end(), '\0', '_');
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return kVLFallbackLocalFileName;
    return name;
}

std::string VLLocalFileNameForURLText(std::string_view text) {
    return VLSafeLocalFileName(decodedURLString(pf::lastPathComponent(text)));
}

std::string VLNumberedFileName(std::string_view stem, std::string_view extension, long n) {
    std::string name = pf::format("%@_%ld", std::string(stem), n);
    if (!extension.empty()) {
        name += '.';
        name += extension;
    }
    return name;
}

namespace {

bool equalText(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (a.size() != b.size()) return false;
    if (!caseInsensitive) return a == b;
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

bool VLEntryNameMatchesStem(std::string_view entryName, std::string_view stem, bool caseInsensitive) {
    std::string base = pf::stringByDeletingPathExtension(entryName);
    if (equalText(base, stem, caseInsensitive)) return true;
    if (base.size() < stem.size() + 2) return false;
    std::string_view head(base.data(), stem.size());
    std::string_view tail(base.data() + stem.size(), base.size() - stem.size());
    if (!equalText(head, stem, caseInsensitive) || tail.front() != '_') return false;
    return std::all_of(tail.begin() + 1, tail.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
