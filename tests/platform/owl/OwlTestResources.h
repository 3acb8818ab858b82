#pragma once
// Resource ids of the window-layer tests (OwlTest.rc).
#define IDD_LANGUAGES 100
#define IDD_GERMAN_ONLY 101
#define IDD_FORM 102
#define IDD_MISSING 199

#define IDC_TEXT 1001
#define IDC_CHECK 1002
#define IDC_LIST 1003
#define IDC_ONE 1004
#define IDC_TWO 1005
#define IDC_LABEL 1006
#define IDC_NUMBER 1007
#define IDC_SPIN 1008
#define IDC_BAR 1009

#define IDS_LAYER 3000
