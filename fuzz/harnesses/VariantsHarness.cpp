// The variants file of the image preparation at "Start", read line by line
// and applied to a fixed profile and image folder, as the station calls it.
// The tree: program folder "app" (its profile), image folder "P/X" (the
// current folder, with gpt.bin and a few images), variants file
// "P/variants/X" (the input). Combined boot-ROM images are written in the
// image folder; the tree is made anew for every input. Beside the image
// folder lies "secret.bin", which the profile's command text and a value
// lead to: the harness aborts when any file outside the image folder was
// written or a file in it took the secret's bytes.
#include "FuzzWorkspace.h"
#include "kestrant/FlashDevice.h"
#include "kestrant/IUserNotifier.h"
#include "kestrant/ImageInfo.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

class SilentNotifier : public IUserNotifier {
public:
    void ShowError(const std::string &, const std::string &) override {}
};

constexpr const char *kProfile = R"(<profile name="fuzz" options="-c">
<partition name="gpt" ops="w" file="gpt.bin"/>
<partition name="boot" ops="w" file="boot.img"/>
<partition name="system" ops="w" file="sub/system.img"/>
<partition name="loader" ops="w" start="0x0" file="loader.img"/>
<partition name="rpmb_imei" ops="w" value="490154203237518"/>
<partition name="oem" file="../../secret.bin"/>
<partition name="rpmb_key" ops="w" value="/../../../secret.bin"/>
<partition name="logs" start="0x1000" size="0x10" ops="r"/>
</profile>
)";

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char *kSecret = "SECRET-BESIDE-THE-IMAGE-FOLDER";

bool HoldsSecret(const std::filesystem::path &file) {
    return ReadFile(file.c_str()).find(kSecret) != std::string::npos;
}

// Aborts when preparing wrote outside the image folder or read the secret in.
void CheckTree(const std::filesystem::path &root) {
    const std::filesystem::path images = root / "P" / "X";
    const std::set<std::filesystem::path> allowed = {root / "app",
                                                     root / "app" / "profile",
                                                     root / "app" / "profile" / "fuzz.xml",
                                                     root / "P",
                                                     root / "P" / "variants",
                                                     root / "P" / "variants" / "X",
                                                     root / "secret.bin",
                                                     images};
    for (auto entry = std::filesystem::recursive_directory_iterator(root);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::filesystem::path &path = entry->path();
        if (path == images) {
            entry.disable_recursion_pending();
        }
        if (!allowed.count(path)) {
            std::fprintf(stderr, "written outside the image folder: %s\n", path.c_str());
            std::abort();
        }
    }
    for (const auto &entry : std::filesystem::recursive_directory_iterator(images)) {
        if (entry.is_regular_file() && HoldsSecret(entry.path())) {
            std::fprintf(stderr, "a file outside the image folder was read into %s\n", entry.path().c_str());
            std::abort();
        }
    }
}

void Write(const std::filesystem::path &path, const std::string &bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    const std::filesystem::path &root = workspace.Folder();
    static SilentNotifier notifier;
    static const std::string gpt = ReadFile(VRDN_FUZZ_GPT_FILE);
    static const bool ready = [&] {
        SetUserNotifier(&notifier);
        ImageInfo::sAppPath = (root / "app").string();
        ImageInfo::sBaseFolder = (root / "P" / "X").string();
        return true;
    }();
    (void)ready;
    if (::chdir(root.c_str()) != 0) {
        return 0;
    }
    workspace.Clear();
    const std::filesystem::path images = root / "P" / "X";
    Write(root / "app" / "profile" / "fuzz.xml", kProfile);
    Write(images / "gpt.bin", gpt);
    Write(images / "boot.img", std::string(1000, '\1'));
    Write(images / "boot_v2.img", std::string(700, '\2'));
    Write(images / "sub" / "system.img", std::string(300, '\3'));
    Write(images / "loader.img", std::string(50, '\4'));
    Write(images / "pre" / "abi.bin", std::string(100, '\5'));
    std::filesystem::create_directories(images / "\"");
    Write(root / "secret.bin", kSecret);
    Write(root / "P" / "variants" / "X", std::string(reinterpret_cast<const char *>(data), size));
    if (::chdir(images.c_str()) != 0) {
        return 0;
    }
    ImageInfo imageInfo;
    imageInfo.SetApImage((root / "app" / "profile" / "fuzz.xml").string());
    FlashDevice::CalculateTotalImageSizeEx(&imageInfo, true);
    CheckTree(root);
    return 0;
}
