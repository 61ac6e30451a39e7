#pragma once
// A program folder and an image set for the flashing station, made from
// nothing: settings for nine slots, a language file, a download profile, and
// the images it names (boot ROM images, a partition table, raw, sparse and
// Nucleus images, a sparse ramdisk, RPMB values), with what each phone's
// memory must hold afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrdn::stationdemo {

struct SampleOptions {
    static constexpr int kFirstPort = 11;

    std::filesystem::path root; // everything goes below it
    std::filesystem::path languageFile;
    int firstPort = kFirstPort; // DIAG1..9 get firstPort..firstPort+8
    int postDownload = 2;
    bool fastboot = false; // the "-fb" route
    // Sizes of the large images are multiplied by this (the benchmark's set).
    uint64_t scale = 1;
    int logLevel = 2;
};

// What a phone's flash must hold at an address after a good run.
struct ExpectedImage {
    std::string partition;
    uint64_t address = 0;
    std::vector<uint8_t> bytes;
};

struct SampleImageSet {
    std::filesystem::path programFolder;
    std::filesystem::path imageFolder;
    std::filesystem::path variantsFile;
    std::string profileName;
    uint32_t preloaderAddress = 0;
    uint32_t flashDriverAddress = 0;
    uint32_t uBootAddress = 0;
    std::vector<uint8_t> preloader;
    std::vector<uint8_t> flashDriver;
    std::vector<uint8_t> uBoot;
    std::vector<ExpectedImage> images;
    // The reserved partition the station backs up and restores: the phone
    // holds paramBytes there before the run and again after it.
    uint64_t paramAddress = 0;
    std::vector<uint8_t> paramBytes;
    // Image downloads before the Android images (the restores).
    unsigned restoreCount = 1;
    std::string imei;
    unsigned nucleusRecords = 0;
    // Bytes every phone receives in the partition stage's images.
    uint64_t imageBytes = 0;
};

// Throws std::runtime_error when a file cannot be written.
SampleImageSet MakeSampleImageSet(const SampleOptions &options);

} // namespace vrdn::stationdemo
