/*
 * Builds the start-up command list in the independent image. Each keyword line becomes one 8-byte
 * entry of type, address, data and mode, appended at the position in state.lists.command, and the
 * used count is stored right after the list. ReadEntry picks the values by the command's Shape,
 * ApplyAero2Rule may rewrite an entry before it is stored, and print and get read entries back
 * through StoredEntry. Printing runs from one keyword only, while parse appends for every listed
 * keyword.
 */
#include "CommandListHandlers.h"

#include <algorithm>
#include <cstdio>

#include "HandlerCall.h"
#include "ParmCondition.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
constexpr NamedValue kCommandModes[] = {
    {"INITONLY", 0}, {"ANYBAND", 1}, {"DUALBAND", 2}, {"PCS", 3}, {"DUALBAND_PCS", 3}};
constexpr uint16_t kInitOnly = 0;

// What the values of a command line are.
enum class Shape { AddressData, Value, ModeOnly };

struct CommandRow {
    const char *name;
    uint16_t type;
    Shape shape;
    bool patched; // the SiLABS_Aero2 rule applies
    bool settable;
};
// READ shares type 0 with WRITE, so its entries print back as WRITE lines.
constexpr CommandRow kCommands[] = {
    {"WRITE", 0, Shape::AddressData, true, true},
    {"READ", 0, Shape::AddressData, false, false},
    {"DELAY", 2, Shape::Value, false, false},
    {"PRAM_WRITE", 3, Shape::AddressData, false, false},
    {"RF_WRITE", 4, Shape::AddressData, false, true},
    {"RF_CDAC_WRITE", 5, Shape::AddressData, true, true},
    {"RF_SPM_XOINIT2_WRITE", 6, Shape::AddressData, true, true},
    {"RF_SPM_XOINIT3_WRITE", 7, Shape::AddressData, true, true},
    {"RF_SPM_RAMP_RAM_WRITE", 8, Shape::AddressData, true, true},
    {"RF_WRITE_SEND", 9, Shape::ModeOnly, false, false},
    {"RF_DELAY", 10, Shape::Value, false, false},
    {"RF_GPEN", 11, Shape::Value, false, false},
};
// The keyword each entry type prints under (type 1 has none).
constexpr NamedValue kTypeKeywords[] = {{"WRITE", 0},
                                        {"DELAY", 2},
                                        {"PRAM_WRITE", 3},
                                        {"RF_WRITE", 4},
                                        {"RF_CDAC_WRITE", 5},
                                        {"RF_SPM_XOINIT2_WRITE", 6},
                                        {"RF_SPM_XOINIT3_WRITE", 7},
                                        {"RF_SPM_RAMP_RAM_WRITE", 8},
                                        {"RF_WRITE_SEND", 9},
                                        {"RF_DELAY", 10},
                                        {"RF_GPEN", 11}};

constexpr uint32_t kListOffset = 17144;
// 800 entries of 8 bytes end at 17144 + 6400 = 23544, where the count word sits.
constexpr uint32_t kCountOffset = 23544;
constexpr uint16_t kEntries = 800;
constexpr uint16_t kEntryBytes = 8;
// Entries a get answer holds after the count word (5000 bytes).
constexpr uint16_t kAnswerEntries = 624;

// The value of the RF IC word at kRfIcOffset that turns on the rewrite in ApplyAero2Rule.
constexpr uint16_t kAero2 = 6;
// A write is marked only when its address has all of these bits set.
constexpr uint16_t kPatchAddressBits = 0xE6C0;
constexpr uint16_t kPatchOffset = 16;

struct Entry {
    uint16_t type = 0;
    uint16_t address = 0;
    uint16_t data = 0;
    uint16_t mode = 0;
};

int ReadEntry(HandlerCall &call, const CommandRow &command, Entry &entry) {
    entry.type = command.type;
    int status = call.Named(&entry.mode, 0, kCommandModes);
    // Address-and-data shapes take tokens 1 and 2, value shapes take token 1, and mode-only lines
    // take nothing past the mode. Fields that are not read stay 0.
    if (status == TOKENSTATUS_GOOD && command.shape == Shape::AddressData) {
        status = call.U16(&entry.address, 1, 0, 0xFFFF);
        if (status == TOKENSTATUS_GOOD) {
            status = call.U16(&entry.data, 2, 0, 0xFFFF);
        }
    } else if (status == TOKENSTATUS_GOOD && command.shape == Shape::Value) {
        status = call.U16(&entry.data, 1, 0, 0xFFFF);
    }
    return status;
}

// Start-up writes of the SiLABS_Aero2 chip depend on the band kind: a
// marked write is rewritten for the high bands and patches the write that
// follows at its address + 16.
void ApplyAero2Rule(CompilerState &state, Entry &entry) {
    // The entry is stored as a plain write, whatever its command type.
    entry.type = 0;
    const bool marked = (entry.data == 0x961 || entry.data == 0xAEA1) &&
                        (entry.address & kPatchAddressBits) == kPatchAddressBits;
    if (marked) {
        if (state.bandKind != 0) {
            // For example, address 0xE6C0 with data 0x961 and a nonzero bandKind stores 0x2FA1 and
            // waits for address 0xE6D0. A later write there stores 1, or 0 when bandKind is 0.
            entry.data = entry.data == 0x961 ? 0x2FA1 : 0xA561;
        }
        state.pendingPatchAddress = static_cast<uint16_t>(entry.address + kPatchOffset);
    } else if (entry.address == state.pendingPatchAddress) {
        entry.data = state.bandKind != 0 ? 1 : 0;
        // The pending address is cleared after one patch, so only the next write to it changes.
        state.pendingPatchAddress = 0;
    }
}

int AppendEntry(HandlerCall &call, const CommandRow &command) {
    uint16_t &position = call.state.lists.command;
    if (position >= kEntries) {
        // An 801st line is refused before any token is read.
        return call.Fail(TOKENSTATUS_TOO_MANY_CMDS, 1);
    }
    Entry entry;
    const int status = ReadEntry(call, command, entry);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Independent();
    // The rule applies only to patched commands in INITONLY mode while the chip word holds 6. That
    // word is read at append time, so it must already be stored when these writes are parsed.
    if (command.patched && entry.mode == kInitOnly && image.GetU16(kRfIcOffset).value_or(0) == kAero2) {
        ApplyAero2Rule(call.state, entry);
    }
    const uint32_t at = kListOffset + kEntryBytes * position;
    image.PutU16(at, entry.type);
    image.PutU16(at + 2, entry.address);
    image.PutU16(at + 4, entry.data);
    image.PutU16(at + 6, entry.mode);
    ++position;
    // The count word is kept equal to the position after every append.
    image.PutU16(kCountOffset, position);
    return TOKENSTATUS_GOOD;
}

Entry StoredEntry(const ImageView &image, uint16_t index) {
    const uint32_t at = kListOffset + kEntryBytes * index;
    return {image.GetU16(at).value_or(0), image.GetU16(at + 2).value_or(0), image.GetU16(at + 4).value_or(0),
            image.GetU16(at + 6).value_or(0)};
}

uint16_t UsedEntries(const ImageView &image) {
    const uint16_t used = image.GetU16(kCountOffset).value_or(0);
    // A count above 800 in the image is capped.
    return used < kEntries ? used : kEntries;
}

// Every used entry once, under the keyword of its type.
void PrintList(HandlerCall &call) {
    const ImageView image = call.Independent();
    const uint16_t used = UsedEntries(image);
    for (uint16_t i = 0; i < used; ++i) {
        const Entry entry = StoredEntry(image, i);
        const char *keyword = NameOfValue(entry.type, kTypeKeywords);
        const char *mode = NameOfValue(entry.mode, kCommandModes);
        // Entries of type 1, or with an unknown type or mode, are skipped.
        if (keyword == nullptr || mode == nullptr) {
            continue;
        }
        // Every name in kTypeKeywords is also in kCommands, so this lookup finds a row.
        const CommandRow *command = RowFor<CommandRow>(kCommands, keyword);
        if (command->shape == Shape::Value) {
            std::fprintf(call.Out(), "%s\t%8s\t\t0x%04X\n", keyword, mode, entry.data);
        } else if (command->shape == Shape::ModeOnly) {
            std::fprintf(call.Out(), "%s\t%s\n", keyword, mode);
        } else {
            std::fprintf(call.Out(), "%s\t%s\t0x%04X\t0x%04X\n", keyword, mode, entry.address, entry.data);
        }
    }
}

// Answers a count word and then up to 624 entries of four words each, which takes 2 + 624 * 8 =
// 4994 bytes.
void AnswerList(HandlerCall &call) {
    const ImageView image = call.Independent();
    // The count word says how many entries follow, not how many are used.
    const uint16_t given = std::min(UsedEntries(image), kAnswerEntries);
    AnswerWriter answer = call.Answer(0);
    answer.U16(given);
    for (uint16_t i = 0; i < given; ++i) {
        const Entry entry = StoredEntry(image, i);
        for (const uint16_t word : {entry.type, entry.address, entry.data, entry.mode}) {
            answer.U16(word);
        }
    }
}
} // namespace

int Process_COMMAND_LIST(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const CommandRow *command = RowFor<CommandRow>(kCommands, call.Name());
    if (command == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (call.Op()) {
    case PARMOP_SET:
        // Set on a command that is not settable succeeds without storing anything.
        if (!command->settable) {
            return TOKENSTATUS_GOOD;
        }
        // Set needs three tokens, even for shapes that ReadEntry reads fewer tokens from.
        if (const int status = call.RequireCount(3); status != TOKENSTATUS_GOOD) {
            return status;
        }
        return AppendEntry(call, *command);
    case PARMOP_PARSE:
        // Parse appends for every command, settable or not.
        return AppendEntry(call, *command);
    case PARMOP_PRINT:
        // The list prints once, from its first keyword.
        if (command == &kCommands[0]) {
            PrintList(call);
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        // Get answers with the whole list, whichever keyword is asked.
        AnswerList(call);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
