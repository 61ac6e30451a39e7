#pragma once
// Image preparation at "Start", on the caller's thread: the profile, the
// variants file, gpt.bin, the combined boot-ROM images, the raw ramdisk
// images and the total byte count. Failures are shown through the context's
// notifier and give a total of 0.

#include <cstdint>
#include <string>
#include <vector>

#include "kestrant/ImageInfo.h"

namespace kestrant {

class LibraryContext;
struct VariantsLine;

class ImagePreparation {
public:
    using Descriptor = ImageInfo::Descriptor;

    explicit ImagePreparation(const LibraryContext &context) : m_Context(context) {}

    uint64_t TotalImageSize(ImageInfo &imageInfo, bool checkFiles) const;
    // Applies <parent of image folder>/variants/<image folder name>.
    bool ApplyVariants(ImageInfo &imageInfo) const;
    // Fills start addresses and sizes from gpt.bin after checking its CRCs.
    static bool AddressesFromGpt(const std::string &gptPath, std::vector<Descriptor> &partitions);
    // Splits boot and recovery into kernel and ramdisk files; 0 or -1.
    int CheckBootImage(std::vector<Descriptor> &partitions) const;
    // Starts boot_unpack from the program folder on image; true once both
    // "<image>_kernel" and "<image>_ramdisk" are there.
    bool GenerateBootFiles(const std::string &image) const;
    // False, after a log line and a box naming the entry, when `file` leads
    // out of the context's image folder.
    static bool InsideImageFolder(const LibraryContext &context, const std::string &name,
                                  const std::string &file);

private:
    bool FilesInsideImageFolder(ImageInfo &imageInfo) const;
    bool InsideImageFolder(const std::string &name, const std::string &file) const;
    bool ApplyVariantsLine(ImageInfo &imageInfo, const VariantsLine &line) const;
    bool AppendsImageOfTheFolder(ImageInfo &imageInfo, const Descriptor &entry) const;
    bool CombineBootRomImages(ImageInfo &imageInfo) const;
    bool SumPartitionFiles(ImageInfo &imageInfo, bool checkFiles, uint64_t &total) const;
    bool SplitBootImage(Descriptor &boot, Descriptor &kernel, Descriptor &ramdisk) const;
    std::string FileFailedText(const std::string &name, const std::string &file) const;

    const LibraryContext &m_Context;
};

} // namespace kestrant
