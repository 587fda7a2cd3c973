#pragma once

// The local time zone of the process, read once.
//
// With TZ unset, the C library looks at /etc/localtime again on every mktime, and every
// timestamp a record set reads becomes a local QDateTime through one: a listing of 100,000
// installations spent a fifth of its time there. Naming the same file in TZ makes the library
// read it once. The zone is the same; a change of the machine's zone is seen at the next start.

namespace db {

// While it lives, TZ names the machine's zone file when it was unset; a TZ already set is kept.
// Made first thing in main(), before any thread starts (the environment is not thread-safe),
// and kept for the life of the program; on destruction TZ is unset again if it set it.
class LocalTimeZoneOnce {
public:
    LocalTimeZoneOnce();
    ~LocalTimeZoneOnce();
    LocalTimeZoneOnce(const LocalTimeZoneOnce &) = delete;
    LocalTimeZoneOnce &operator=(const LocalTimeZoneOnce &) = delete;

    bool setsZone() const { return m_set; } // false when TZ was set before

private:
    bool m_set = false;
};

} // namespace db
