#include "Placement.h"

#include <array>
#include <pthread.h>
#include <sched.h>

namespace bench {

namespace {
// The last two CPUs the program may use (the first ones tend to take the
// machine's interrupts): host side first. Both -1 when there are not two.
std::array<int, 2> Cpus() {
    std::array<int, 2> found{-1, -1};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return found;
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 2; --cpu)
        if (CPU_ISSET(cpu, &allowed))
            found[taken++] = cpu;
    return taken == 2 ? found : std::array<int, 2>{-1, -1};
}
} // namespace

void RunOn(Side side) {
    static const std::array<int, 2> cpus = Cpus();
    const int cpu = cpus[side == Side::Host ? 0 : 1];
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

} // namespace bench
