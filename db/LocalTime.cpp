#include "db/LocalTime.h"

#include <cstdlib>
#include <ctime>

namespace db {

LocalTimeZoneOnce::LocalTimeZoneOnce() {
    if (std::getenv("TZ"))
        return;
    // The leading colon names a file; Qt reads ":/etc/localtime" as the system zone too.
    m_set = ::setenv("TZ", ":/etc/localtime", 0) == 0;
    ::tzset();
}

LocalTimeZoneOnce::~LocalTimeZoneOnce() {
    if (!m_set)
        return;
    ::unsetenv("TZ");
    ::tzset();
}

} // namespace db
