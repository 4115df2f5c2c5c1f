#pragma once
#include "forms/BitBtn.h"
#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Image.h"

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
