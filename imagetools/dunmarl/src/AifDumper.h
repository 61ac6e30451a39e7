#pragma once
#include "AifFile.h"
#include "DunmarlOptions.h"
#include "OutputNames.h"

#include "imagetools/StdioFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vrdn::dunmarl {

// Dumps the load regions of an AIF image into raw image files. Gives 0, or
// the number of the failure that ended the run (reported as the tool's
// failure line).
class AifDumper {
public:
    AifDumper(DunmarlOptions options, std::FILE *out, std::FILE *err);

    int Run();

private:
    void ReadRegions();
    // A region that runs past the end of the file or whose end address wraps
    // makes the file malformed: the run ends with `failure`.
    void CheckRegion(int failure, std::uint64_t dataOffset, std::uint32_t loadAddress, std::uint64_t size,
                     std::uint64_t fileSize) const;
    // Adds an entry; no memory for it ends the run with `failure`.
    void AddRegion(int failure, RegionEntry entry);
    void CheckRootOrder() const;
    void WriteRegion(std::size_t index);
    void CopyData(const RegionEntry &entry, std::FILE *target, const std::string &targetName);
    void FillGap(std::size_t index, std::FILE *target, const std::string &targetName);
    void PatchMainLength();
    void Report(const RegionEntry &entry) const;
    bool GoesToMainImage(const RegionEntry &entry) const;

    // Ends the run with `number` after the system-error report "name: text".
    [[noreturn]] void Fail(int number, const std::string &name, const std::string &text) const;
    [[noreturn]] void FailWithErrno(int number, const std::string &name) const;

    DunmarlOptions options_;
    OutputNames names_;
    std::FILE *out_;
    std::FILE *err_;
    imagetools::StdioFile input_;
    imagetools::StdioFile main_;
    AifHeader header_;
    std::vector<RegionEntry> regions_;
};

} // namespace vrdn::dunmarl
