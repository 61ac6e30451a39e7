/*
 * Lists every audio keyword as a constexpr AudioField, in keyword table order rather than offset
 * order, so that AudioFieldTable.cpp can check the list against the keyword rows and the record
 * layout while compiling. A small builder for each keyword shape fills in the record, value count,
 * mode count, value bounds, flags, repeat mark, section style and print heading. Each table row
 * therefore reads as a name, an offset within the record and only the settings that differ.
 * AudioFieldOfRow is the run-time path from a keyword table row to its field.
 */
#pragma once
#include <array>
#include <cstddef>

#include "AudioField.h"

namespace vrdn::sysparm {

namespace audio_rows {
using enum AudioClass;
using enum AudioValue;

// Per-mode builder for the audio record. With one value per mode, LineTokens answers the mode
// count, so a W row over 18 modes reads 18 tokens and one over 9 reads 9. value sets the token
// bounds, and flags set the print and get variations.
constexpr AudioField W(const char *name, uint16_t offset, uint8_t modes, AudioValue value = Word,
                       uint8_t flags = 0) {
    // Values follow AudioField's member order: name, kind, record, offset, values, modes, value,
    // flags. The mark, style and heading keep their defaults of none.
    return {name, PerMode, AudioRecord::Audio, offset, 1, modes, value, flags};
}
// Signed words printed signed.
constexpr AudioField S(const char *name, uint16_t offset, uint8_t modes, uint8_t flags = 0) {
    // Adds kPrintSigned to any extra flags. The cast is needed because OR-ing the flag with a
    // uint8_t yields an int after promotion.
    return W(name, offset, modes, Signed, static_cast<uint8_t>(kPrintSigned | flags));
}
// Signed words printed unsigned.
constexpr AudioField SU(const char *name, uint16_t offset, uint8_t modes) {
    // Uses the same Signed bounds as S but without kPrintSigned, so the stored words print
    // unsigned. ECHO_CNG_BIAS and the EC decibel thresholds use this form.
    return W(name, offset, modes, Signed);
}
// Builder for codec-record fields. The mode count is fixed at 9, one per 108-byte codec record, so
// the field at offset 0 is read at 70440 + 108 * mode.
constexpr AudioField Codec(const char *name, uint16_t offset, AudioValue value = Word) {
    // A codec field stores one word, or one long, per codec record, and AddField charges it to the
    // codec byte map instead of the audio one.
    return {name, PerMode, AudioRecord::Codec, offset, 1, 9, value};
}
// A line carries a mode followed by values words, so LineTokens is 1 + values, and the field owns
// 2 * values bytes of each record. ECHO_NLP_UL_GAIN_TABLE with 6 values covers 130..141, ending
// where the downlink table starts at 142.
constexpr AudioField MV(const char *name, uint16_t offset, uint8_t values, uint8_t modes,
                        AudioValue value = Word, uint8_t flags = 0, const char *heading = nullptr) {
    return {name,  ModeValues,      AudioRecord::Audio, offset, values, modes, value,
            flags, AudioMark::None, SectionStyle::None, heading};
}
// Section rows hold ten words, the two reversed sections of five coefficients, so a line has 11
// tokens. ECHO_NLP_CNG_FILTER fills 476..495, right up to ECHO_FAR_IN_FILTER at 496, which in turn
// ends where COMP_BIQUAD_FILTER starts at 516.
constexpr AudioField Sec(const char *name, uint16_t offset, uint8_t modes, AudioMark mark,
                         SectionStyle style) {
    // The mark picks the repeat mark array that lines are checked against, and the style picks the
    // section layout. The bounds are always Word and the flags always 0.
    return {name, Sections, AudioRecord::Audio, offset, 10, modes, Word, 0, mark, style};
}
// Group rows cover all 18 modes with five values per group. A line is mode, group and five
// coefficients, 7 tokens, and the field spans seven groups, 70 bytes per record.
constexpr AudioField Grp(const char *name, uint16_t offset, AudioMark mark) {
    // VOICE_ADC at 658 ends at 727, which leaves the word at 728 for VOICE_DUALMIC_ENABLE before
    // VOICE_ADC_D1 at 730.
    return {name, Groups, AudioRecord::Audio, offset, 5, 18, Word, 0, mark};
}
// VolumeTriple gets three values and VolumeStep one, so a line carries mode, step and the values,
// 2 + values tokens. Each value repeats in every 18-byte volume entry at offset + 18 * step.
constexpr AudioField Vol(const char *name, AudioClass kind, uint16_t offset, const char *heading) {
    // The five volume fields at 1216, 1222, 1228, 1230 and 1232 share each entry: 6 + 6 + 2 + 2 +
    // 2 = 18 bytes. That is why their offsets are packed so tightly. Eleven entries end at 1216 +
    // 198 = 1414, where TESSORA_VOICE_ENABLE begins.
    return {name,
            kind,
            AudioRecord::Audio,
            offset,
            static_cast<uint8_t>(kind == VolumeTriple ? 3 : 1),
            18,
            Word,
            0,
            AudioMark::None,
            SectionStyle::None,
            heading};
}
// Builder for the remaining classes. StableCoef gets two values and every other class gets one;
// the mode count, bounds, flags and mark come from the caller.
constexpr AudioField X(const char *name, AudioClass kind, uint16_t offset, uint8_t modes,
                       AudioValue value = Word, uint8_t flags = 0, AudioMark mark = AudioMark::None) {
    // ECHO_STABLE_COEF_THRESH, with two values at 542, owns 542..545 and reads a line of mode plus
    // two values, 3 tokens. The reserved spans at 540 and 546 sit on either side of it.
    return {name,
            kind,
            AudioRecord::Audio,
            offset,
            static_cast<uint8_t>(kind == StableCoef ? 2 : 1),
            modes,
            value,
            flags,
            mark};
}

// Enable rows start on a blank line and print any value above 0 as 1.
constexpr uint8_t kEnableFlags = kBlankLineFirst | kOneAboveZero;
// These rows start on a blank line and refuse get through kNoGet; AnswerAudioRow returns before it
// reads any value.
constexpr uint8_t kLossFlags = kBlankLineFirst | kNoGet;
// Used by the COMP_BIQUAD_GAIN and ECHO_FAR_IN_FILTER_GAIN rows: a blank line before the values
// and two line feeds after.
constexpr uint8_t kGainEndFlags = kBlankLineFirst | kDoubleLineEnd;
// Print headings for the MV and Vol rows; their tabs are part of the printed text, so changing
// them changes the output layout.
constexpr const char *kUplinkProfile = "// \t\t\tmode\tUplink Energy profile";
constexpr const char *kDownlinkProfile = "// \t\t\tmode\tDownlink Energy profile";
constexpr const char *kVolumeTriple = "// \t\t\tmode\tvolume\tLow\t\tMid\t\tHigh";
// The scale heading carries two more leading tabs than the step heading.
constexpr const char *kVolumeStep = "//\t\t\t\t\t\t\tMode\tVol\tValue";
constexpr const char *kVolumeScale = "//\t\t\t\t\t\t\t\t\tMode\tVol\tValue";

// One row per audio keyword, in keyword table order.
// clang-format off
inline constexpr AudioField kAudioFields[] = {
    X("AUDIO_PARM_MAGIC", ModeName, 0, 9),
    W("SPEAKER_PGA", 18, 18),
    S("EXT_SPEAKER_PGA", 20, 18),
    S("EXT_SPEAKER_PREAMP_PGA", 22, 18),
    W("EXT_SPEAKER_ENABLE", 24, 18, Bit),
    W("MIC_PGA", 26, 18, Byte),
    W("MAX_MIC_GAIN", 28, 18, Byte),
    W("DAC_FILTER_SCALE_FACTOR", 68, 9, Byte),
    W("SIDETONE", 60, 18, Byte),
    Grp("VOICE_DAC", 588, AudioMark::VoiceDac),
    W("VOICE_DAC_HPF_ENABLE", 870, 18, Tri),
    W("VOICE_DAC_HPF_CUTOFF_FREQ", 872, 18),
    Grp("VOICE_ADC", 658, AudioMark::VoiceAdc),
    Grp("VOICE_ADC_D1", 730, AudioMark::VoiceAdcD1),
    Grp("VOICE_ADC_D2", 800, AudioMark::VoiceAdcD2),
    W("VOICE_DUALMIC_ENABLE", 728, 18, Tri),
    W("AUDVOC_ANACR0", 32, 9, Long),
    W("AUDVOC_ANACR1", 36, 9, Long),
    W("AUDVOC_ANACR2", 40, 9, Long),
    W("AUDVOC_ANACR3", 44, 9, Long),
    W("AUDVOC_ANACR4", 48, 9, Long),
    W("AUDVOC_APRR", 52, 9),
    W("AUDVOC_VSLOPGAIN", 54, 18),
    Codec("AUDVOC_PSLOPGAIN", 0),
    Codec("AUDVOC_ASLOPGAIN", 2),
    W("AUDVOC_MIXERGAIN", 56, 18),
    W("AUDVOC_VCFGR", 58, 18),
    W("ECHO_CANCELLING_ENABLE", 472, 18, Byte, kEnableFlags),
    W("ECHO_NLP_ENABLE", 120, 9, Byte, kEnableFlags),
    W("ECHO_SUBBAND_NLP_ENABLE", 122, 18, Byte, kBlankLineFirst | kNoLineEnd),
    W("ECHO_CNG_ENABLE", 116, 18, Byte, kEnableFlags),
    SU("ECHO_CNG_BIAS", 114, 18),
    X("ECHO_STABLE_COEF_THRESH", StableCoef, 542, 9, Word, 0, AudioMark::StableCoef),
    Sec("ECHO_NLP_CNG_FILTER", 476, 18, AudioMark::CngFilter, SectionStyle::CngFilter),
    Sec("ECHO_FAR_IN_FILTER", 496, 9, AudioMark::FarInFilter, SectionStyle::FarInFilter),
    W("ECHO_CANCEL_INPUT_GAIN", 558, 18),
    W("ECHO_CANCEL_OUTPUT_GAIN", 560, 18),
    W("ECHO_SPKR_PHONE_INPUT_GAIN", 570, 18),
    W("ECHO_NLP_DOWNLINK_VOLUME_CTRL", 578, 18),
    W("ECHO_NLP_GAIN", 124, 18),
    W("ECHO_NLP_TIMEOUT_VAL", 580, 18),
    W("ECHO_NLP_DL_IDLE_UL_GAIN", 182, 9),
    W("ECHO_NLP_DL_IDLE_DL_GAIN", 220, 9, Word, kNoGet),
    W("ECHO_NLP_UL_IDLE_UL_GAIN", 188, 9, Word, kNoGet),
    W("ECHO_NLP_MAX_SUPP", 118, 9),
    W("ECHO_NLP_MIN_DL_PWR", 176, 9, Word, kBlankLineFirst),
    W("ECHO_NLP_MIN_UL_PWR", 178, 9),
    W("ECHO_NLP_RELATIVE_DL_ENERGY_DECAY", 174, 9),
    W("ECHO_NLP_RELATIVE_DL_ENERGY_WINDOW", 172, 9),
    W("ECHO_NLP_RELATIVE_DL_W_THRESH", 170, 9),
    W("ECHO_NLP_DTALK_DL_GAIN", 180, 9),
    W("ECHO_NLP_DTALK_UL_GAIN", 158, 9),
    SU("ECHO_NLP_RELATIVE_OFFSET", 168, 9),
    S("ECHO_NLP_RELATIVE_OFFSET_DL_ACTIVE", 192, 9),
    S("ECHO_NLP_RELATIVE_OFFSET_DTALK", 190, 9, kTwoTabs),
    S("ECHO_NLP_RELATIVE_OFFSET_UL_ACTIVE", 194, 9),
    W("ECHO_NLP_DTALK_HANG_COUNT", 196, 9),
    W("ECHO_NLP_UL_ACTIVE_HANG_COUNT", 198, 9),
    W("ECHO_NLP_UL_ACTIVE_DL_GAIN", 184, 9),
    W("ECHO_NLP_UL_BRK_IN_THRESH", 126, 9),
    W("ECHO_NLP_DL_ENERGY_WINDOW", 156, 9),
    W("ECHO_NLP_UL_ENERGY_WINDOW", 154, 9),
    W("ECHO_NLP_UL_IDLE_DL_GAIN", 186, 9),
    MV("ECHO_NLP_UL_GAIN_TABLE", 130, 6, 9, Word, 0, kUplinkProfile),
    MV("ECHO_NLP_DL_GAIN_TABLE", 142, 6, 9, Word, 0, kDownlinkProfile),
    W("ECHO_NLP_RELATIVE_UL_ACTIVE_DL_LOSS", 200, 9, Word, kLossFlags),
    W("ECHO_NLP_RELATIVE_UL_IDLE_DL_LOSS", 202, 9, Word, kLossFlags),
    W("ECHO_NLP_RELATIVE_DL_IDLE_UL_LOSS", 204, 9, Word, kLossFlags),
    W("ECHO_NLP_DL_PERSISTENCE_THRESH", 206, 9, Word, kLossFlags),
    W("ECHO_NLP_DL_PERSISTENCE_LEAK", 208, 9, Word, kLossFlags),
    W("AUDIO_AGC_DL_ENABLE", 94, 9),
    W("AUDIO_AGC_DL_STEP_UP", 112, 9),
    W("AUDIO_AGC_DL_STEP_DOWN", 108, 9),
    W("AUDIO_AGC_DL_MAX_STEP_DOWN", 110, 9),
    W("AUDIO_AGC_DL_MAX_THRESH", 96, 9),
    W("AUDIO_AGC_DL_HI_THRESH", 98, 9),
    W("AUDIO_AGC_DL_LOW_THRESH", 100, 9),
    W("AUDIO_AGC_DL_DECAY", 102, 9),
    W("AUDIO_AGC_DL_MAX_IDX", 104, 9),
    W("AUDIO_AGC_DL_MIN_IDX", 106, 9),
    W("AUDIO_AGC_UL_ENABLE", 74, 9),
    W("AUDIO_AGC_UL_STEP_UP", 92, 9),
    W("AUDIO_AGC_UL_STEP_DOWN", 88, 9),
    W("AUDIO_AGC_UL_MAX_STEP_DOWN", 90, 9),
    W("AUDIO_AGC_UL_MAX_THRESH", 76, 9),
    W("AUDIO_AGC_UL_HI_THRESH", 78, 9),
    W("AUDIO_AGC_UL_LOW_THRESH", 80, 9),
    W("AUDIO_AGC_UL_DECAY", 82, 9),
    W("AUDIO_AGC_UL_MAX_IDX", 84, 9),
    W("AUDIO_AGC_UL_MIN_IDX", 86, 9),
    W("AUDIO_CHANNEL", 16, 18),
    W("AUDIO_DSP_SIDETONE", 62, 18),
    W("AUDIO_DL_IDLE_PGA_ADJ", 64, 9),
    W("AUDIO_NS_UL_IDLE_ADJ", 66, 9),
    W("NOISE_SUPPRESSION_ENABLE", 582, 18, Byte),
    W("NOISE_SUPP_INPUT_GAIN", 584, 18),
    W("NOISE_SUPP_OUTPUT_GAIN", 586, 18),
    X("ECHO_DUAL_EC_BLOCKSIZE", BlockSize, 876, 18, Word, kNoGet),
    X("ECHO_DUAL_EC_ECLEN", EchoLength, 874, 18),
    SU("ECHO_DUAL_EC_VAD_TH_dB", 894, 18),
    SU("ECHO_DUAL_EC_VAD_SHORT_TH_dB", 896, 18),
    X("ECHO_DUAL_EC_DT_HANGOVER_TIME", Hangover, 902, 9, AudioValue::UpTo65525),
    X("ECHO_DUAL_EC_HANGOVER_CNT", Hangover, 904, 9, AudioValue::UpTo65525),
    S("ECHO_DUAL_EC_DT_TH_ERL_dB", 898, 18),
    SU("ECHO_DUAL_EC_DT_TH_SOUT_dB", 900, 18),
    W("ECHO_DUAL_EC_echo_step_size_gain", 906, 18),
    W("COMPANDER_FLAG", 908, 18),
    W("EXPANDER_ALPHA", 910, 18),
    W("EXPANDER_BETA", 912, 18),
    X("EXPANDER_UPPER_LIMIT", Divisor, 914, 18),
    X("EXPANDER_C", Dividend, 916, 18),
    X("EXPANDER_B", DivisorUpper, 914, 18),
    W("COMPRESSOR_OUTPUT_GAIN", 922, 9),
    W("COMPRESSOR_GAIN", 924, 9),
    W("COMPRESSOR_ALPHA", 926, 9),
    W("COMPRESSOR_BETA", 928, 9),
    W("EXPANDER_FLAG_SIDETONE", 930, 18),
    W("EXPANDER_ALPHA_SIDETONE", 932, 18),
    W("EXPANDER_BETA_SIDETONE", 934, 18),
    X("EXPANDER_B_SIDETONE", Divisor, 936, 18),
    X("EXPANDER_C_SIDETONE", Dividend, 938, 18),
    W("COMPANDER_FLAG_UL", 944, 18),
    W("EXPANDER_ALPHA_UL", 946, 18),
    W("EXPANDER_BETA_UL", 948, 18),
    X("EXPANDER_UPPER_LIMIT_UL", Divisor, 950, 18),
    X("EXPANDER_C_UL", Dividend, 952, 18),
    X("EXPANDER_B_UL", DivisorUpper, 950, 18),
    W("COMPRESSOR_OUTPUT_GAIN_UL", 958, 9),
    W("COMPRESSOR_GAIN_UL", 960, 18),
    W("COMPRESSOR_ALPHA_UL", 962, 18),
    W("COMPRESSOR_BETA_UL", 964, 18),
    S("NOISE_SUPP_MIN", 974, 18),
    S("NOISE_SUPP_MAX", 976, 18),
    W("ECHO_FEED_FORWARD_GAIN", 566, 18),
    W("ECHO_DIGITAL_INPUT_CLIP_LEVEL", 568, 18),
    W("ECHO_COUPLING_DELAY", 572, 18),
    W("SIDETONE_BIQUAD_SYS_GAIN", 992, 18),
    W("SIDETONE_BIQUAD_SCALE_FACTOR", 990, 18),
    W("SIDETONE_OUTPUT_GAIN", 988, 18),
    Sec("COMP_BIQUAD_FILTER", 516, 18, AudioMark::None, SectionStyle::CompBiquad),
    W("COMP_BIQUAD_GAIN", 536, 18, Word, kGainEndFlags),
    W("ECHO_FAR_IN_FILTER_GAIN", 538, 9, Byte, kGainEndFlags),
    W("UL_AUDIO_CLIP_LEVEL", 966, 18),
    W("POLYRINGER_OUT_GAIN_DL", 968, 18),
    W("POLYRINGER_OUT_GAIN_UL", 970, 18),
    W("SECOND_AMR_OUT_GAIN", 972, 18),
    W("ARM2SPEECH_CALL_GAIN", 978, 18),
    Codec("AUDVOC_ADAC_IIR_HPF_ENABLE", 104, Tri),
    Codec("AUDVOC_ADAC_IIR_HPF_CUTOFF_FREQ", 106),
    W("VOLUME_STEP_SIZE", 980, 18),
    W("NUM_SUPPORTED_VOLUME_LEVELS", 982, 18),
    W("VOICE_VOLUME_MAX", 984, 18),
    W("VOICE_VOLUME_INIT", 986, 18),
    W("EC_DE_EMP_FILT_COEF", 1014, 9),
    W("EC_PRE_EMP_FILT_COEF", 1016, 9),
    W("AUDIO_HPF_ENABLE", 1018, 18),
    W("AUDIO_UL_HPF_COEF_B", 1020, 18),
    W("AUDIO_UL_HPF_COEF_A", 1022, 18),
    W("AUDIO_DL_HPF_COEF_B", 1024, 18),
    W("AUDIO_DL_HPF_COEF_A", 1026, 18),
    MV("ECHO_SUBBAND_NLP_DISTORTION_THRESH", 222, 16, 9),
    W("ECHO_SUBBAND_NLP_DL_DELAY_ADJ", 254, 18),
    MV("ECHO_SUBBAND_NLP_UL_MARGIN", 256, 16, 9),
    MV("ECHO_SUBBAND_NLP_NOISE_MARGIN", 288, 16, 9),
    MV("ECHO_SUBBAND_NLP_DISTORTION_THRESH_WB", 320, 24, 18),
    MV("ECHO_SUBBAND_NLP_UL_MARGIN_WB", 368, 24, 18),
    MV("ECHO_SUBBAND_NLP_NOISE_MARGIN_WB", 416, 24, 18),
    W("ECHO_SUBBAND_NLP_FILTERED_GAIN_ALPHA", 464, 18),
    W("ECHO_SUBBAND_NLP_HPF_COEF_A", 466, 18),
    W("ECHO_SUBBAND_NLP_HPF_COEF_B", 468, 18),
    W("ECHO_SUBBAND_NLP_DT_FINE_CONTROL", 470, 18),
    W("NLP_DISTORTION_COUPLING", 160, 18),
    W("DL_SUBBAND_COMPANDER_FLAG", 1078, 18),
    W("COMPRESS_DL_FIR1_T2LIN", 1080, 18),
    W("COMPRESS_DL_FIR1_G2T2", 1082, 18),
    W("COMPRESS_DL_FIR1_G3T3", 1084, 18),
    W("COMPRESS_DL_FIR1_G4T4", 1086, 18),
    W("COMPRESS_DL_FIR1_ALPHA", 1088, 18),
    W("COMPRESS_DL_FIR1_BETA", 1090, 18),
    S("COMPRESS_DL_FIR1_G1LIN", 1094, 18),
    S("COMPRESS_DL_FIR1_STEP2", 1096, 18),
    S("COMPRESS_DL_FIR1_STEP3", 1098, 18),
    S("COMPRESS_DL_FIR1_STEP4", 1100, 18),
    W("COMPRESS_DL_FIR2_T2LIN", 1102, 18),
    W("COMPRESS_DL_FIR2_G2T2", 1104, 18),
    W("COMPRESS_DL_FIR2_G3T3", 1106, 18),
    W("COMPRESS_DL_FIR2_G4T4", 1108, 18),
    W("COMPRESS_DL_FIR2_ALPHA", 1110, 18),
    W("COMPRESS_DL_FIR2_BETA", 1112, 18),
    S("COMPRESS_DL_FIR2_G1LIN", 1116, 18),
    S("COMPRESS_DL_FIR2_STEP2", 1118, 18),
    S("COMPRESS_DL_FIR2_STEP3", 1120, 18),
    S("COMPRESS_DL_FIR2_STEP4", 1122, 18),
    W("COMPRESS_DL_STREAM3_T2LIN", 1124, 18),
    W("COMPRESS_DL_STREAM3_G2T2", 1126, 18),
    W("COMPRESS_DL_STREAM3_G3T3", 1128, 18),
    W("COMPRESS_DL_STREAM3_G4T4", 1130, 18),
    W("COMPRESS_DL_STREAM3_ALPHA", 1132, 18),
    W("COMPRESS_DL_STREAM3_BETA", 1134, 18),
    S("COMPRESS_DL_STREAM3_G1LIN", 1138, 18),
    S("COMPRESS_DL_STREAM3_STEP2", 1140, 18),
    S("COMPRESS_DL_STREAM3_STEP3", 1142, 18),
    S("COMPRESS_DL_STREAM3_STEP4", 1144, 18),
    W("COMPRESS_DL_T2LIN", 1146, 18),
    W("COMPRESS_DL_G2T2", 1148, 18),
    W("COMPRESS_DL_G3T3", 1150, 18),
    W("COMPRESS_DL_G4T4", 1152, 18),
    W("COMPRESS_DL_ALPHA", 1154, 18),
    W("COMPRESS_DL_BETA", 1156, 18),
    S("COMPRESS_DL_G1LIN", 1160, 18),
    S("COMPRESS_DL_STEP2", 1162, 18),
    S("COMPRESS_DL_STEP3", 1164, 18),
    S("COMPRESS_DL_STEP4", 1166, 18),
    MV("COMPRESS_COEF_FIR1", 1168, 11, 18, Signed, kPrintSigned),
    MV("COMPRESS_COEF_FIR2", 1190, 11, 18, Signed, kPrintSigned),
    W("ZEPHRA_VOICE_ENABLE", 1212, 18),
    Vol("ZEPHRA_VOICE_THRES_DB", VolumeTriple, 1216, kVolumeTriple),
    Vol("ZEPHRA_VOICE_MAX_GAIN_DB", VolumeTriple, 1222, kVolumeTriple),
    Vol("ZEPHRA_VOICE_GAIN_STEP_UP_DB256", VolumeStep, 1228, kVolumeStep),
    Vol("ZEPHRA_VOICE_GAIN_STEP_DN_DB256", VolumeStep, 1230, kVolumeStep),
    Vol("ZEPHRA_VOICE_MAX_GAIN_DB_SCALE_FACTOR", VolumeStep, 1232, kVolumeScale),
    W("ZEPHRA_VOICE_MAX_ALLOWED_GAIN_SPREAD_DB", 1214, 18),
    W("TESSORA_VOICE_ENABLE", 1414, 18),
    W("TESSORA_VOICE_AVC_TARGET_DB", 1416, 18),
    W("TESSORA_VOICE_AVC_MAX_GAIN_DB", 1418, 18),
    W("TESSORA_VOICE_AVC_STEP_UP_DB256", 1420, 18),
    W("TESSORA_VOICE_AVC_STEP_DOWN_DB256", 1422, 18),
    W("MIRVANE_VOICE_ENABLE", 1424, 18),
    W("MIRVANE_VOICE_FAST_DETECTOR_LOUDNESS_TARGET_DB", 1428, 18),
    S("MIRVANE_VOICE_FAST_DETECTOR_MAX_SUPP_DB", 1430, 18),
    W("MIRVANE_VOICE_HIGH_PITCHED_TONE_TARGET_DB", 1426, 18),
    W("MIRVANE_VOICE_SLOW_DETECTOR_LOUDNESS_TARGET_DB", 1432, 18),
    S("MIRVANE_VOICE_SLOW_DETECTOR_MAX_SUPP_DB", 1434, 18),
};
// clang-format on
} // namespace audio_rows

using audio_rows::kAudioFields;
// Checked to equal 233 by a static_assert in AudioFieldTable.cpp. BuildRowMap also uses this count
// to detect audio rows without a field and fields without a row.
inline constexpr std::size_t kAudioFieldCount = std::size(kAudioFields);

// The audio field of a keyword table row, or nullptr when the row is not an
// audio keyword. The map is built from the rows at compile time.
const AudioField *AudioFieldOfRow(uint16_t row);

} // namespace vrdn::sysparm
