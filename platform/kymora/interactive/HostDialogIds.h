#pragma once
// Ids of the interactive host program's own dialogs and their controls (HostDialogs.rc).

// The sampling rate of a text recording without a time column.
#define IDD_HOST_SAMPLING_RATE 300
#define IDC_HOST_SAMPLING_RATE 301

// A formula channel: its formula text and unit.
#define IDD_HOST_FORMULA_CHANNEL 310
#define IDC_HOST_FORMULA 311
#define IDC_HOST_FORMULA_UNIT 312
