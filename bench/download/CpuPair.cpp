/*
 * Picks two CPUs once per process and pins threads to them by role. The constructor reads the
 * process's allowed CPU set and keeps its two highest members, for example allowed {0,1,2,3} gives
 * writer 2 and reader 3. Chosen builds that pair on first call and Bind applies it to the calling
 * thread.
 */
#include "CpuPair.h"

#include <pthread.h>
#include <sched.h>

#include <vector>

namespace usbbench {

CpuPair::CpuPair() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    // With one allowed CPU both stay -1, so every Bind returns without changing affinity.
    if (cpus.size() >= 2) {
        writer_ = cpus[cpus.size() - 2];
        reader_ = cpus.back();
    }
}

const CpuPair &CpuPair::Chosen() {
    static const CpuPair pair;
    return pair;
}

void CpuPair::Bind(Role role) const {
    const int cpu = role == Role::Writer ? writer_ : reader_;
    if (cpu < 0)
        return;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    // The binding lasts for the rest of the calling thread's life, not just this call.
    pthread_setaffinity_np(pthread_self(), sizeof only, &only);
}

} // namespace usbbench
