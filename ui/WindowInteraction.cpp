#include "ui/WindowInteraction.h"

#include "forms/Application.h"
#include "forms/Busy.h"
#include "forms/NoticeBox.h"
#include "platform/JoinedText.h"
#include "platform/Text1255.h"
#include "resources/WindowTexts.h"
#include "ui/CommandLineBoxes.h"
#include "ui/FailureBoxes.h"
#include "ui/FormStatus_un.h"
#include "ui/OKBottomDlg_un.h"
#include "ui/getdir_un.h"
#include "ui/main.h"

// The update blocks the message loop, so the status window is repainted here and now. A new
// text is a new step: the search's line, if any, is over.
void WindowInteraction::SetStatusText(const std::string& text) {
    FormStatus->stat.SetCaption(text);
    FormStatus->searched.SetWideText(L"");
    FormStatus->Repaint();
}

// The count with its word first, then the folder: the folder's middle may give way, the count
// never does. Only the line changes, and only it is repainted.
void WindowInteraction::ShowSearchProgress(const std::wstring& folder, unsigned walked) {
    const std::string count = std::to_string(walked);
    FormStatus->searched.SetWideText(
        platform::Joined({std::wstring(count.begin(), count.end()), L" ",
                          platform::FromWindows1255(kFoldersWalked), L"\t", folder}));
    FormStatus->searched.Repaint();
}

// While the update runs, closing the status window (Alt+F4, its close box) closes the program,
// as the main window's close does: the update stops before its next step. Afterwards, with
// the last text of a run that ended early, the close only hides it.
WindowInteraction::WindowInteraction() {
    FormStatus->OnClose = [] { platform::App().Terminate(); };
}

WindowInteraction::~WindowInteraction() {
    FormStatus->OnClose = nullptr;
    platform::EndBusy();
}

void WindowInteraction::ShowStatus() {
    platform::LookAtQueueWhileBusy();
    FormStatus->Show();
    FormStatus->BringToFront();
    FormStatus->Repaint();
}

// Hidden by the update itself, which is no close by the user.
void WindowInteraction::CloseStatus() { FormStatus->Hide(); }

// Keys pressed while the update was busy are not meant for the window that opens now.
void WindowInteraction::AskForFolder() {
    platform::EndBusy();
    platform::App().DropPendingInput();
    getdirform->ShowModal();
}

void WindowInteraction::ReportNoFolderGiven() {
    platform::ShowNoticeBox(form1->Handle(), kNoFolderGiven, platform::App().Title());
}

void WindowInteraction::ReportNoProductIn(const std::string& folder) {
    platform::EndBusy();
    platform::App().DropPendingInput();
    TellNoProductIn(folder);
}

void WindowInteraction::ReportRestartPending() {
    platform::EndBusy();
    platform::App().DropPendingInput();
    platform::ShowNoticeBox(form1->Handle(), kRestartPendingText, platform::App().Title());
}

void WindowInteraction::ReportAlreadyRunning() {
    platform::EndBusy();
    platform::App().DropPendingInput();
    TellAlreadyRunning();
}

// Why is in the log.
void WindowInteraction::ReportNoExclusion() {
    platform::EndBusy();
    platform::App().DropPendingInput();
    platform::ShowNoticeBox(form1->Handle(), kNoExclusion, platform::App().Title());
}

void WindowInteraction::ReportDevicePath(const std::string& folder) {
    platform::EndBusy();
    platform::App().DropPendingInput();
    TellDevicePath(folder);
}

void WindowInteraction::ReportNotTheUpdatesFiles(const std::string& file) {
    platform::EndBusy();
    platform::App().DropPendingInput();
    TellNotTheUpdatesFiles(file);
}

int WindowInteraction::ConfirmLaunch() {
    platform::EndBusy();
    platform::App().DropPendingInput();
    return OKBottomDlg->ShowModal();
}

bool WindowInteraction::Ending() { return platform::App().Ending(); }

void WindowInteraction::WhenSessionEnds(platform::FunctionRef<void()> stop) {
    platform::App().SetSessionEndHandler(stop);
}

HWND WindowInteraction::MainWindow() { return form1->Handle(); }

CopyAnswer WindowInteraction::CopyFailed(const CopyFailure& failure) {
    platform::EndBusy();
    platform::App().DropPendingInput();
    return AskAboutFailedCopy(failure);
}

void WindowInteraction::LaunchFailed(const std::string& program, int code) {
    platform::EndBusy();
    platform::App().DropPendingInput();
    TellFailedLaunch(program, code);
}

void WindowInteraction::LookAtQueue() { platform::LookAtQueueWhileBusy(); }
