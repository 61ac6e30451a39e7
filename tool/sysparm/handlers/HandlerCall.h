#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "AnswerWriter.h"
#include "CompilerState.h"
#include "NamedValue.h"

namespace vrdn::sysparm {

// One call of a keyword handler with its arguments, and the small steps the
// handlers share: reading value tokens with the problem position kept on the
// token being read, reading get keys, and answering get and options calls.
class HandlerCall {
public:
    HandlerCall(CompilerState &state, uint16_t row, char **tokens, int count, void *context)
        : state(state), row_(row), tokens_(tokens), count_(count), context_(context) {}

    CompilerState &state;

    ParmOperation Op() const { return state.operation; }
    // Parse, or a set that acts like the parse.
    bool Storing() const { return Op() == PARMOP_PARSE || Op() == PARMOP_SET; }
    const char *Name() const;
    int Count() const { return count_; }
    const char *Token(int index) const;
    ImageView Independent() { return state.Independent(); }
    ImageView Dependent() { return state.Dependent(); }

    // The problem position of parse and set (the keyword is token 1).
    void SetPosition(int position);
    // A status with its position.
    int Fail(int status, int position);
    // Refuses another value count than wanted: 5 for fewer, 4 for more,
    // with the wanted count as position.
    int RequireCount(int wanted);

    // Value token `index` (0-based); the position becomes index + 2 first.
    int Named(uint16_t *value, int index, std::span<const NamedValue> names);
    int U16(uint16_t *value, int index, int32_t lower, int32_t upper);
    int S16(int16_t *value, int index, int32_t lower, int32_t upper);
    int U32(uint32_t *value, int index, uint32_t lower, uint32_t upper);

    // Print-back: the output file.
    std::FILE *Out() const { return static_cast<std::FILE *>(context_); }

    // Get: key texts (0-based) and the answer behind the last of them.
    const char *Key(int index) const { return state.parmText.Key(static_cast<std::size_t>(index)); }
    int KeyNamed(uint16_t *value, int index, std::span<const NamedValue> names) const;
    int KeyU16(uint16_t *value, int index, int32_t lower, int32_t upper) const;
    AnswerWriter Answer(int keys) const;

    // Band and modulation (or another second list) from value tokens 0 and
    // 1, or from get keys 0 and 1 in a get.
    int BandAndKind(uint16_t *band, uint16_t *kind, std::span<const NamedValue> kinds);

    // Options: the names, each followed by a blank, and their number.
    int ListOptions(std::span<const NamedValue> names);
    void SetOptionCount(uint8_t count);

private:
    uint16_t row_;
    char **tokens_;
    int count_;
    void *context_;
};

// Runs body(call, data) for a keyword that has a data row in rows; a row
// without one does nothing.
template <typename Row, typename Body>
int ForRow(CompilerState &state, uint16_t row, char **tokens, int count, void *context,
           std::span<const Row> rows, Body body) {
    HandlerCall call(state, row, tokens, count, context);
    for (const Row &data : rows) {
        if (std::strcmp(data.name, call.Name()) == 0) {
            return body(call, data);
        }
    }
    return 0;
}

} // namespace vrdn::sysparm
