/*
 * Ties the keyword table to the audio field list and proves the audio record layout at compile
 * time. The keyword rows are included through D, H and K, which keep only name, id, value count
 * and handler. BuildRowMap walks those rows in order and pairs each AudioParm row with the next
 * audio field. A name, order, id or count mismatch throws during constant evaluation and stops the
 * build. RecordsCovered marks every byte that each field or outside span owns, in one map per
 * record, and requires each byte exactly once. AudioFieldOfRow then reads the finished map at run
 * time.
 */
#include "AudioFieldTable.h"

#include "CompilerState.h"
#include "KeywordEntry.h"

namespace vrdn::sysparm {

namespace {
// The keyword table rows as written, reduced to what the map checks.
struct RowName {
    const char *name;
    int32_t id;
    uint8_t count;
    HandlerId handler;
};

// Marks a row whose value count is not fixed. BuildRowMap accepts such a row only for a per-mode
// field over all 18 modes.
constexpr uint8_t kAny = 255;

// D rows get count 1 and no handler, so BuildRowMap never maps them to a field.
constexpr RowName D(const char *name, int32_t id, uint8_t) { return {name, id, 1, HandlerId::None}; }
constexpr RowName H(const char *name, int32_t id, int32_t, uint8_t, uint8_t count, HandlerId handler,
                    int32_t = 0, int32_t = 0) {
    return {name, id, count, handler};
}
// K rows carry no handler, so their kAny count is never checked against a field.
constexpr RowName K(const char *name, int32_t id, int32_t, uint8_t, int32_t) {
    return {name, id, kAny, HandlerId::None};
}

// clang-format off
constexpr RowName kRowNames[] = {
#include "SysparmKeywordRows.inc"
};
// clang-format on

constexpr int kFirstAudioId = 621;
constexpr int kLastAudioId = 1175;

// Stops at the first difference or at the end of a, then answers equal only if b ends there too.
// For example, "MIC" against "MIC_PGA" stops at a's zero facing '_' and answers false.
constexpr bool SameName(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Because this is consteval, any throw reached here fails compilation. Rows without the AudioParm
// handler keep -1.
consteval std::array<int16_t, kKeywordRows> BuildRowMap() {
    static_assert(std::size(kRowNames) == kKeywordRows);
    std::array<int16_t, kKeywordRows> map{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < kKeywordRows; ++i) {
        map[i] = -1;
        const RowName &row = kRowNames[i];
        if (row.handler != HandlerId::AudioParm) {
            continue;
        }
        // Audio rows and kAudioFields must list the audio keywords in the same order, so a new
        // field needs its row at the same relative place among the audio rows.
        if (next >= kAudioFieldCount || !SameName(row.name, kAudioFields[next].name)) {
            throw "audio rows and audio fields differ in name or order";
        }
        if (row.id < kFirstAudioId || row.id > kLastAudioId) {
            throw "an audio row's id lies outside 621..1175";
        }
        const AudioField &field = kAudioFields[next];
        const bool anyCount = row.count == kAny;
        // For a fixed-count row, the count must equal LineTokens. For example,
        // ECHO_NLP_UL_GAIN_TABLE with 6 values needs 7, and a Groups row needs 2 + 5 = 7.
        if (anyCount ? (field.kind != AudioClass::PerMode || field.modes != 18)
                     : row.count != field.LineTokens()) {
            throw "an audio row's value count differs from its field";
        }
        map[i] = static_cast<int16_t>(next++);
    }
    // Catches fields left over after the last audio row.
    if (next != kAudioFieldCount) {
        throw "an audio field has no row";
    }
    return map;
}

// Holds one flag per record byte. Add throws on a byte already set or at or past N, so both an
// overlap and an overrun fail the compile-time check.
template <std::size_t N> struct Cover {
    std::array<uint8_t, N> bytes{};

    constexpr void Add(uint32_t from, uint32_t length) {
        for (uint32_t b = from; b < from + length; ++b) {
            if (b >= N || bytes[b] != 0) {
                throw "two audio fields overlap or a field leaves its record";
            }
            bytes[b] = 1;
        }
    }
    constexpr bool Full() const {
        for (const uint8_t b : bytes) {
            if (b != 1) {
                return false;
            }
        }
        return true;
    }
};

// EXPANDER_B and EXPANDER_B_UL share a word with a Divisor field; this confirms that a Divisor
// sits at that same offset.
constexpr bool HasDivisorAt(uint16_t offset) {
    for (const AudioField &f : kAudioFields) {
        if (f.kind == AudioClass::Divisor && f.offset == offset) {
            return true;
        }
    }
    return false;
}

template <std::size_t N> constexpr void AddField(Cover<N> &cover, const AudioField &f) {
    const uint32_t words = f.values;
    switch (f.kind) {
    case AudioClass::PerMode:
        cover.Add(f.offset, f.value == AudioValue::Long ? 4 : 2);
        break;
    case AudioClass::ModeValues:
    case AudioClass::StableCoef:
    case AudioClass::Sections:
        cover.Add(f.offset, 2 * words);
        break;
    // Seven groups of values words each, 2 * 5 * 7 = 70 bytes. For example, VOICE_DAC covers
    // 588..657, up to VOICE_ADC at 658.
    case AudioClass::Groups:
        cover.Add(f.offset, 2 * words * 7);
        break;
    case AudioClass::VolumeTriple:
    case AudioClass::VolumeStep:
        // Adds one run per volume step, 18 bytes apart. A VolumeTriple at 1216 covers 1216..1221,
        // then 1234..1239, and so on up to step 10 at 1396..1401.
        for (uint32_t step = 0; step < kVolumeSteps; ++step) {
            cover.Add(f.offset + kVolumeEntryBytes * step, 2 * words);
        }
        break;
    case AudioClass::ModeName:
        cover.Add(f.offset, 16);
        break;
    case AudioClass::BlockSize:
        cover.Add(f.offset, 8); // B and its three derived words
        break;
    case AudioClass::EchoLength:
        cover.Add(f.offset, 2);
        // EchoLength owns its word at 874 and also the ten bytes at 884..893, which lie after the
        // BlockSize bytes 876..883 and before the field at 894.
        cover.Add(884, 10); // the five words written with L
        break;
    case AudioClass::Divisor:
        // A Divisor owns its word and the quotient word six bytes on, for example 914 and 920. The
        // Dividend at 916 fills 916..919 between them.
        cover.Add(f.offset, 2);
        cover.Add(f.offset + 6, 2);
        break;
    case AudioClass::DivisorUpper:
        // Adds no bytes, since the word belongs to the Divisor at the same offset; adding it would
        // count as an overlap.
        if (!HasDivisorAt(f.offset)) {
            throw "a shared divisor word has no owner";
        }
        break;
    case AudioClass::Dividend:
        cover.Add(f.offset, 4);
        break;
    case AudioClass::Hangover:
        cover.Add(f.offset, 2);
        break;
    }
}

struct Span {
    uint32_t from;
    uint32_t length;
};

// Reserved words, and the sidetone and PCM filter words kept by other handlers.
constexpr Span kAudioOthers[] = {{30, 2},   {70, 4},   {128, 2},  {162, 6},  {210, 10}, {474, 2},
                                 {540, 2},  {546, 12}, {562, 4},  {574, 4},  {1092, 2}, {1114, 2},
                                 {1136, 2}, {1158, 2}, {994, 20}, {1028, 50}};
// The two IIR coefficient blocks of the codec record.
constexpr Span kCodecOthers[] = {{4, 50}, {54, 50}};

// Marks the outside spans first and then every field in its own record. Full requires that no byte
// is left at 0, so a gap fails the static_assert just as an overlap fails through Add's throw.
consteval bool RecordsCovered() {
    Cover<kAudioRecordSize> audio;
    Cover<kCodecRecordSize> codec;
    for (const Span &s : kAudioOthers) {
        audio.Add(s.from, s.length);
    }
    for (const Span &s : kCodecOthers) {
        codec.Add(s.from, s.length);
    }
    for (const AudioField &f : kAudioFields) {
        if (f.record == AudioRecord::Audio) {
            AddField(audio, f);
        } else {
            AddField(codec, f);
        }
    }
    return audio.Full() && codec.Full();
}

// Pins the field count, so adding or removing a field also means changing this number.
static_assert(kAudioFieldCount == 233, "233 audio keywords");
constexpr std::array<int16_t, kKeywordRows> kRowMap = BuildRowMap();
static_assert(RecordsCovered(), "the audio and codec records are covered exactly once");
} // namespace

// Rows past the map, or mapped to -1, answer nullptr. Any other entry was produced by next++ in
// BuildRowMap, so it is non-negative and below kAudioFieldCount.
const AudioField *AudioFieldOfRow(uint16_t row) {
    if (row >= kRowMap.size() || kRowMap[row] < 0) {
        return nullptr;
    }
    return &kAudioFields[static_cast<std::size_t>(kRowMap[row])];
}

} // namespace vrdn::sysparm
