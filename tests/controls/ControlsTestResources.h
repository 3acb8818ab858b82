#pragma once
// Ids of the control tests' dialog (ControlsTest.rc).
#define IDD_CONTROLS 300
#define IDC_MARKER 1001
#define IDC_DOUBLE 1017
#define IDC_INT 1007
#define IDC_SECOND_MARKER 1002
#define IDC_BITMAP 1056
#define IDC_BIG_BITMAP 1058
#define IDD_COMBOS 301
#define IDC_HEADING_COMBO 1101
#define IDC_CHECK_COMBO 1102
#define IDC_BITSET_EDIT 1103
