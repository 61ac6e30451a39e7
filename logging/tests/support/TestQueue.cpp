/*
 * Creates a POSIX message queue named uniquely per process and object, keeps only a nonblocking
 * read end, and unlinks the name on destruction; tests send through the name and read back with
 * Receive or Count.
 */
#include "TestQueue.h"

#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace ostrel_test {

namespace {
std::atomic<int> gCounter{0};
}

TestQueue::TestQueue(long maxMessages, long messageSize) : messageSize_(messageSize) {
    // The process id and a shared counter keep names apart across test processes and across queues
    // in one process.
    name_ = "/ostrel_test_" + std::to_string(::getpid()) + "_" + std::to_string(gCounter++);
    mq_attr attributes{};
    attributes.mq_maxmsg = maxMessages;
    attributes.mq_msgsize = messageSize;
    // O_EXCL fails instead of reusing a leftover queue; O_NONBLOCK makes Receive return false at
    // once when the queue is empty.
    reader_ =
        ::mq_open(name_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0600, &attributes);
    if (reader_ == static_cast<mqd_t>(-1)) {
        throw std::runtime_error("cannot create test queue " + name_);
    }
}

TestQueue::~TestQueue() {
    ::mq_close(reader_);
    ::mq_unlink(name_.c_str());
}

bool TestQueue::Receive(std::string &message) {
    // Sized to the queue's message size, since mq_receive refuses smaller buffers.
    std::vector<char> buffer(static_cast<size_t>(messageSize_));
    ssize_t n = ::mq_receive(reader_, buffer.data(), buffer.size(), nullptr);
    if (n < 0) {
        return false;
    }
    message.assign(buffer.data(), static_cast<size_t>(n));
    return true;
}

long TestQueue::Count() const {
    mq_attr attributes{};
    ::mq_getattr(reader_, &attributes);
    return attributes.mq_curmsgs;
}

} // namespace ostrel_test
