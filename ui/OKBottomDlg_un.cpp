/*
 * Builds the completion dialog and fills its memo with fixed lines.
 */
#include "ui/OKBottomDlg_un.h"

#include "resources/Layouts.h"

TOKBottomDlg* OKBottomDlg;

TOKBottomDlg::TOKBottomDlg()
    : Form(layouts::kOkBottom),
      OKBtn(*this, IDC_OK_OKBTN),
      CancelBtn(*this, IDC_OK_CANCELBTN),
      Bevel1(*this, IDC_OK_BEVEL1),
      Memo1(*this, IDC_OK_MEMO1) {
    // The division yields the array's element count, so it follows the table's length.
    Memo1.SetLines(kCompletionMemoLines,
                   sizeof kCompletionMemoLines / sizeof *kCompletionMemoLines);
}
