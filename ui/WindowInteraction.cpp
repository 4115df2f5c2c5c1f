#include "ui/WindowInteraction.h"

#include "ui/FormStatus_un.h"
#include "ui/OKBottomDlg_un.h"
#include "ui/getdir_un.h"
#include "ui/main.h"

// The update blocks the message loop, so the status window is repainted here and now.
void WindowInteraction::SetStatusText(const std::string& text) {
    FormStatus->stat.SetCaption(text);
    FormStatus->Repaint();
}

void WindowInteraction::ShowStatus() {
    FormStatus->Show();
    FormStatus->BringToFront();
    FormStatus->Repaint();
}

void WindowInteraction::CloseStatus() { FormStatus->Close(); }

void WindowInteraction::AskForFolder() { getdirform->ShowModal(); }

int WindowInteraction::ConfirmLaunch() { return OKBottomDlg->ShowModal(); }

HWND WindowInteraction::MainWindow() { return form1->Handle(); }
