#include "app/foundation/NSDate_PNXExtension.h"

#include <memory>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

std::string rfc1123String(pf::Date date) {
    static const std::shared_ptr<pf::DateFormatter> formatter = [] {
        auto f = pf::DateFormatter::create();
        f->setLocale(pf::Locale("en_US"));
        f->setTimeZone(pf::TimeZone::gmt());
        f->setDateFormat("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'");
        return f;
    }();
    return formatter->stringFromDate(date);
}
