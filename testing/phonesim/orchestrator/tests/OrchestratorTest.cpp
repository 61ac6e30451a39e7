/*
 * Tests that the orchestrator's fault and pull names parse only in their exact lowercase spelling.
 * It also tests that the orchestrator's flash-loader side logs request ids and passes bytes on to
 * the shared FlashLoaderPhone. The side tests push frames straight into OnBytes with a
 * RecordingLink as the line, then read back what the side, the phone and the link recorded.
 */
#include <gtest/gtest.h>

#include <thread>

#include "phonesim/OrchestratorFaults.h"
#include "phonesim/OrchestratorFlashLoaderSide.h"
#include "phonesim/RecordingLink.h"

namespace vrdn::phonesim {
namespace {

// The auto-close command's byte, as the host sends it.
constexpr uint16_t kAutoClose = 0x4A;

// A 4-byte command, as the host sends auto-close.
std::vector<uint8_t> Frame(uint16_t id) {
    // Little-endian id followed by two zero bytes, so kAutoClose 0x4A gives {0x4A, 0x00, 0x00,
    // 0x00}.
    return {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0};
}

TEST(OrchestratorFaults, NamesParse) {
    EXPECT_EQ(ParseFault("preloader"), OrchestratorFault::PreloaderRefused);
    EXPECT_EQ(ParseFault("port"), OrchestratorFault::PortNotOpening);
    EXPECT_EQ(ParseFault("checksum"), OrchestratorFault::ImageChecksum);
    EXPECT_EQ(ParseFault("post"), OrchestratorFault::PostAction);
    // Matching is case-sensitive, so the capitalised name yields no fault.
    EXPECT_FALSE(ParseFault("Port").has_value());
    EXPECT_EQ(ParsePull("between"), OrchestratorPull::BetweenStages);
    EXPECT_EQ(ParsePull("after"), OrchestratorPull::AfterSuccess);
    EXPECT_FALSE(ParsePull("").has_value());
}

TEST(OrchestratorFlashLoaderSide, RequestIdsAreSeenEvenWhenTheirBytesComeSplit) {
    auto phone = std::make_shared<FlashLoaderPhone>();
    OrchestratorFlashLoaderSide side(phone, {});
    RecordingLink link;
    const std::vector<uint8_t> frame = Frame(kAutoClose);
    // A one-byte chunk cannot show the whole id, so the side has to keep that byte until the rest
    // arrives. Both the request log and the phone must still see exactly one auto-close.
    side.OnBytes(frame.data(), 1, link); // the id's first byte alone
    side.OnBytes(frame.data() + 1, frame.size() - 1, link);
    EXPECT_EQ(side.Requests(), std::vector<uint16_t>{kAutoClose});
    EXPECT_EQ(phone->AutoCloses(), 1u) << "the held byte never reached the phone";
}

TEST(OrchestratorFlashLoaderSide, TheArmedRequestDropsTheLineAfterItsExchange) {
    auto phone = std::make_shared<FlashLoaderPhone>();
    // The fault aims at kAutoClose requests, and the checks below expect it to act on the second
    // one, so the first send must leave the line up.
    OrchestratorStepFault drop{{kAutoClose}, 2, {}};
    drop.dropAfterExchange = true;
    drop.dropDelay = std::chrono::milliseconds(1);
    RecordingLink link;
    {
        OrchestratorFlashLoaderSide side(phone, {drop});
        const std::vector<uint8_t> frame = Frame(kAutoClose);
        side.OnBytes(frame.data(), frame.size(), link);
        EXPECT_FALSE(link.disconnected.load()) << "armed on the first request, not the second";
        side.OnBytes(frame.data(), frame.size(), link);
    } // joins the dropper
    // The side's scope has ended and its delayed drop has run by this point, so the disconnect
    // flag is settled when read.
    EXPECT_TRUE(link.disconnected.load());
}

} // namespace
} // namespace vrdn::phonesim
