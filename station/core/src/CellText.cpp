/*
 * Turns a slot's state into the text and fill colour of its grid cell, with the words read from
 * the main language table. Snapshot copies the slot's fields into plain values, and MakeCell
 * formats only from those. FillColor maps a fill to its colour, and DrawnText strips the CR of
 * each CRLF for drawing.
 */
#include "tarrowin/CellText.h"

#include <cstdarg>
#include <cstdio>

#include "kestrant/IJobEventSink.h"
#include "tarrowin/TextIds.h"

namespace tarrowin {

namespace {

constexpr size_t kCellTextSize = 256;
constexpr int kOnlyRemovable = 10;
constexpr const char *kOtpMark = "OTP";

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed 256-byte buffer; vsnprintf cuts longer results short and still ends the
// string.
std::string Format(const char *format, ...) {
    char text[kCellTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

} // namespace

// ButtonFace, and any value outside the enum, gives no colour, so the cell keeps the plain face.
std::optional<Rgb> FillColor(CellFill fill) {
    switch (fill) {
    case CellFill::Yellow:
        return FromColorRef(kYellowRef);
    case CellFill::Green:
        return FromColorRef(kGreenRef);
    case CellFill::Red:
        return FromColorRef(kRedRef);
    case CellFill::Blue:
        return FromColorRef(kBlueRef);
    case CellFill::ButtonFace:
        break;
    }
    return std::nullopt;
}

std::string TextOf(const AppInfo &texts, uint64_t key) {
    const char *text = texts.GetString(key);
    // A key missing from the table gives an empty string instead of null.
    return text ? text : "";
}

SlotSnapshot Snapshot(const Slot &slot, int index) {
    SlotSnapshot view;
    // Cell numbers start at 1, so slot index 0 shows as Diag1.
    view.number = index + 1;
    view.port = slot.Port();
    view.state = slot.State();
    view.percent = slot.Percent();
    view.lastError = slot.LastError();
    view.otp = slot.Otp();
    return view;
}

CellView MakeCell(const SlotSnapshot &slot, const AppInfo &texts, bool editVisible) {
    CellView cell;
    const int m = slot.number;
    const char *otp = slot.otp ? kOtpMark : "";
    switch (slot.state) {
    case PortState::Idle:
        cell.text = Format("Diag%d:\r\n%s", m, TextOf(texts, text::kIdle).c_str());
        break;
    case PortState::Arrived:
        cell.text = Format("Diag%d:\r\n%s", m, TextOf(texts, text::kArrived).c_str());
        cell.fill = CellFill::Yellow;
        break;
    // These states share the working text with the percent: OTP set and 42 percent on slot 3 give
    // "Diag3:OTP", a line break, the working text and "42%".
    case PortState::Working:
    case Slot::DrawnAsWorking:
    case PortState::FlashDriverLoaded:
        cell.text =
            Format("Diag%d:%s\r\n%s %d%%", m, otp, TextOf(texts, text::kWorking).c_str(), slot.percent);
        cell.fill = CellFill::Yellow;
        break;
    case PortState::OtpWritten:
        cell.text = Format("Diag%d:%s\r\n%s", m, otp, TextOf(texts, text::kOtpWritten).c_str());
        cell.fill = CellFill::Yellow;
        break;
    // The U-Boot stage shows its progress without the OTP mark.
    case PortState::UBootLoaded:
        cell.text = Format("Diag%d:\r\n%s %d%%", m, TextOf(texts, text::kWorking).c_str(), slot.percent);
        cell.fill = CellFill::Yellow;
        break;
    case PortState::Done:
        cell.text = Format("Diag%d:%s\r\n%s", m, otp, TextOf(texts, text::kDone).c_str());
        cell.fill = CellFill::Green;
        break;
    case PortState::Failed:
        // The error shows as F plus at least four uppercase hex digits: code 0x1A gives F001A.
        cell.text = Format("Diag%d:%s\r\nF%04X", m, otp, static_cast<unsigned>(slot.lastError));
        cell.fill = CellFill::Red;
        cell.hideEdit = true;
        break;
    // This state is matched by its raw value. Its text depends only on whether the slot is bound
    // to a port, and it has no fill.
    case kOnlyRemovable:
        cell.text = slot.port != 0
                        ? Format("Diag%d:\r\nIt is can't be removed", m)
                        : std::string("FAIL!Please remove all cards\r\nThen insert this card again!");
        break;
    case PortState::BeyondTotal:
        cell.text = Format("Diag%d:\r\n%s", m, TextOf(texts, text::kBeyondTotal).c_str());
        cell.fill = CellFill::Blue;
        break;
    default:
        // State 5 and unknown states have no text or fill of their own.
        break;
    }
    // While the edit box is visible, its prompt replaces the state text, except in the failed
    // state, which keeps its error code.
    if (editVisible && !cell.hideEdit) {
        cell.text = Format("Diag%d:\r\nPlease enter PCB/IMEI No", m);
    }
    return cell;
}

std::string DrawnText(const std::string &text) {
    std::string drawn;
    drawn.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR followed directly by LF is dropped, so "a\r\nb" becomes "a\nb" and a lone CR
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        drawn += text[i];
    }
    return drawn;
}

} // namespace tarrowin
