#include "ui/WindowInteraction.h"

#include "platform/Busy.h"
#include "ui/FailureBoxes.h"
#include "ui/FormStatus_un.h"
#include "ui/OKBottomDlg_un.h"
#include "ui/getdir_un.h"
#include "ui/main.h"

// The update blocks the message loop, so the status window is repainted here and now.
void WindowInteraction::SetStatusText(const std::string& text) {
    FormStatus->stat.SetCaption(text);
    FormStatus->Repaint();
}

WindowInteraction::~WindowInteraction() { platform::EndBusy(); }

void WindowInteraction::ShowStatus() {
    platform::LookAtQueueWhileBusy();
    FormStatus->Show();
    FormStatus->BringToFront();
    FormStatus->Repaint();
}

void WindowInteraction::CloseStatus() { FormStatus->Close(); }

void WindowInteraction::AskForFolder() {
    platform::EndBusy();
    getdirform->ShowModal();
}

int WindowInteraction::ConfirmLaunch() {
    platform::EndBusy();
    return OKBottomDlg->ShowModal();
}

HWND WindowInteraction::MainWindow() { return form1->Handle(); }

CopyAnswer WindowInteraction::CopyFailed(const CopyFailure& failure) {
    platform::EndBusy();
    return AskAboutFailedCopy(failure);
}

void WindowInteraction::LaunchFailed(const std::string& program, int code) {
    platform::EndBusy();
    TellFailedLaunch(program, code);
}

void WindowInteraction::LookAtQueue() { platform::LookAtQueueWhileBusy(); }
