#pragma once
// Fastboot over a link, one method per command. Text commands go out as they
// are and the phone answers in four or twelve bytes; data follows an accepted
// "download:" in pieces of kPieceSize, each reported as progress. Every byte
// goes through the link.

#include <cstddef>
#include <cstdint>

#include "Link.h"
#include "ProtocolCallbacks.h"

namespace kestrant {

class FastbootProtocol {
public:
    // Results; a failing write gives 2, a failing read 3.
    static constexpr int kOk = 0;
    static constexpr int kWriteFailed = Link::kWriteFailed;
    static constexpr int kReadFailed = Link::kReadFailed;
    static constexpr int kUnexpected = 4;
    static constexpr int kFileFailed = 5;

    static constexpr uint32_t kPieceSize = 0x84000;
    static constexpr size_t kLongestName = 93; // "flash:" and the name fit 99 characters

    FastbootProtocol(Link &link, const ProtocolCallbacks &callbacks) : link_(link), callbacks_(callbacks) {}

    // A text command as it is; kOk once the phone answers "OKAY".
    int Command(const char *text);
    // "oem <command>".
    int Oem(const char *command);
    // A file's bytes: "download:" with the size, the data, then "OKAY".
    int Download(const char *path);
    // A buffer's bytes; the phone confirms with "OKAY" and the size.
    int Download(const unsigned char *buffer, uint64_t length);
    // "flash:<name>": what was downloaded goes to the partition name.
    int Flash(const char *name);

private:
    int Exchange(const char *text, const char *writeFailed, const char *readFailed);
    // The phone's answer of length bytes: kOk when it starts with expected.
    int Answer(size_t length, const char *expected, const char *readFailed);
    int AnnounceDownload(uint32_t size);

    Link &link_;
    const ProtocolCallbacks &callbacks_;
};

} // namespace kestrant
