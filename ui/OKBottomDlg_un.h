#pragma once
#include "forms/Bevel.h"
#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Memo.h"

// The completion dialog: the steps to take in the product; OK starts it.
class TOKBottomDlg : public platform::Form {
public:
    TOKBottomDlg();

    platform::Button OKBtn;
    platform::Button CancelBtn;
    platform::Bevel Bevel1;
    platform::Memo Memo1;
};

extern TOKBottomDlg* OKBottomDlg;
