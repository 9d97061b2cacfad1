#include <cstdlib>
#include <ctime>

namespace {

// Dates are written in local time: every test of this executable runs in Central European
// time (with summer time), whatever the machine's zone. Set before main() creates Qt.
const bool kTimeZoneFixed = [] {
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    return true;
}();

} // namespace
