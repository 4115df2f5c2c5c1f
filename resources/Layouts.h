/*
 * Describes the program's four windows as compile-time data: each has an array with one row a
 * control and a FormLayout that points at the array and carries its row count. The count is the
 * array's size divided by one row's, so a row added or removed is counted without a second edit.
 * Rows take their numbers, captions and pictures from the included headers, and a caption is
 * changed there. Where the logo appears, the black picture's row comes before the white one's and
 * sits two pixels further right and down, {10, 26} against {8, 24}, which makes the shadow.
 */
#pragma once
#include "forms/Layout.h"
#include "resources/ControlIds.h"
#include "resources/Pictures.h"
#include "resources/WindowTexts.h"

// The four windows' layouts. Positions are left, top, width, height in client pixels at 96
// pixels per inch, measured from the window's left edge also in right-to-left mode.

namespace layouts {

// The control tables stay one row a control, as they are read; clang-format leaves them so.

using namespace platform;

// The form font of the main, folder-entry and status windows, so a change here reaches every row
// in them that has kFormFont. A negative height, as Windows counts it, measures the characters
// without the leading above them: 11 pixels at 96 per inch are about 8 points (11 * 72 / 96 =
// 8.25).
constexpr FontLayout kDialogFont = {L"MS Sans Serif", -11, kWindowTextColor};
// The completion dialog's form font; all four of its rows have kFormFont, so its buttons and memo
// follow this one. A height of 0 is Windows' way of asking for the default height instead of a
// fixed one.
constexpr FontLayout kDefaultFont = {L"MS Sans Serif", 0, kWindowTextColor};
// Used by one row, IDC_STATUS_STAT, which also sets kOwnFont; the rows that follow their form
// leave that flag out, so the font and the flag are changed together. 19 pixels are about 14
// points, and fit the row's height of 24.
constexpr FontLayout kStatusFont = {L"MS Sans Serif", -19, kBlack};
// A filler for the rows' font column: the rows are filled by position, so a row that goes on to
// name a picture or a label must put something here first. Its null name and zeros describe no
// font of their own.
constexpr FontLayout kFormFont = {nullptr, 0, 0};  // the control takes its form's font

// form1: the main window.
// clang-format off
inline constexpr ControlLayout kForm1Controls[] = {
    {IDC_MAIN_SKORELSYSTEM2, ControlKind::Image, {10, 26, 145, 49}, kMakerName, kTransparent, 0, kFormFont, &kLogoBlackLettering},
    {IDC_MAIN_SKORELSYSTEM, ControlKind::Image, {8, 24, 145, 49}, kMakerName, kTransparent, 0, kFormFont, &kLogoWhiteLettering},
    {IDC_MAIN_BITBTN1, ControlKind::BitBtn, {224, 16, 83, 25}, kInstallCaption, kTabStop, 0, kFormFont},
    {IDC_MAIN_BUTTON2, ControlKind::Button, {224, 56, 83, 25}, kCancelCaption, kTabStop | kCancelButton, 2, kFormFont},
};
// clang-format on
inline constexpr FormLayout kForm1 = {L"Tform1",
                                      kForm1Caption,
                                      338,
                                      108,
                                      FormPosition::DesktopCenter,
                                      kDialogFont,
                                      false,
                                      kForm1Controls,
                                      sizeof kForm1Controls / sizeof *kForm1Controls};

// getdirform: the folder-entry window.
// clang-format off
inline constexpr ControlLayout kGetdirControls[] = {
    {IDC_GETDIR_LABEL1, ControlKind::Label, {96, 8, 199, 13}, kGetdirPrompt, kAutoSize, 0, kFormFont},
    {IDC_GETDIR_EDIT1, ControlKind::Edit, {24, 40, 273, 21}, "", kTabStop, 0, kFormFont, nullptr, IDC_GETDIR_LABEL1},
    {IDC_GETDIR_BITBTN1, ControlKind::BitBtn, {144, 80, 75, 25}, kCloseCaption, kTabStop, 0, kFormFont},
};
// clang-format on
inline constexpr FormLayout kGetdir = {L"Tgetdirform",
                                       kGetdirCaption,
                                       348,
                                       123,
                                       FormPosition::DesktopCenter,
                                       kDialogFont,
                                       false,
                                       kGetdirControls,
                                       sizeof kGetdirControls / sizeof *kGetdirControls};

// FormStatus: the status window.
// clang-format off
inline constexpr ControlLayout kStatusControls[] = {
    {IDC_STATUS_SKORELSYSTEM2, ControlKind::Image, {10, 26, 145, 49}, kMakerName, kTransparent, 0, kFormFont, &kLogoBlackLettering},
    {IDC_STATUS_SKORELSYSTEM, ControlKind::Image, {8, 24, 145, 49}, kMakerName, kTransparent, 0, kFormFont, &kLogoWhiteLettering},
    {IDC_STATUS_STAT, ControlKind::Label, {200, 32, 224, 24}, kStatusInitialText, kAutoSize | kOwnFont, 0, kStatusFont},
    {IDC_STATUS_SEARCHED, ControlKind::Label, {160, 62, 264, 13}, "", kPathText | kOftenChanged, 0, kFormFont},
};
// clang-format on
inline constexpr FormLayout kStatus = {L"TFormStatus",
                                       kInstallCaption,
                                       447,
                                       94,
                                       FormPosition::DesktopCenter,
                                       kDialogFont,
                                       false,
                                       kStatusControls,
                                       sizeof kStatusControls / sizeof *kStatusControls,
                                       IDC_STATUS_STAT};

// OKBottomDlg: the completion dialog. Its memo's text is kCompletionMemoLines.
// clang-format off
inline constexpr ControlLayout kOkBottomControls[] = {
    {IDC_OK_BEVEL1, ControlKind::Bevel, {8, 8, 321, 209}, "", kNoSettings, 0, kFormFont},
    {IDC_OK_OKBTN, ControlKind::Button, {175, 228, 75, 25}, kOkCaption, kTabStop | kDefaultButton, 1, kFormFont},
    {IDC_OK_CANCELBTN, ControlKind::Button, {87, 228, 75, 25}, kCancelCaption, kTabStop | kCancelButton, 2, kFormFont},
    {IDC_OK_MEMO1, ControlKind::Memo, {16, 24, 305, 177}, "", kTabStop, 0, kFormFont},
};
// clang-format on
inline constexpr FormLayout kOkBottom = {L"TOKBottomDlg",
                                         kOkDlgCaption,
                                         337,
                                         269,
                                         FormPosition::ScreenCenter,
                                         kDefaultFont,
                                         true,
                                         kOkBottomControls,
                                         sizeof kOkBottomControls / sizeof *kOkBottomControls};

}  // namespace layouts
