/*
 * Builds the status window from layout kStatus and ties each member control to its IDC_STATUS
 * identifier.
 */
#include "ui/FormStatus_un.h"

#include "resources/Layouts.h"

TFormStatus* FormStatus;

TFormStatus::TFormStatus()
    : Form(layouts::kStatus),
      skorelsystem2(*this, IDC_STATUS_SKORELSYSTEM2),
      skorelsystem(*this, IDC_STATUS_SKORELSYSTEM),
      stat(*this, IDC_STATUS_STAT),
      searched(*this, IDC_STATUS_SEARCHED) {}
