#pragma once
// Reader of download profiles: the profile's name, its option text and its
// partition list in profile order. The XML format is described in
// docs/download-profile.md.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pellorin/Export.h"

class PELLORIN_API FlashXmlParser {
public:
    // One partition entry of a profile; a fixed record of NUL-terminated
    // texts that the loader library edits in place.
    struct _tagPartitionDescriptor {
        enum class Field { Name, StartAddress, Size, Ops, File, BackupPath, Append };

        char name[30] = {};          // partition name
        char startAddress[100] = {}; // hexadecimal text
        char size[50] = {};          // hexadecimal text
        char ops[60] = {};           // operation letters
        char file[1024] = {};        // image path, '"' + value, or a command text
        char backupPath[1024] = {};  // written by the flashing job
        char append[1024] = {};      // partition whose image is appended to this one

        // Copies text into the field when it fits beside its NUL; otherwise
        // returns false and leaves the field as it was.
        bool SetField(Field field, std::string_view text);
        // The field's storage and capacity (NUL included).
        char *FieldData(Field field);
        const char *FieldData(Field field) const;
        static size_t FieldCapacity(Field field);
    };
    using PartitionDescriptor = _tagPartitionDescriptor;

    // Results of LoadUsbDownloadXML_Simple.
    static constexpr int kLoaded = 0;
    static constexpr int kUnreadable = 1;    // cannot be opened or read, or larger than kMaxFileSize
    static constexpr int kNotWellFormed = 2; // XML error or a document type declaration
    static constexpr int kWrongRoot = 3;     // root is not <profile>, or it has no name
    static constexpr int kTooLong = 4;       // a value longer than its field
    static constexpr int kUnknown = 5;       // unknown element or attribute, or file and value together

    static constexpr size_t kMaxFileSize = 1024 * 1024;
    static constexpr size_t kMaxNameLength = 49;
    static constexpr size_t kMaxOptionsLength = 63;
    static constexpr size_t kMaxValueLength = 1022;

    FlashXmlParser();
    FlashXmlParser(const FlashXmlParser &other);
    FlashXmlParser &operator=(const FlashXmlParser &other);
    ~FlashXmlParser();

    // Empties name, options and partitions, then loads the profile. With
    // nameOnly only the root's name is read. Returns one of the results above;
    // after a failure everything stays empty.
    int LoadUsbDownloadXML_Simple(const std::string &path, bool nameOnly);

    std::string name;
    std::string options;
    std::vector<_tagPartitionDescriptor> partitions;
};

static_assert(sizeof(FlashXmlParser::_tagPartitionDescriptor) == 3312);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, name) == 0);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, startAddress) == 30);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, size) == 130);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, ops) == 180);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, file) == 240);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, backupPath) == 1264);
static_assert(offsetof(FlashXmlParser::_tagPartitionDescriptor, append) == 2288);
