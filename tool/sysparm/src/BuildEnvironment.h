#pragma once
#include <array>
#include <string>
#include <vector>

namespace vrdn::sysparm {

// The preprocessor's fixed argument vector: entry 0 (skipped as a program
// name), 124 "-D" slots, 54 "-I" slots, the source slot (1000 bytes), the
// output option, and a null pointer. The slots come from the build-environment
// file beside the library (or the file VRDN_SYSPARM_BUILDENV names), read again
// for every compile so that no earlier call fixes them; slots left over hold
// options without effect. The vector itself stays at one place.
class BuildEnvironment {
public:
    static constexpr std::size_t kEntries = 181;
    static constexpr std::size_t kFirstDefine = 1;
    static constexpr std::size_t kDefines = 124;
    static constexpr std::size_t kFirstInclude = 125;
    static constexpr std::size_t kIncludes = 54;
    static constexpr std::size_t kSourceSlot = 179;
    static constexpr std::size_t kOutputSlot = 180;
    static constexpr std::size_t kSourceBytes = 1000;

    // The library's vector, handed to the compile by the exported functions.
    static BuildEnvironment &Instance();
    // The file the slots are read from now.
    static std::string ConfigFileName();

    // Every slot without effect until Load.
    BuildEnvironment();

    // Fills the define and include slots from a file; the source slot keeps
    // its name.
    void Load(const std::string &configFile);
    bool Loaded() const { return loaded_; }

    char **Vector() { return vector_.data(); }
    // Puts a source name (shorter than 1000 bytes) into the source slot.
    void SetSource(const char *name);

private:
    void Fill(std::size_t slot, const std::string &text);

    std::array<std::string, kEntries> texts_;
    std::array<char, kSourceBytes> source_{};
    std::array<char *, kEntries + 1> vector_{};
    bool loaded_ = false;
};

} // namespace vrdn::sysparm
