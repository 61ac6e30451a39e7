#pragma once
// Sparse ramdisk images made raw with the outside tool simg2img, cached by
// ".ts" stamps beside the source.

#include <cstdint>
#include <string>

namespace kestrant {

// The stamp's value: the modification time as a Windows-style file time
// (100 ns units since 1601), so stamps keep their meaning across platforms.
uint64_t FileTimeOf(int64_t seconds, int64_t nanoseconds);

// The raw image made beside a sparse source.
inline std::string RawImageName(const std::string &source) { return source + ".raw"; }

// FlashDevice::GenerateRawFile with the partition's name for the failure box.
bool ConvertSparseImage(const std::string &source, const std::string &partitionName);

} // namespace kestrant
