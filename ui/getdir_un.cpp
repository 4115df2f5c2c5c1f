#include "ui/getdir_un.h"

#include "engine/InstallPath.h"
#include "resources/Layouts.h"

Tgetdirform* getdirform;

Tgetdirform::Tgetdirform()
    : Form(layouts::kGetdir),
      Label1(*this, IDC_GETDIR_LABEL1),
      Edit1(*this, IDC_GETDIR_EDIT1),
      BitBtn1(*this, IDC_GETDIR_BITBTN1) {
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    OnClose = [this] { FormClose(); };
}

void Tgetdirform::BitBtn1Click() { Close(); }

// However the window closes, the typed text is taken as it stands.
void Tgetdirform::FormClose() { InstallPath = Edit1.Text(); }
