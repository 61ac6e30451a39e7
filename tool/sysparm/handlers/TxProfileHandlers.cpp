/*
 * Compiles, prints back and answers host queries for the transmit ramp profile keywords, whose
 * values are rows of 16-bit words in the image. Process_TX_PROFILE looks up the table entry named
 * by the keyword and dispatches on the operation. Parse and set write one row chosen by
 * modulation, and also by power level for the mixed profiles. Print walks every modulation, and
 * get answers a single row. RowStart is the one place that turns a key into a byte position, and
 * all three paths share it, so a layout change there moves compile, print and get together.
 */
#include "TxProfileHandlers.h"

#include <cstdio>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// How a profile row prints.
enum class ProfilePrint { None, UpFamily, DownFamily, Mixed };

// Layout of one profile keyword in the image; the table below is searched by name.
struct ProfileRow {
    const char *name;
    // Byte offset of word 0 of modulation 0.
    uint32_t offset;
    uint16_t width; // words per row
    bool mixed;     // [modulation][level][8] instead of [modulation][width]
    // Only UP0, DN0 and the two mixed entries print anything; the other family rows are printed by
    // their family's first row.
    ProfilePrint print;
};
constexpr uint16_t kMixedWidth = 8;
// Family rows lie back to back: each offset is the previous one plus 4 × the previous width bytes,
// e.g. 29512 + 4·13 = 29564. PrintFamily reaches rows by position (0–5 up, 6–11 down), so the
// order here must not change.
constexpr ProfileRow kProfiles[] = {
    {"TX_PROFILE_UP0", 29512, 13, false, ProfilePrint::UpFamily},
    {"TX_PROFILE_UP1", 29564, 12, false, ProfilePrint::None},
    {"TX_PROFILE_UP2", 29612, 11, false, ProfilePrint::None},
    {"TX_PROFILE_UP3", 29656, 10, false, ProfilePrint::None},
    {"TX_PROFILE_UP4", 29696, 9, false, ProfilePrint::None},
    {"TX_PROFILE_UP5", 29732, 8, false, ProfilePrint::None},
    {"TX_PROFILE_DN0", 29764, 13, false, ProfilePrint::DownFamily},
    {"TX_PROFILE_DN1", 29816, 12, false, ProfilePrint::None},
    {"TX_PROFILE_DN2", 29864, 11, false, ProfilePrint::None},
    {"TX_PROFILE_DN3", 29908, 10, false, ProfilePrint::None},
    {"TX_PROFILE_DN4", 29948, 9, false, ProfilePrint::None},
    {"TX_PROFILE_DN5", 29984, 8, false, ProfilePrint::None},
    {"MIXED_TX_PROFILE_UP", 30016, kMixedWidth, true, ProfilePrint::Mixed},
    {"MIXED_TX_PROFILE_DN", 30624, kMixedWidth, true, ProfilePrint::Mixed},
};
constexpr std::size_t kFamilyRows = 6;
// Index of TX_PROFILE_DN0, where the down family starts.
constexpr std::size_t kDownFamily = 6;

// Thirteen data columns, matching the widest row (UP0/DN0).
constexpr char kHeading[] =
    "//             BAND   MODU   D1     D2     D3     D4     D5     D6     D7     D8     D9     D10    "
    "D11    D12    D13   ";
constexpr char kUnderline[] =
    "//             ====== ====== ====== ====== ====== ====== ====== ====== ====== ====== ====== "
    "====== ====== ====== ======";

// Word 0 of the row of a modulation (and level, for the mixed rows).
uint32_t RowStart(const ProfileRow &profile, uint16_t modulation, uint16_t level) {
    // Word index of the row. Plain rows put one row per modulation: UP0, modulation 1 gives 13.
    // Mixed rows hold kPowerLevels rows of 8 per modulation, then one row per level.
    const uint32_t index = profile.mixed ? (kPowerLevels * modulation + level) * kMixedWidth
                                         : static_cast<uint32_t>(profile.width) * modulation;
    // Words to bytes: UP0 modulation 1 gives 29512 + 26 = 29538.
    return profile.offset + 2u * index;
}

int ParseProfile(HandlerCall &call, const ProfileRow &profile) {
    // Number of key tokens ahead of the values: modulation, plus level for mixed rows.
    const int keys = profile.mixed ? 2 : 1;
    // Exactly one row: in parse the engine checked the count, a set is checked here.
    if (call.Op() == PARMOP_SET) {
        // A set must carry exactly one row, e.g. 14 tokens for UP0 and 10 for a mixed profile.
        if (const int status = call.RequireCount(keys + profile.width); status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    uint16_t modulation = 0;
    uint16_t level = 0;
    int status = call.Named(&modulation, 0, kModulationNames);
    // Level is read only after the modulation parsed and only for mixed rows; plain rows keep
    // level 0, which RowStart ignores for them.
    status = status == TOKENSTATUS_GOOD && profile.mixed ? call.U16(&level, 1, 0, kPowerLevels - 1) : status;
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Independent();
    const uint32_t start = RowStart(profile, modulation, level);
    for (int i = 0; i < profile.width; ++i) {
        uint16_t value = 0;
        // A failing value returns at once, and the words before it are already stored.
        if (status = call.U16(&value, keys + i, 0, 0xFFFF); status != TOKENSTATUS_GOOD) {
            return status;
        }
        image.PutU16(start + 2u * static_cast<uint32_t>(i), value);
    }
    return TOKENSTATUS_GOOD;
}

// The name is passed separately because family rows print their own names while mixed rows print
// the keyword of the call.
void PrintRow(HandlerCall &call, const ProfileRow &profile, const char *name, const char *band,
              uint16_t modulation, uint16_t level) {
    const ImageView image = call.Independent();
    if (profile.mixed) {
        std::fprintf(call.Out(), "%s\t%8s\t%s\t%d", name, band, kModulationNames[modulation].name, level);
    } else {
        std::fprintf(call.Out(), "%s\t%8s\t%s", name, band, kModulationNames[modulation].name);
    }
    const uint32_t start = RowStart(profile, modulation, level);
    for (uint32_t i = 0; i < profile.width; ++i) {
        // Words the image cannot supply print as 0.
        std::fprintf(call.Out(), "\t%d", image.GetU16(start + 2u * i).value_or(0));
    }
    std::fputs("\n", call.Out());
}

// The six rows of a family for every modulation and band.
void PrintFamily(HandlerCall &call, std::size_t firstRow) {
    std::fprintf(call.Out(), firstRow == 0 ? "\n\n%s\n" : "\n%s\n", kHeading);
    std::fprintf(call.Out(), "%s\n", kUnderline);
    for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
        for (uint16_t band = 0; band < kBands; ++band) {
            // The band column is only a label: RowStart takes no band, so every band shows the
            // same words for a modulation.
            for (std::size_t r = firstRow; r < firstRow + kFamilyRows; ++r) {
                PrintRow(call, kProfiles[r], kProfiles[r].name, kBandNames[band].name, modulation, 0);
            }
            std::fputs("\n", call.Out());
        }
    }
}

// Entries marked None print only the trailing newline.
void PrintProfile(HandlerCall &call, const ProfileRow &profile) {
    if (profile.print == ProfilePrint::UpFamily) {
        PrintFamily(call, 0);
    } else if (profile.print == ProfilePrint::DownFamily) {
        PrintFamily(call, kDownFamily);
    } else if (profile.print == ProfilePrint::Mixed) {
        for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
            for (uint16_t level = 0; level < kPowerLevels; ++level) {
                // The band column of mixed rows is always printed as GSM.
                PrintRow(call, profile, call.Name(), "GSM", modulation, level);
            }
            std::fputs("\n", call.Out());
        }
    }
    std::fputs("\n", call.Out());
}

int AnswerProfile(HandlerCall &call, const ProfileRow &profile) {
    uint16_t band = 0;
    uint16_t modulation = 0;
    uint16_t level = 0;
    // The band is read but does not take part in finding the row.
    int status = call.BandAndKind(&band, &modulation, kModulationNames);
    status =
        status == TOKENSTATUS_GOOD && profile.mixed ? call.KeyU16(&level, 2, 0, kPowerLevels - 1) : status;
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    const ImageView image = call.Independent();
    AnswerWriter answer = call.Answer(profile.mixed ? 3 : 2);
    const uint32_t start = RowStart(profile, modulation, level);
    // Missing words are answered as 0.
    for (uint32_t i = 0; i < profile.width; ++i) {
        answer.U16(image.GetU16(start + 2u * i).value_or(0));
    }
    return TOKENSTATUS_GOOD;
}
} // namespace

int Process_TX_PROFILE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // A keyword name absent from the table is accepted and does nothing.
    const ProfileRow *profile = RowFor<ProfileRow>(kProfiles, call.Name());
    if (profile == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseProfile(call, *profile);
    case PARMOP_PRINT:
        PrintProfile(call, *profile);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        return AnswerProfile(call, *profile);
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
