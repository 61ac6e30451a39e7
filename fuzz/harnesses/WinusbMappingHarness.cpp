// The WinUSB mapping file "USBMapping" ("%d:=%s" lines) as the port library
// loads it, then a known and a new device path numbered, every number looked
// up and the list saved back. The state folder is the harness's folder.
#include "FuzzWorkspace.h"
#include "WinusbMapping.h"

#include <cstdlib>
#include <mutex>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    static const bool ready = ::setenv("VRDN_STATE_DIR", workspace.Folder().c_str(), 1) == 0;
    (void)ready;
    workspace.Clear();
    workspace.WriteFile("USBMapping", data, size);
    std::mutex lock;
    halvex::detail::LoggerSlot logger{nullptr};
    halvex::detail::WinusbMapping mapping(lock, logger);
    mapping.Load();
    mapping.NumberOf("\\\\?\\usb#vid_1234&pid_5678#loc_1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    mapping.NumberOf("\\\\?\\usb#vid_1234&pid_5678#loc_3-1.4#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    mapping.NumberOf("no device path");
    for (int number = -1; number <= 4; ++number) {
        std::lock_guard guard(lock);
        mapping.PathOf(number);
    }
    mapping.Save();
    return 0;
}
