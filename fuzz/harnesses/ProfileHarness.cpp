// The download profile reader, as the station and the loader call it.
#include "FuzzWorkspace.h"
#include "pellorin/FlashXmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    const std::string path = workspace.WriteFile("profile.xml", data, size);
    FlashXmlParser parser;
    parser.LoadUsbDownloadXML_Simple(path, true);
    parser.LoadUsbDownloadXML_Simple(path, false);
    return 0;
}
