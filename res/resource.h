// Resource identifiers of gen_quindle.dll and of its language modules.
#pragma once

// Controls the code never reaches. DIALOGEX ids are 32 bits and the template
// must hold 0xFFFF there; windres would store -1 as 0xFFFFFFFF.
#undef IDC_STATIC
#define IDC_STATIC              65535

// Dialogs
#define IDD_PREFERENCES         1

// Bitmaps
#define IDB_BANNER              1

// Icons
#define IDI_PLUGIN              1

// Version
#define IDV_VERSION             1

// Strings (block 1: entries 0 to 15)
#define IDS_TITLE_VERSION       0
#define IDS_MAKER_LINE          1
#define IDS_BUILD_DATE          2
// The names a screen reader reads for the input controls that have no text
// of their own, an edit and its up-down alike; a translation without them
// leaves the names the platform gives.
#define IDS_NAME_HOTKEY         3
#define IDS_NAME_TIMER          4
#define IDS_NAME_POSITION       5
#define IDS_NAME_SECOND         6

// Controls of IDD_PREFERENCES
#define IDC_BANNER              11
#define IDC_TITLE               12
#define IDC_MAKER               13
#define IDC_BUILD_DATE          14
#define IDC_ENABLE              21
#define IDC_HOTKEY              22
#define IDC_TIMER_ENABLE        31
#define IDC_TIMER_EDIT          32
#define IDC_TIMER_SPIN          33
#define IDC_FROM_POSITION       41
#define IDC_POSITION_TRACK      42
#define IDC_POSITION_LABEL      43
#define IDC_FROM_SECOND         44
#define IDC_SECOND_EDIT         45
#define IDC_SECOND_SPIN         46
#define IDC_FROM_RANDOM         47

// The controls of IDD_PREFERENCES that the code never reaches, named apart for
// the layout that the translations and the tests read (res/gen_quindle.rc):
// all IDC_STATIC.
#define IDC_UPPER_LINE          IDC_STATIC  // the etched line under the banner
#define IDC_ENABLE_BOX          IDC_STATIC  // the group boxes, from the top
#define IDC_HOTKEY_LABEL        IDC_STATIC
#define IDC_TIMER_BOX           IDC_STATIC
#define IDC_SECONDS_LABEL       IDC_STATIC
#define IDC_START_BOX           IDC_STATIC
#define IDC_START_LABEL         IDC_STATIC
#define IDC_LOWER_LINE          IDC_STATIC  // the etched line above OK and Cancel
