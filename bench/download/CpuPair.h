#pragma once
// The two CPUs the measurements run on: the writing (host) side on one, the
// reading (phone) side on the other, the same pair for every measurement, so
// a figure does not move with where the scheduler happened to put the threads.

namespace usbbench {

class CpuPair {
public:
    enum class Role { Writer, Reader };

    // The highest two CPUs the program may use; none when fewer are allowed.
    static const CpuPair &Chosen();
    // Binds the calling thread to its role's CPU (nothing without a pair).
    void Bind(Role role) const;

private:
    CpuPair();
    int writer_ = -1;
    int reader_ = -1;
};

} // namespace usbbench
