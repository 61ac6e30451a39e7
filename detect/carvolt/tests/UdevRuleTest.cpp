// The shipped udev rules must describe the phone's USB-to-serial port with
// exactly the text Carvolt accepts: a longer one would pass the port
// library's search but never Carvolt's, and the console programs would find
// no phone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PortText.h"

namespace {

TEST(UdevRuleTest, EveryDescriptionIsTheReferenceTextOrALeadingPartOfIt) {
    const std::string key = "ENV{VRDN_DESCRIPTION}=\"";
    int found = 0;
    for (const auto &file : std::filesystem::directory_iterator(VRDN_UDEV_RULES_DIR)) {
        if (file.path().extension() != ".rules") {
            continue;
        }
        std::ifstream in(file.path());
        std::string line;
        while (std::getline(in, line)) {
            for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
                const size_t start = at + key.size();
                const std::string text = line.substr(start, line.find('"', start) - start);
                ++found;
                EXPECT_EQ(0u, std::string("Veradyne USB to Serial").rfind(text, 0))
                    << file.path() << ": \"" << text << "\"";
                EXPECT_TRUE(
                    vrdn::carvolt::PortText::DescriptionMatches(std::wstring(text.begin(), text.end())));
            }
        }
    }
    EXPECT_GT(found, 0);
}

} // namespace
