#pragma once
// Ids of the module's dialog templates (Dialogs.rc) and of their controls. Plain macros: the
// resource compiler reads this file too.

// The channel calculation's dialog.
#define IDD_CHANCALC 104
#define IDC_CHANCALC_MEASUREMENT 1020
#define IDC_CHANCALC_DECIMALS_SPIN 1022
#define IDC_CHANCALC_AUTO_SCALE 1023
#define IDC_CHANCALC_MANUAL_SCALE 1024
#define IDC_CHANCALC_FROM 1025
#define IDC_CHANCALC_DECIMALS 1026
#define IDC_CHANCALC_OUTPUT_GROUP 1027
#define IDC_CHANCALC_PARAMETER_LABEL 1028
#define IDC_CHANCALC_DECIMALS_LABEL 1029
#define IDC_CHANCALC_SCALE_GROUP 1030
#define IDC_CHANCALC_UNIT 1031
#define IDC_CHANCALC_FROM_LABEL 1032
#define IDC_CHANCALC_TO_LABEL 1033
#define IDC_CHANCALC_TO 1007
#define IDC_CHANCALC_HELP 9

// The Table View Options dialog: column box k (1 to 15) is IDC_TABLE_COLUMN_BOX + k - 1.
#define IDD_TABLE_VIEW_OPTIONS 9
#define IDC_TABLE_COLUMN_BOX 1035
#define IDC_TABLE_SHOW_SUMMARY 1071

// The Table View's column format dialog.
#define IDD_SIGNIFICANT_FIGURES 1004
#define IDC_SIGFIG_FIGURES 1001
#define IDC_SIGFIG_APPLY_TO_ALL 1002
#define IDC_SIGFIG_SPIN 1003
