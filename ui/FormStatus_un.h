#pragma once
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"

// The status window: names the step of the update that is running.
class TFormStatus : public platform::Form {
public:
    TFormStatus();

    platform::Image skorelsystem2;
    platform::Image skorelsystem;
    platform::Label stat;
    // Where the search is, while it runs.
    platform::Label searched;
};

extern TFormStatus* FormStatus;
