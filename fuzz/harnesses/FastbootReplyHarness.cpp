// Fastboot's replies ("OKAY", "DATA%08x", "OKAY%08x", anything else) as
// FlashFastboot reads them, through its buffered read. The first byte picks
// the operation; the rest is what the phone answers. The loader holds no
// port: data the host would send after an accepted "download:" fails at the
// port, as with a phone that went away.
#include "FuzzWorkspace.h"
#include "kestrant/FlashFastboot.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class ReplyFastboot : public FlashFastboot {
public:
    explicit ReplyFastboot(const Port::PortSetting &setting) : FlashFastboot(setting, nullptr) {}

    void Replies(const std::uint8_t *data, std::size_t size) {
        data_ = data;
        left_ = size;
    }
    int ReadBuffer(unsigned char *buffer, unsigned length) override {
        if (length > left_) {
            left_ = 0;
            return kReadFailed;
        }
        std::memcpy(buffer, data_, length);
        data_ += length;
        left_ -= length;
        return kOk;
    }
    int WriteBuffer(const unsigned char *, unsigned) override { return kOk; }

private:
    const std::uint8_t *data_ = nullptr;
    std::size_t left_ = 0;
};

ReplyFastboot &Loader(const vrdn::fuzz::FuzzWorkspace &workspace) {
    // An empty COM folder: the loader finds no port and opens no device.
    static ReplyFastboot *loader = [&] {
        ::setenv("VRDN_COM_DIR", workspace.Folder().c_str(), 1);
        Port::PortSetting setting;
        setting.portNumber = 200;
        setting.portKind = 1;
        return new ReplyFastboot(setting);
    }();
    return *loader;
}

LoaderBase::Descriptor Partition(const char *name, const std::string &file) {
    LoaderBase::Descriptor partition;
    partition.SetField(LoaderBase::Descriptor::Field::Name, name);
    partition.SetField(LoaderBase::Descriptor::Field::File, file);
    return partition;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    if (size == 0) {
        return 0;
    }
    ReplyFastboot &loader = Loader(workspace);
    loader.Replies(data + 1, size - 1);
    static const std::string image = [&] {
        const std::uint8_t bytes[16] = {1, 2, 3};
        return workspace.WriteFile("boot.img", bytes, sizeof bytes);
    }();
    unsigned char record[FlashFastboot::kCkdataLength + 1] = {};
    switch (data[0] % 8) {
    case 0:
        loader.USBDirCmd("getvar:version");
        break;
    case 1:
        loader.Flash(Partition("boot", image), 0, 0);
        break;
    case 2:
        loader.FlashBuffer(record, Partition("rpmb", ""), 0, 0);
        break;
    case 3:
        loader.CleanWholeFlash();
        break;
    case 4:
        loader.USBTargetReset();
        break;
    case 5:
        loader.USBDownloadRpmbKey();
        break;
    case 6:
        loader.USBDownloadIMEIData(record, false);
        break;
    default:
        loader.USBDownloadCkdata(record, FlashFastboot::kCkdataLength);
        break;
    }
    return 0;
}
