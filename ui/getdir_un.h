#pragma once
#include "forms/BitBtn.h"
#include "forms/Edit.h"
#include "forms/Form.h"
#include "forms/Label.h"

// The folder-entry window: what Edit1 holds when it closes becomes the installation folder.
class Tgetdirform : public platform::Form {
public:
    Tgetdirform();

    platform::Label Label1;
    platform::Edit Edit1;
    platform::BitBtn BitBtn1;

    void BitBtn1Click();
    void FormClose();
};

extern Tgetdirform* getdirform;
