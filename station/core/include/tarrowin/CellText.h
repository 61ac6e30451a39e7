#pragma once
// What one cell of the slot grid shows: its text and fill, from a snapshot
// of the slot record.

#include <cstdint>
#include <optional>
#include <string>

#include "kestrant/AppInfo.h"
#include "tarrowin/Slot.h"

namespace tarrowin {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb &) const = default;
};

// Colours are kept as the system writes them: 0x00BBGGRR.
constexpr Rgb FromColorRef(uint32_t colorRef) {
    return Rgb{static_cast<uint8_t>(colorRef & 0xFF), static_cast<uint8_t>((colorRef >> 8) & 0xFF),
               static_cast<uint8_t>((colorRef >> 16) & 0xFF)};
}

inline constexpr uint32_t kYellowRef = 0x00FFFF;
inline constexpr uint32_t kGreenRef = 0x00FF00;
inline constexpr uint32_t kRedRef = 0x0000FF;
inline constexpr uint32_t kBlueRef = 0xFF0000;
inline constexpr uint32_t kStatusTextRef = 0x00FFE6;
inline constexpr uint32_t kInfoTextRef = 0xFFFF00;
inline constexpr uint32_t kHintTextRef = 0x00FF00;

enum class CellFill { ButtonFace, Yellow, Green, Red, Blue };

// The fill's colour; none for the button face, which the palette decides.
std::optional<Rgb> FillColor(CellFill fill);

struct SlotSnapshot {
    int number = 1; // slot index + 1
    int port = 0;
    int state = 0;
    int percent = 0;
    int lastError = 0;
    bool otp = false;
};

SlotSnapshot Snapshot(const Slot &slot, int index);

struct CellView {
    std::string text; // keeps its "\r\n" line breaks
    CellFill fill = CellFill::ButtonFace;
    bool hideEdit = false; // a failed slot hides and empties its edit
};

// editVisible: the slot's PCB/IMEI edit is shown, so the cell asks for it.
CellView MakeCell(const SlotSnapshot &slot, const AppInfo &texts, bool editVisible);

// The text as drawn: "\r\n" becomes one line break.
std::string DrawnText(const std::string &text);

// The text of key, or empty when the table has none.
std::string TextOf(const AppInfo &texts, uint64_t key);

} // namespace tarrowin
