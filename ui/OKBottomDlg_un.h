#pragma once
#include "platform/Bevel.h"
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Memo.h"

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
