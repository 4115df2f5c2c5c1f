// The completion dialog's keys and close box, and the focus it remembers from one run to the
// next. OK starts the product (its stand-in records the start); Cancel, Escape and the close
// box do not.
#include <gtest/gtest.h>

#include "resources/ControlIds.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

const std::string kLaunchRecord = std::string(scene::kInstallation) + "\\launch.txt";

class CompletionDialog : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scene::InstallProduct();
        // A record left by an earlier test would pass for a start in this one.
        DeleteFileA(kLaunchRecord.c_str());
    }
    HWND Open() { return InstallUntil(kCompletionClass); }
    // True once the record is there. False says only that none came within timeoutMs, so a case
    // that expects no start has to sit out its whole timeout.
    bool ProductStarted(DWORD timeoutMs) {
        return testfiles::WaitForFile(kLaunchRecord, timeoutMs).has_value();
    }
};

struct AnswerCase {
    const char* name;
    void (*answer)(HWND dialog);
    bool starts;
};

// The keys count from OK, which has the focus at the first opening: Enter and Space press it
// without a Tab, while one Tab moves to Cancel, so that the same Enter then cancels.
const AnswerCase kAnswers[] = {
    {"Enter", [](HWND dialog) { keyboard::Press(dialog, "Return"); }, true},
    {"SpaceOnOk", [](HWND dialog) { keyboard::Press(dialog, "space"); }, true},
    {"Escape", [](HWND dialog) { keyboard::Press(dialog, "Escape"); }, false},
    {"TabThenEnterOnCancel", [](HWND dialog) { keyboard::Press(dialog, "Tab Return"); }, false},
    {"CloseBox",
     [](HWND dialog) {
         const POINT box = CloseBoxOf(dialog);
         keyboard::ClickAt(box.x, box.y);
     },
     false},
};

class CompletionDialogAnswer : public CompletionDialog,
                               public testing::WithParamInterface<AnswerCase> {};

TEST_P(CompletionDialogAnswer, StartsTheProductOnlyOnOk) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(HasFocus(dialog, IDC_OK_OKBTN)) << "first opening";
    GetParam().answer(dialog);
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    // A start gets up to 10 s to show itself; its absence is taken as settled after 1.5 s.
    EXPECT_EQ(ProductStarted(GetParam().starts ? 10000 : 1500), GetParam().starts);
    EXPECT_TRUE(program_->WaitForActive(main_)) << "the main window stays";
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, CompletionDialogAnswer, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             // Becomes part of the test's name, so each case needs a unique one of
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(CompletionDialog, TabGoesFromOkToCancelToTheMemoAndOut) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(HasFocus(dialog, IDC_OK_OKBTN));
    // The third Tab has to leave the memo for OK, which also shows that the memo does not keep Tab
    // as text.
    for (int next : {IDC_OK_CANCELBTN, IDC_OK_MEMO1, IDC_OK_OKBTN}) {
        keyboard::Press(dialog, "Tab");
        EXPECT_TRUE(HasFocus(dialog, next)) << "after Tab, control " << next;
    }
}

TEST_F(CompletionDialog, EnterAndEscapeInTheMemoPressNoButton) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    HWND memo = Item(dialog, IDC_OK_MEMO1);
    const std::wstring before = TextOf(memo);
    keyboard::Press(dialog, "Tab Tab");
    ASSERT_TRUE(HasFocus(dialog, IDC_OK_MEMO1));
    keyboard::Press(dialog, "Return Escape");
    // A new line in an edit control is two characters, CR and LF: a text of 40 must grow to
    // exactly 42, with nothing added by Escape.
    EXPECT_TRUE(WaitUntil([&] { return TextOf(memo).size() == before.size() + 2; }, 3000))
        << "Enter made a new line in the memo";
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(ProductStarted(500));
    keyboard::Press(dialog, "Tab Return");  // out of the memo, onto OK
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    EXPECT_TRUE(ProductStarted(10000));
}

TEST_F(CompletionDialog, RemembersCancelFromTheLastRun) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Tab space");  // Cancel, pressed from the keyboard
    ASSERT_TRUE(program_->WaitForHidden(kCompletionClass));

    // The same handle comes back because the dialog was only hidden, so both openings belong to
    // one program run.
    ASSERT_EQ(Open(), dialog);
    EXPECT_TRUE(HasFocus(dialog, IDC_OK_CANCELBTN)) << "second opening";
    // Enter follows the remembered focus; if it went to OK regardless, the product would start
    // here.
    keyboard::Press(dialog, "Return");  // now cancels
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    EXPECT_FALSE(ProductStarted(1500));
}

}  // namespace
