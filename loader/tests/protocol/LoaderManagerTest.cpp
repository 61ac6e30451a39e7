/*
 * These tests check how LoaderManager creates, caches and releases loaders keyed by port number
 * and port kind. Bits 12 to 15 of the mode choose the loader class, and the byte from bit 24 up
 * chooses flash-loader settings. Invalid port numbers and unknown nibbles throw a BaseException
 * with fixed text. The tests also check the return codes of the common operations with and without
 * a port, and the log lines that creation and release leave. Release matches a listed entry by
 * port number and kind, so every test counts entries through LoaderCount.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LoaderFixture.h"
#include "kestrant/BootROM.h"
#include "kestrant/FlashFastboot.h"
#include "kestrant/LoaderException.h"
#include "kestrant/TestHooks.h"
#include "kestrant/VrdnKestrant.h"
#include "phonesim/BootRomV1Phone.h"

namespace {

using kestrant_test::ComSetting;

class LoaderManagerTest : public kestrant_test::LoaderTest {};

// The logger is null here, and an empty string means nothing was thrown.
std::string ThrownText(const Port::PortSetting &setting, unsigned long mode) {
    try {
        LoaderManager::GetVrdnKestrant(setting, nullptr, mode);
    } catch (const BaseException &e) { // caught by the base, as the station does
        return e.GetErrorMessage();
    }
    return "";
}

// Nibbles 1 and 6 would by themselves give different classes, but the second lookup on COM3 still
// returns the BootROM. Only a different port kind, WinUSB with nibble 7, makes a second loader,
// which gives a count of 2.
TEST_F(LoaderManagerTest, SameLoaderForSamePortAndKindWhateverTheNibble) {
    LoaderBase *first = LoaderManager::GetVrdnKestrant(ComSetting(3), logger_, 0x1301);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<BootROM *>(first), nullptr);
    EXPECT_EQ(LoaderManager::GetVrdnKestrant(ComSetting(3), logger_, 0x6301), first);
    Port::PortSetting usb = ComSetting(3);
    usb.portKind = Port::kKindWinusb;
    LoaderBase *second = LoaderManager::GetVrdnKestrant(usb, logger_, 0x7304);
    EXPECT_NE(second, first);
    EXPECT_NE(dynamic_cast<FlashFastboot *>(second), nullptr);
    EXPECT_EQ(second->GetPortMode(), Port::kKindWinusb);
    EXPECT_EQ(second->GetPortNumber(), 3u);
    EXPECT_EQ(kestrant::testing::LoaderCount(), 2u);
}

// Valid numbers run from 1 to 255: 0, 256 and -1 throw and make no entry, so only the two ends add
// loaders.
TEST_F(LoaderManagerTest, PortNumberRange) {
    for (int port : {0, 256, -1}) {
        EXPECT_EQ(ThrownText(ComSetting(port), 0x1301), "Invalid port number!") << port;
    }
    EXPECT_NO_THROW(LoaderManager::GetVrdnKestrant(ComSetting(1), logger_, 0x1301));
    EXPECT_NO_THROW(LoaderManager::GetVrdnKestrant(ComSetting(255), logger_, 0x1301));
    EXPECT_EQ(kestrant::testing::LoaderCount(), 2u);
}

TEST_F(LoaderManagerTest, LoaderClassByNibble) {
    struct Case {
        unsigned nibble;
        const char *expected; // null: refused
    };
    const Case cases[] = {{0, nullptr},   {1, "BootROM"}, {2, nullptr},        {3, nullptr},
                          {4, "BootROM"}, {5, "BootROM"}, {6, "VrdnKestrant"}, {7, "FlashFastboot"},
                          {8, nullptr},   {15, nullptr}};
    int port = 10;
    for (const Case &c : cases) {
        // For example, nibble 6 gives mode 0x6301. The port advances on every case, so each
        // accepted nibble (1, 4, 5, 6, 7) makes a fresh loader, giving 5, and refused ones leave
        // no entry.
        const unsigned long mode = (c.nibble << 12) | 0x301;
        if (!c.expected) {
            EXPECT_EQ(ThrownText(ComSetting(port), mode), "Failed to create a new loader!") << c.nibble;
        } else {
            LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(port), logger_, mode);
            const bool matches =
                (std::strcmp(c.expected, "BootROM") == 0 && dynamic_cast<BootROM *>(loader)) ||
                (std::strcmp(c.expected, "VrdnKestrant") == 0 && dynamic_cast<VrdnKestrant *>(loader)) ||
                (std::strcmp(c.expected, "FlashFastboot") == 0 && dynamic_cast<FlashFastboot *>(loader));
            EXPECT_TRUE(matches) << c.nibble;
        }
        ++port;
    }
    EXPECT_EQ(kestrant::testing::LoaderCount(), 5u);
}

// The byte from bit 24 up is the device type: type 3 reads back in chunks of 0x400, and type 4 in
// chunks of 0x7000 with sectors up to 0x84000 and an erase unit of 0x400000.
TEST_F(LoaderManagerTest, FlashLoaderSettingsByDeviceType) {
    auto *small =
        dynamic_cast<VrdnKestrant *>(LoaderManager::GetVrdnKestrant(ComSetting(20), logger_, 0x03006301));
    auto *large =
        dynamic_cast<VrdnKestrant *>(LoaderManager::GetVrdnKestrant(ComSetting(21), logger_, 0x04006301));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(small->GetReadBackChunkSize(), 0x400u);
    EXPECT_EQ(large->GetReadBackChunkSize(), 0x7000u);
    EXPECT_EQ(large->GetLargestSectorSize(), 0x84000u);
    EXPECT_EQ(large->GetEraseUnit(), 0x400000u);
}

// Releasing null and releasing from an empty list must not throw. A stack BootROM on COM4 finds no
// entry once the listed one is gone, so it is left alone and stays usable.
TEST_F(LoaderManagerTest, ReleaseIgnoresNullAndUnknownLoaders) {
    LoaderManager::ReleaseLoader(nullptr);
    LoaderManager::ReleaseAllLoaders(); // an empty list
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(4), logger_, 0x1301);
    LoaderManager::ReleaseLoader(loader);
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
    BootROM unlisted(ComSetting(4), logger_); // no entry of its port: nothing happens
    LoaderManager::ReleaseLoader(&unlisted);
    EXPECT_EQ(unlisted.GetPortNumber(), 4u);
    LoaderBase *again = LoaderManager::GetVrdnKestrant(ComSetting(4), logger_, 0x1301);
    EXPECT_EQ(kestrant::testing::LoaderCount(), 1u);
    LoaderManager::GetVrdnKestrant(ComSetting(5), logger_, 0x1301);
    LoaderManager::ReleaseAllLoaders();
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
    (void)again;
}

TEST_F(LoaderManagerTest, LoaderExceptionKeepsItsText) {
    LoaderException e("Invalid port number!");
    EXPECT_STREQ(e.GetErrorMessage(), "Invalid port number!");
    // A loader exception made from text alone reports error code -1, and a copy keeps the text.
    EXPECT_EQ(e.GetErrorCode(), -1);
    LoaderException copy(e);
    EXPECT_STREQ(copy.GetErrorMessage(), "Invalid port number!");
}

// Without a device behind COM9 there is no port object, and each operation reports its own code:
// GetPort 1, read 3, write 1, close 15. CleanWholeFlash gives -1 because a boot-ROM loader has no
// such operation.
TEST_F(LoaderManagerTest, PortlessLoaderFailsEveryCommonOperation) {
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(9), logger_, 0x1301); // no COM9
    unsigned char byte = 0;
    EXPECT_EQ(loader->PortObject(), nullptr);
    EXPECT_EQ(loader->GetPort(), 1);
    EXPECT_EQ(loader->ReadBuffer(&byte, 1), 3);
    EXPECT_EQ(loader->WriteBuffer(&byte, 1), 1);
    EXPECT_EQ(loader->ClosePort(), 15);
    EXPECT_EQ(loader->CleanWholeFlash(), -1); // a boot-ROM loader offers no protocol operation
}

TEST_F(LoaderManagerTest, CommonOperationsOnAPhone) {
    auto phone = std::make_shared<vrdn::phonesim::BootRomV1Phone>();
    vrdn::phonesim::PtyTransport &pty = Phone(6, phone);
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(6), logger_, 0x1301);
    ASSERT_NE(loader->PortObject(), nullptr);
    unsigned char written = 0x5A;
    // A port object exists but is closed, which gives 2, unlike the 1 given with no port object.
    EXPECT_EQ(loader->WriteBuffer(&written, 1), 2); // not open yet
    ASSERT_EQ(loader->GetPort(), 0);
    EXPECT_EQ(loader->GetPort(), 0); // already open
    EXPECT_EQ(loader->WriteBuffer(&written, 1), 0);
    unsigned char answer = 0;
    // The V1 phone answers the written 0x5A with 0xA5.
    EXPECT_EQ(loader->ReadBuffer(&answer, 1), 0);
    EXPECT_EQ(answer, 0xA5);
    EXPECT_EQ(loader->ReadBuffer(&answer, 1), 3); // the phone now waits for the address: silence
    EXPECT_EQ(loader->ClosePort(), 0);
    // Closing twice gives 15 the second time, the same code as with no port object at all.
    EXPECT_EQ(loader->ClosePort(), 15);
    EXPECT_TRUE(pty.Record().Violations().empty());
}

std::vector<std::pair<int, unsigned>> g_progress;
// Records each progress call; this file's tests call it from a single thread, so no lock is taken.
void RecordProgress(int port, unsigned bytes) { g_progress.emplace_back(port, bytes); }

TEST_F(LoaderManagerTest, ReleaseGivesThePortBack) {
    // Phone with no simulated phone object still gives COM8 a line that GetPort can open.
    Phone(8, nullptr);
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(8), logger_, 0x1301);
    ASSERT_EQ(loader->GetPort(), 0);
    loader->RegisterUpdateProgressEventHandler(RecordProgress);
    EXPECT_EQ(loader->GetUpdateProgressEventHandler(), &RecordProgress);
    // Release closes and deletes the port, so the next lookup builds a new, closed port object.
    LoaderManager::ReleaseLoader(loader);
    // The port was closed and deleted: a new loader gets a fresh, closed one.
    LoaderBase *fresh = LoaderManager::GetVrdnKestrant(ComSetting(8), logger_, 0x1301);
    ASSERT_NE(fresh->PortObject(), nullptr);
    EXPECT_FALSE(fresh->PortObject()->IsOpen());
}

TEST_F(LoaderManagerTest, AddressesShowTheirLow32BitsInEightDigits) {
    struct Case {
        unsigned long mode;
        const char *created;
    };
    const Case cases[] = {{0x1301, "GetVrdnKestrant:Create new BootROM: 0x"},
                          {0x6301, "GetVrdnKestrant:Create new VrdnKestrant: 0x"},
                          {0x7301, "GetFlashFastboot:Create new FlashFastboot: 0x"}};
    int port = 20;
    for (const Case &c : cases) {
        LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(port), logger_, c.mode);
        LoaderManager::GetVrdnKestrant(ComSetting(port), logger_, c.mode);
        // Eight digits, the dot and the terminator need 10 of the 16 chars. The dot anchors the
        // match at the end of the address, and the cast keeps only the low 32 bits of the pointer.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x.",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(loader)));
        // The second lookup on each port logs the "Found" line once. Mode 0x7301 logs its creation
        // under GetFlashFastboot, while the lookup line still names GetVrdnKestrant.
        EXPECT_EQ(LogLinesWith(std::string(c.created) + digits), 1u) << c.created;
        EXPECT_EQ(LogLinesWith(std::string("GetVrdnKestrant:Found the port in the PortManager.loader: 0x") +
                               digits),
                  1u);
        ++port;
    }
}

TEST_F(LoaderManagerTest, ReleaseFindsTheEntryOfThePortNumberAndKind) {
    LoaderManager::GetVrdnKestrant(ComSetting(11), logger_, 0x1301);
    LoaderManager::GetVrdnKestrant(ComSetting(12), logger_, 0x1301);
    Port::PortSetting usb = ComSetting(11);
    usb.portKind = Port::kKindWinusb;
    BootROM otherKind(usb, nullptr);
    // Release looks up the entry by port number and kind, not by pointer: samePort is a different
    // object yet removes the COM11 entry, while otherKind, on WinUSB, matches nothing.
    LoaderManager::ReleaseLoader(&otherKind); // port 11, but WinUSB: not listed
    EXPECT_EQ(kestrant::testing::LoaderCount(), 2u);
    BootROM samePort(ComSetting(11), nullptr);
    LoaderManager::ReleaseLoader(&samePort); // the entry of COM port 11 goes
    EXPECT_EQ(kestrant::testing::LoaderCount(), 1u);
    EXPECT_EQ(LogLinesWith("[Port11]LoaderManager->Release VrdnKestrant."), 1u);
}

TEST_F(LoaderManagerTest, ThrowingPortReleaseLeavesTheLoaderUndeleted) {
    Phone(13, nullptr);
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(13), logger_, 0x1301);
    ASSERT_NE(loader->PortObject(), nullptr);
    PortManager::ReleaseAllPorts(); // the loader's port is no longer the library's
    // The entry is gone by the time the port release throws, so the list is empty. The loader
    // object survives, and the test deletes it itself.
    EXPECT_THROW(LoaderManager::ReleaseLoader(loader), BaseException);
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
    EXPECT_EQ(loader->GetPortNumber(), 13u); // still alive: the caller's to delete
    delete loader;
}

TEST_F(LoaderManagerTest, LongLinesAreCutToTheLoggersLimit) {
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(14), logger_, 0x7301);
    // With 9000 characters of name the log line is longer than the logger keeps. The first 8191
    // characters match one line and 8192 match none, so lines are cut to 8191 characters.
    const std::string path = (dir_ / std::string(9000, 'p')).string();
    int result = -1;
    EXPECT_NO_THROW(result = loader->USBDownloadIMEIData(false, path.c_str()));
    // A file that cannot be opened gives 5 from the FlashFastboot made by mode 0x7301, without an
    // exception.
    EXPECT_EQ(result, 5);
    const std::string line = "[Port14]FlashFastBoot->USBDownloadIMEIData:Failed to open file " + path;
    EXPECT_EQ(LogLinesWith(line.substr(0, 8191)), 1u);
    EXPECT_EQ(LogLinesWith(line.substr(0, 8192)), 0u);
}

} // namespace
