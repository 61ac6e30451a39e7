/*
 * Gives each test its own world: a temporary folder with a COM folder, a state folder and a
 * program ini holding the WinusbPort values. Three environment variables point the library at
 * these for as long as the object lives. ComSetting builds the COM request most tests start from.
 */
#pragma once
// Every test's own world: temp folder, COM folder, state folder and program
// ini file with the phones' WinUSB values.

#include <cstdint>
#include <filesystem>
#include <string>

#include "halvex/Port.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace halvex::testing {

inline constexpr uint16_t kVendorId = 0x1234;
inline constexpr const char *kGuid = "{a1b2c3d4-0000-4000-8000-00000000abcd}";

// Member order matters: temp_ comes before the paths built from it, and the ScopedEnv members come
// last, so each variable is set only after its path exists and is destroyed before temp_.
class PortsEnvironment {
public:
    // extraIni is appended after the WinusbPort lines, so a caller can add keys or open further
    // sections such as SerialPort. Only the COM folder is created here; the state folder is left
    // for tests or the library.
    explicit PortsEnvironment(const std::string &extraIni = {})
        : comDir_(temp_ / "com"), stateDir_(temp_ / "state"),
          ini_(temp_.WriteFile("program.ini", "[WinusbPort]\n"
                                              "VendorId=1234\n"
                                              "InterfaceClass=" +
                                                  std::string(kGuid) + "\n" + extraIni)),
          comEnv_("VRDN_COM_DIR", comDir_.string()), stateEnv_("VRDN_STATE_DIR", stateDir_.string()),
          iniEnv_("VRDN_PROGRAM_INI", ini_.string()) {
        std::filesystem::create_directories(comDir_);
    }

    const std::filesystem::path &ComDir() const { return comDir_; }
    const std::filesystem::path &StateDir() const { return stateDir_; }
    std::filesystem::path MappingFile() const { return stateDir_ / "USBMapping"; }
    const vrdn::testing::TempDir &Temp() const { return temp_; }

private:
    vrdn::testing::TempDir temp_;
    std::filesystem::path comDir_;
    std::filesystem::path stateDir_;
    std::filesystem::path ini_;
    vrdn::testing::ScopedEnv comEnv_;
    vrdn::testing::ScopedEnv stateEnv_;
    vrdn::testing::ScopedEnv iniEnv_;
};

// A COM request with 8 data bits and the given baud rate; other fields keep the PortSetting
// defaults.
inline Port::PortSetting ComSetting(int number, uint32_t baud = 115200) {
    Port::PortSetting setting;
    setting.portNumber = number;
    setting.baudRate = baud;
    setting.dataBits = 8;
    setting.portKind = 1; // COM
    return setting;
}

} // namespace halvex::testing
