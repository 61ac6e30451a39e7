#pragma once
// The pieces both pty phones share: the line itself (master, our own slave,
// and an eventfd that wakes the reader) and the phone-to-host write.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrdn::phonesim {

// Opens a pty with master non-blocking, our own slave descriptor (without
// one open, master reads fail EIO whenever the host has the port closed) and
// a wake-up eventfd. On failure closes whatever it opened and returns false.
bool OpenPtyLine(int &master, int &slave, int &wakeFd, std::string &slavePath);
// Wakes a reader polling wakeFd; a closed one (-1) does nothing.
void WakePtyReader(int wakeFd);
// Writes all of data to master, waiting for a host that is not reading but
// never forever; gives up on an error or once stop (if given) is set.
void WriteToPty(int master, const uint8_t *data, size_t size, const std::atomic<bool> *stop = nullptr);
// Closes fd if open and marks it closed.
void ClosePtyDescriptor(int &fd);

} // namespace vrdn::phonesim
