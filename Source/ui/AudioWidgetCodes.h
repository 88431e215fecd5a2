// The vocabulary of the audio widgets of the media screens: the actions that
// start and stop the level meter, its timers and column ids, the equaliser
// preset button and its index action, and the children of a level slider.
#pragma once

// Actions a screen queues to start and stop the level meter (kind 4096).
enum : int {
    ACMD_METERSTART = 10250,
    ACMD_METERSTOP = 10251,
};

// Timers of the level meter.
enum : unsigned {
    TM_SPECTRUM = 15000,      // one measurement at the meter's interval
    TM_SPECTRUMMICOM = 15100, // set by an owner: the micom's reset request
};

// The level meter's columns: SPECTRUM_BAR_FIRST + column.
inline constexpr int SPECTRUM_BAR_FIRST = 10620;
inline constexpr int kSpectrumColumns = 14;
inline constexpr int kSpectrumIntervalMs = 100;
// Levels of the meter: 0 (nothing) to 20 (0 dB and louder).
inline constexpr int kSpectrumLevels = 20;

// The equaliser preset button, and the action kind that sets its index to
// the action's parameter.
inline constexpr int EQPRESET_BUTTON = 10413;
inline constexpr int kEqPresetSetKind = 55535;
// Preset indexes: 0-4 the fixed tables, 5 the user's values, 6 SRS.
inline constexpr int kEqPresetUser = 5;
inline constexpr int kEqPresetSrs = 6;
inline constexpr int kEqPresetChoices = 7;

// Children of a level slider: the buttons, and the value display each
// derived slider adds.
enum : int {
    LEVEL_INCREASE = 10640,
    LEVEL_DECREASE = 10650,
    LEVEL_VALUE = 12150,
};
