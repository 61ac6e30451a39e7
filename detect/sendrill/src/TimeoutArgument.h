#pragma once
// The one optional argument of Sendrill: the time-out in seconds.

namespace vrdn::sendrill {

class TimeoutArgument {
public:
    static constexpr int kDefaultSeconds = 10;
    static constexpr int kMaxSeconds = 200;

    // argument null (none given): 10. Otherwise blanks, one sign and the
    // decimal digits up to the first other character (no digits: 0); 0 or
    // less, or more than 200, gives 200.
    static int Seconds(const char *argument);
};

} // namespace vrdn::sendrill
