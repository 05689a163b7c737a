/* Control identifiers of the main window and the About box. */
#pragma once

#define IDC_EDIT_IMAGE 1000
#define IDC_BTN_IMAGE 1001
#define IDC_EDIT_VIDEO 1002
#define IDC_BTN_VIDEO 1003
#define IDC_BTN_ABOUT 1005
#define IDC_BTN_HELP 1006
#define IDC_BTN_START 1007
#define IDC_GROUP_FILES 0xFFFF

#define IDC_ABOUT_MAIL 100
#define IDC_ABOUT_TITLE 101
#define IDC_ABOUT_CREDIT 102
#define IDC_ABOUT_HOME 103
#define IDC_ABOUT_RULE 501
#define IDC_ABOUT_ICON 0
