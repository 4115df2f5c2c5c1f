#pragma once

// Child-window identifiers of the windows' controls, shared by the layouts and the tests that
// find the controls in the running program.

// form1
#define IDC_MAIN_BITBTN1 101
#define IDC_MAIN_BUTTON2 102
#define IDC_MAIN_SKORELSYSTEM2 103
#define IDC_MAIN_SKORELSYSTEM 104

// getdirform
#define IDC_GETDIR_LABEL1 201
#define IDC_GETDIR_EDIT1 202
#define IDC_GETDIR_BITBTN1 203

// FormStatus
#define IDC_STATUS_SKORELSYSTEM2 301
#define IDC_STATUS_SKORELSYSTEM 302
#define IDC_STATUS_STAT 303
#define IDC_STATUS_SEARCHED 304

// OKBottomDlg
#define IDC_OK_OKBTN 401
#define IDC_OK_CANCELBTN 402
#define IDC_OK_BEVEL1 403
#define IDC_OK_MEMO1 404
