#pragma once

#include <mqueue.h>
#include <string>

namespace ostrel_test {

// A POSIX message queue of its own for one test: a unique name, created
// here, unlinked when the object goes.
class TestQueue {
public:
    TestQueue(long maxMessages, long messageSize);
    ~TestQueue();
    TestQueue(const TestQueue &) = delete;
    TestQueue &operator=(const TestQueue &) = delete;

    const std::string &Name() const { return name_; } // with its leading '/'
    std::wstring WideName() const { return std::wstring(name_.begin(), name_.end()); }

    // The next message; false when the queue is empty.
    bool Receive(std::string &message);
    long Count() const;

private:
    std::string name_;
    mqd_t reader_;
    long messageSize_;
};

} // namespace ostrel_test
