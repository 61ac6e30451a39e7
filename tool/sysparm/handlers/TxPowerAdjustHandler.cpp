/*
 * Keeps three signed transmit power adjustments per channel slot for each modulation. Parse and
 * set check the band, the modulation, an ARFCN range and three values, then write the values into
 * every slot of that range. Print and get read all slots of a band back through BuildChannelRuns,
 * which groups neighbouring channels with equal values into runs. All four operations work on the
 * image view from call.Independent().
 */
#include "TxPowerAdjustHandler.h"

#include <array>
#include <cstdio>

#include "ChannelSlots.h"
#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// [modulation 2][slot 971][4 bytes]: ADJ_0..ADJ_2 signed, byte 3 unused.
constexpr uint32_t kAdjustTable = 35012;
// This is 971 slots of 4 bytes, so modulation 1, slot 2 starts at 35012 + 3884 + 8 = 38904.
constexpr uint32_t kModulationBytes = 3884;
constexpr int kAdjustments = 3;

uint32_t SlotAt(uint16_t modulation, uint16_t slot) {
    return kAdjustTable + kModulationBytes * modulation + 4u * slot;
}

// ARFCNs are checked against their band: outside it a slot would belong to
// another band or lie past the table.
int ReadArfcn(HandlerCall &call, int index, uint16_t band, uint16_t *arfcn) {
    const int status = call.U16(arfcn, index, 0, 1023);
    // The band test runs only after the 0..1023 range check has passed, and it turns a good but
    // foreign ARFCN into an out-of-range status.
    return status == TOKENSTATUS_GOOD && !ArfcnInBand(band, *arfcn) ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
}

int ParseAdjust(HandlerCall &call) {
    if (call.Op() == PARMOP_SET) {
        // Set needs all seven tokens: band, modulation, two ARFCNs and three adjustments; parse
        // has no count check here.
        if (const int status = call.RequireCount(4 + kAdjustments); status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    uint16_t band = 0;
    uint16_t modulation = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    std::array<int16_t, kAdjustments> adjust{};
    int status = call.BandAndKind(&band, &modulation, kModulationNames);
    status = status == TOKENSTATUS_GOOD ? ReadArfcn(call, 2, band, &first) : status;
    status = status == TOKENSTATUS_GOOD ? ReadArfcn(call, 3, band, &last) : status;
    for (int a = 0; a < kAdjustments && status == TOKENSTATUS_GOOD; ++a) {
        status = call.S16(&adjust[static_cast<std::size_t>(a)], 4 + a, -128, 127);
    }
    // Each read runs only while the previous ones passed, so any bad token returns before a slot
    // is written.
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Independent();
    ForEachRangeSlot(band, first, last, [&](uint16_t slot) {
        for (uint32_t a = 0; a < kAdjustments; ++a) {
            // The -128..127 range fits one byte, so -1 is stored as 0xFF; byte 3 of the slot is
            // left as it is.
            image.PutU8(SlotAt(modulation, slot) + a, static_cast<uint8_t>(adjust[a]));
        }
    });
    return TOKENSTATUS_GOOD;
}

std::vector<ChannelRun> BuildPowerAdjustRuns(const ImageView &image, uint16_t band, uint16_t modulation) {
    return BuildChannelRuns(band, [&](uint16_t slot) {
        std::array<int8_t, 3> values{};
        for (uint32_t a = 0; a < kAdjustments; ++a) {
            // Bytes are read back as signed, and bytes that cannot be read count as 0.
            values[a] = static_cast<int8_t>(image.GetU8(SlotAt(modulation, slot) + a).value_or(0));
        }
        return values;
    });
}

void PrintAdjust(HandlerCall &call) {
    const ImageView image = call.Independent();
    std::fprintf(call.Out(), "\n%s", "//------------------- POWER_ADJUST --------------------");
    std::fprintf(call.Out(), "\n%s\n", "//\t\tBand\tModu\tARFCN1 ARFCN2 ADJ_0 ADJ_1 ADJ_2");
    // Prints one line per run, with a line end after each modulation and another after each band.
    for (uint16_t band = 0; band < kBands; ++band) {
        for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
            for (const ChannelRun &run : BuildPowerAdjustRuns(image, band, modulation)) {
                std::fprintf(call.Out(), "\n%s\t%s\t%s\t", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name);
                std::fprintf(call.Out(), "%d\t%d\t%d\t%d\t%d\t", run.first, run.last, run.values[0],
                             run.values[1], run.values[2]);
            }
            std::fputs("\n", call.Out());
        }
        std::fputs("\n", call.Out());
    }
}

int AnswerAdjust(HandlerCall &call) {
    uint16_t band = 0;
    uint16_t modulation = 0;
    int status = call.BandAndKind(&band, &modulation, kModulationNames);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    const auto runs = BuildPowerAdjustRuns(call.Independent(), band, modulation);
    AnswerWriter answer = call.Answer(2);
    // The answer is the run count, followed for each run by its first ARFCN, its last ARFCN and
    // its three values.
    answer.U16(static_cast<uint16_t>(runs.size()));
    for (const ChannelRun &run : runs) {
        answer.U16(run.first);
        answer.U16(run.last);
        for (const int8_t value : run.values) {
            answer.S16(value);
        }
    }
    return TOKENSTATUS_GOOD;
}
} // namespace

int Process_TX_POWER_ADJUST(CompilerState &state, int, uint16_t row, char **tokens, int count,
                            void *context) {
    HandlerCall call(state, row, tokens, count, context);
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        // Parse and set share one path, and only set adds the token count check; any other
        // operation does nothing.
        return ParseAdjust(call);
    case PARMOP_PRINT:
        PrintAdjust(call);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        return AnswerAdjust(call);
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
