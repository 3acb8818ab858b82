#pragma once
// Ids of the interactive host program's own dialogs and their controls (HostDialogs.rc).

// The sampling rate of a text recording without a time column.
#define IDD_HOST_SAMPLING_RATE 300
#define IDC_HOST_SAMPLING_RATE 301

// A formula channel: its formula text and unit.
#define IDD_HOST_FORMULA_CHANNEL 310
#define IDC_HOST_FORMULA 311
#define IDC_HOST_FORMULA_UNIT 312
// What the language offers, and why the last formula was refused.
#define IDC_HOST_FORMULA_FUNCTIONS 313
#define IDC_HOST_FORMULA_MESSAGE 314

// The display preferences the modules' plots read: the grid's switch, colour and style.
#define IDD_HOST_DISPLAY_PREFERENCES 320
#define IDC_HOST_SHOW_GRID 321
#define IDC_HOST_GRID_SWATCH 322
#define IDC_HOST_GRID_COLOUR 323
#define IDC_HOST_GRID_LINES 324
#define IDC_HOST_GRID_DOTS 325
