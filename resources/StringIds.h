#pragma once
// Ids of the module's string table (Strings.rc). Plain macros: the resource compiler reads
// this file too.

#define IDS_VASORA 100  // the module's name: caption of its message boxes

// The views' commands and messages.
#define IDS_COPY_FAILED 101
#define IDS_COPY_CLASSIFIER_VIEW 103
#define IDS_PRINT_CLASSIFIER_VIEW 104
#define IDS_POINT_HINT 105  // a classifier point's height (%1, units %2) and duration (%4); %3 the list separator
#define IDS_COPY_ANALYSIS_VIEW 108
#define IDS_PRINT_ANALYSIS_VIEW 109
#define IDS_COPY_TABLE_VIEW 124
#define IDS_PRINT_TABLE_VIEW 125

// Labels of the measured points in the Analysis View.
#define IDS_ONLINE_GAP 110  // online analysis refused: a gap after the analysed data
#define IDS_LABEL_EDP 111
#define IDS_LABEL_MAX_DPDT 112
#define IDS_LABEL_MAX_PRESSURE 113
#define IDS_LABEL_MIN_DPDT 114
#define IDS_LABEL_DICROTIC_NOTCH 115
#define IDS_LABEL_MIN_PRESSURE 116
#define IDS_LABEL_SYSTOLIC_PRESSURE 117
#define IDS_LABEL_DIASTOLIC_PRESSURE 118

// The preview trace window: the trace arrangements (no menu shows them), the sampling bar's
// tips and message, the zoom control's tips.
#define IDS_ARRANGE_STACKED 301
#define IDS_ARRANGE_OVERLAID 302
#define IDS_ARRANGE_SOURCE_ONLY 303
#define IDS_KYMO_VIEW 304
#define IDS_START_SAMPLING 305
#define IDS_PAUSE_SAMPLING 306
#define IDS_EXPAND_HORIZONTAL 307
#define IDS_COMPRESS_HORIZONTAL 308
#define IDS_SET_HORIZONTAL 309
#define IDS_TOGGLE_LIVE_SCROLL 310
#define IDS_NO_SAMPLING_HARDWARE 311  // %1: the hardware's name
#define IDS_AUTO_SCALE_HORIZONTAL 312
#define IDS_CANNOT_START_SAMPLING 314
#define IDS_HOST_TITLE 315

// The text of the comments the comment function generates (an empty entry).
#define IDS_COMMENT_TEXT 2002

// The Table View's headers of the columns that are not measurements.
#define IDS_TABLE_USED 129
#define IDS_TABLE_FIRST_CYCLE 130
#define IDS_TABLE_LAST_CYCLE 131
#define IDS_TABLE_TIME_DATE 132
// The text export's failure; %1 the file's path.
#define IDS_TABLE_EXPORT_FAILED 139

#define IDS_SETTINGS_NOT_LOADED 133
#define IDS_NOTCH_NOT_FOUND 134
#define IDS_TAU_FIT_FAILED 135

// Display names of the per-cycle measurements: arterial outputs 0 to 9 are 3000 + output,
// output 10 is 3011; ventricular output n is 3050 + n.
#define IDS_ARTERIAL_MEASUREMENTS 3000
#define IDS_ARTERIAL_AVERAGE_WAVEFORMS 3010
#define IDS_MEAN_DIASTOLIC_PRESSURE 3011
#define IDS_VENTRICULAR_MEASUREMENTS 3050
#define IDS_VENTRICULAR_AVERAGE_WAVEFORMS 3065

// The Help button's tip.
#define IDS_HELP_BUTTON_TIP 3310

// The Settings dialog: its field checks (137: with a unit, %3) and its refusals.
#define IDS_VALUE_NOT_IN_RANGE 122
#define IDS_CHANGE_FROM_EDP 128  // %1: the channel's unit
#define IDS_RANGE_MESSAGE 136
#define IDS_RANGE_MESSAGE_WITH_UNIT 137
#define IDS_PRESSURE_SOURCE_USED 2500
#define IDS_ECG_SOURCE_USED 2502
#define IDS_ECG_IS_PRESSURE_SOURCE 2503

// The document's menu: for a command's text s the host reads s (menu text), s + 1 (status
// line) and s + 2 (short name) where they exist.
#define IDS_MENU_ROOT 2000
#define IDS_ANALYZE_CHANNEL 106
#define IDS_ANALYZE_SELECTION 107
#define IDS_MANAGER_NAME 126  // the module's name for the host's analysis manager
#define IDS_ONLINE_CLEARS_ANALYSIS 138
// The channel calculation and its dialog.
#define IDS_CHANCALC_NAME 119
#define IDS_CHANCALC_DESCRIPTION 120
#define IDS_CHANCALC_CAPTION 121            // the dialog's caption; %1 the channel number
#define IDS_CHANCALC_TITLE 2200             // the output channel's title; %1 the measurement
#define IDS_CHANCALC_DEPENDENT_CHANNEL 2501
#define IDS_DECIMAL_PLACES_INVALID 2510
#define IDS_DECIMAL_PLACES_CAPTION 2511
#define IDS_CHANCALC_TURNED_OFF 2520
#define IDS_CHANCALC_TURNED_OFF_CAPTION 2521
#define IDS_CHANCALC_SCALE 3300
#define IDS_CHANCALC_OUTPUT 3301
#define IDS_CHANCALC_DECIMAL_PLACES 3302
#define IDS_CHANCALC_FROM 3303
#define IDS_CHANCALC_TO 3304
#define IDS_CHANCALC_AUTO_SCALE 3305
#define IDS_CHANCALC_MANUAL_SCALE 3306
#define IDS_CHANCALC_OK 3307
#define IDS_CHANCALC_CANCEL 3308
#define IDS_CHANCALC_PARAMETER 3309
