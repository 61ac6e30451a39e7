/*
 * Implements the shared reading steps of HandlerCall. Value readers first record index + 2 as the
 * problem position, then fetch the token. An index past the count reports too few; otherwise the
 * token goes to the value parsers. Get-side readers take key texts from the parameter text instead
 * and set no position. The context pointer means different things by operation: an int position in
 * parse and set, a FILE in print, and a byte count in options.
 */
#include "HandlerCall.h"

#include "ParseStatus.h"
#include "RfNames.h"
#include "SysparmKeywordTable.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

const char *HandlerCall::Name() const { return SysparmKeywordTable[row_].name; }

const char *HandlerCall::Token(int index) const {
    // A missing token array or an index outside 0..count-1 gives null, which every reader turns
    // into too few.
    return tokens_ != nullptr && index >= 0 && index < count_ ? tokens_[index] : nullptr;
}

void HandlerCall::SetPosition(int position) {
    // The position is written only in parse and set. In other operations the context is not an
    // int, for example the print stream.
    if (Storing() && context_ != nullptr) {
        *static_cast<int *>(context_) = position;
    }
}

int HandlerCall::Fail(int status, int position) {
    SetPosition(position);
    return status;
}

int HandlerCall::RequireCount(int wanted) {
    if (count_ == wanted) {
        return TOKENSTATUS_GOOD;
    }
    // The position reported is the wanted count, whichever way the count is off.
    return Fail(count_ < wanted ? TOKENSTATUS_TOO_FEW_PARMS : TOKENSTATUS_TOO_MANY_PARMS, wanted);
}

int HandlerCall::Named(uint16_t *value, int index, std::span<const NamedValue> names) {
    // The position is set before the token is checked, so a missing token reports index + 2; a
    // missing index 1 reports 3.
    SetPosition(index + 2);
    const char *token = Token(index);
    return token == nullptr ? TOKENSTATUS_TOO_FEW_PARMS : LookupNamedValue(value, token, names);
}

int HandlerCall::U16(uint16_t *value, int index, int32_t lower, int32_t upper) {
    SetPosition(index + 2);
    const char *token = Token(index);
    return token == nullptr ? TOKENSTATUS_TOO_FEW_PARMS : ParseU16InRange(value, token, lower, upper);
}

int HandlerCall::S16(int16_t *value, int index, int32_t lower, int32_t upper) {
    SetPosition(index + 2);
    const char *token = Token(index);
    return token == nullptr ? TOKENSTATUS_TOO_FEW_PARMS : ParseS16InRange(value, token, lower, upper);
}

int HandlerCall::U32(uint32_t *value, int index, uint32_t lower, uint32_t upper) {
    SetPosition(index + 2);
    const char *token = Token(index);
    return token == nullptr
               ? TOKENSTATUS_TOO_FEW_PARMS
               : ParseU32InRange(value, token, static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

int HandlerCall::KeyNamed(uint16_t *value, int index, std::span<const NamedValue> names) const {
    const char *key = Key(index);
    return key == nullptr ? TOKENSTATUS_TOO_FEW_PARMS : LookupNamedValue(value, key, names);
}

int HandlerCall::KeyU16(uint16_t *value, int index, int32_t lower, int32_t upper) const {
    const char *key = Key(index);
    return key == nullptr ? TOKENSTATUS_TOO_FEW_PARMS : ParseU16InRange(value, key, lower, upper);
}

int HandlerCall::BandAndKind(uint16_t *band, uint16_t *kind, std::span<const NamedValue> kinds) {
    if (Op() == PARMOP_GET) {
        const int status = KeyNamed(band, 0, kBandNames);
        // The kind is read only after the band succeeded, so a bad band returns its own status.
        return status == TOKENSTATUS_GOOD ? KeyNamed(kind, 1, kinds) : status;
    }
    const int status = Named(band, 0, kBandNames);
    return status == TOKENSTATUS_GOOD ? Named(kind, 1, kinds) : status;
}

AnswerWriter HandlerCall::Answer(int keys) const {
    // Answer bytes start right after the first `keys` get keys in the parameter text.
    return AnswerWriter(state.parmText, state.parmText.AfterKeys(static_cast<std::size_t>(keys)));
}

int HandlerCall::ListOptions(std::span<const NamedValue> names) {
    for (const NamedValue &entry : names) {
        // The first name that does not fit returns too many. Names already appended stay, and the
        // option count is left unset.
        if (!state.parmText.AppendF("%s ", entry.name)) {
            return TOKENSTATUS_TOO_MANY_PARMS;
        }
    }
    // The count is truncated to 8 bits.
    SetOptionCount(static_cast<uint8_t>(names.size()));
    return TOKENSTATUS_GOOD;
}

void HandlerCall::SetOptionCount(uint8_t count) {
    // In options the context is a uint8_t, not the int used by parse and set.
    if (Op() == PARMOP_OPTIONS && context_ != nullptr) {
        *static_cast<uint8_t *>(context_) = count;
    }
}

} // namespace vrdn::sysparm
