#pragma once
// Sparse ramdisk images made raw with the outside tool simg2img, cached by
// ".ts" stamps beside the source.

#include <cstdint>
#include <string>

namespace kestrant {

class LibraryContext;

class SparseConversion {
public:
    static constexpr int kStampCurrent = 0;
    static constexpr int kStampStale = 1;
    static constexpr int kStampUnreadable = -1;

    explicit SparseConversion(const LibraryContext &context) : m_Context(context) {}

    // Makes "<source>.raw" unless its stamp is current; partitionName names
    // the entry in the failure box.
    bool Convert(const std::string &source, const std::string &partitionName) const;
    // Convert, with the source's file name in the failure box.
    bool GenerateRawFile(const std::string &source) const;

    // kStampCurrent, kStampStale or kStampUnreadable.
    static int CompareStamp(const std::string &source);
    // Writes "<source>.ts" for the source's current modification time; 0 or -1.
    static int UpdateStamp(const std::string &source);
    // 1 sparse image, 0 not, -1 unreadable.
    static int IsSparse(const std::string &path);

    // The stamp's value: the modification time as a Windows-style file time
    // (100 ns units since 1601), so stamps keep their meaning across platforms.
    static uint64_t FileTimeOf(int64_t seconds, int64_t nanoseconds);
    // The raw image made beside a sparse source.
    static std::string RawImageName(const std::string &source) { return source + ".raw"; }

private:
    std::string FindTool() const;

    const LibraryContext &m_Context;
};

} // namespace kestrant
