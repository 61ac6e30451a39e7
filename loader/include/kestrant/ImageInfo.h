#pragma once
// The image set of a download: which profile to flash, where its files are,
// the boot-ROM images and their load addresses, and the operator's choices
// for the run. Every job gets its own copy; a copy shares nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "kestrant/Export.h"
#include "pellorin/FlashXmlParser.h"

class KESTRANT_API ImageInfo {
public:
    using Descriptor = FlashXmlParser::_tagPartitionDescriptor;

    // Longest text a path field takes, and the post action's.
    static constexpr size_t kMaxPathLength = 519;
    static constexpr size_t kMaxPostActionLength = 9;
    // Two combined boot images must fit this together.
    static constexpr size_t kMaxCombinedSize = 0x80000;

    // The program folder and the image folder, shared by the whole process;
    // the station writes them before any job exists. '\' is read as '/'.
    static std::string sAppPath;
    static std::string sBaseFolder;

    ImageInfo();
    ImageInfo(const ImageInfo &other);
    ImageInfo &operator=(const ImageInfo &other);
    ~ImageInfo();

    // Path getters.
    std::string GetApFullPath() const;
    std::string GetGptPath() const;
    // "<P>/variants/<N>" for the image folder "<P>/<N>"; empty without a '/'.
    std::string GetVariantsPath() const;
    std::string GetPublicKey() const;
    std::string GetPreloader() const;
    std::string GetDownloader() const;
    std::string GetUBoot() const;
    std::string GetTKPreloader() const;

    // Load addresses of the boot-ROM entries (low 32 bits); 0 without one.
    // False when the entry's start-address text names no number: such an
    // entry has no address, and nothing may be sent for it. text is the
    // entry's start-address text as written (empty without an entry).
    bool GetPreloaderAddress(uint32_t &address, std::string &text);
    bool GetDownloaderAddress(uint32_t &address, std::string &text);
    bool GetUBootAddress(uint32_t &address, std::string &text);

    // Setters refuse a text longer than their field: false, field unchanged.
    bool SetApImage(const std::string &path);
    uint64_t GetApXmlScriptSize() const;
    // A text starting with '/' is taken whole, any other is under the program folder.
    bool SetOTPImage(const std::string &path);
    std::string GetOTPImage() const;
    // The OTP image always goes to address 0.
    void SetOTPImageAddress(uint32_t address);
    uint32_t GetOTPImageAddress() const;

    void DoOTP(bool on) { m_bDoOtp = on; }
    bool DoOTP() const { return m_bDoOtp; }
    void SetBootMode(int mode) { m_nBootMode = mode; }
    int GetBootMode() const { return m_nBootMode; }
    void CleanPhone(bool on) { m_bCleanPhone = on; }
    bool CleanPhone() const { return m_bCleanPhone; }
    void CleanWholePhone(bool on) { m_bCleanWholePhone = on; }
    bool CleanWholePhone() const { return m_bCleanWholePhone; }

    bool SetPostAction(const std::string &action);
    std::string GetPostAction() const { return m_szPostAction; }
    bool SetLanguage(const std::string &path);
    std::string GetLanguage() const { return m_szLanguage; }

    // Length of a file; 0 when it cannot be measured.
    static uint64_t GetFileLength(const std::string &path);

    // Combines file with the image of the profile's first partition named
    // partitionName (case ignored); file loses its extension in place. Empty
    // when there is no such partition or the combination fails.
    std::string GenCombineImage(std::string &file, const std::string &partitionName);

    // Whether the key file's bytes occur in the preloader.
    bool SecureImage() const;

    // The profile's parser and the boot-ROM list, for image preparation.
    FlashXmlParser &Parser() { return m_Parser; }
    const FlashXmlParser &Parser() const { return m_Parser; }
    std::vector<Descriptor> &BootRomList() { return m_BootRomList; }
    const std::vector<Descriptor> &BootRomList() const { return m_BootRomList; }

private:
    std::string CombineImage(std::string &first, const std::string &second);
    const Descriptor *FindBootRomEntry(const char *namePart) const;
    bool ReadEntryAddress(const char *namePart, uint32_t &field, uint32_t &address, std::string &text);

    std::string m_szApPath;
    std::string m_szKeyName;
    uint32_t m_dwPreloaderAddress = 0;
    uint32_t m_dwDownloaderAddress = 0;
    int m_nBootMode = 0;
    bool m_bDoOtp = false;
    std::string m_szOtpImage;
    std::string m_szPostAction;
    std::string m_szLanguage;
    bool m_bCleanPhone = false;
    bool m_bCleanWholePhone = false;
    std::string m_szCombinedImage;
    FlashXmlParser m_Parser;
    std::vector<Descriptor> m_BootRomList;
};
