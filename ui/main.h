#pragma once
#include "platform/BitBtn.h"
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Image.h"

// The main window: Install runs the update, Cancel ends the program.
class Tform1 : public platform::Form {
public:
    Tform1();

    platform::BitBtn BitBtn1;
    platform::Button Button2;
    platform::Image skorelsystem2;
    platform::Image skorelsystem;

    void FormShow();
    void BitBtn1Click();
    void Button2Click();
};

extern Tform1* form1;
