#pragma once
// The windows' texts as the user reads them, written out in Hebrew here so that the tests do not
// take them from the program's own resources.

namespace expected {

// form1
inline const wchar_t kMainCaption[] = L"סקורל מערכות - עדכון גרסה";
inline const wchar_t kInstall[] = L"התקנה";
inline const wchar_t kMainCancel[] = L"ביטול";

// FormStatus
inline const wchar_t kStatusCaption[] = L"התקנה";
inline const wchar_t kLocateText[] = L"מאתר התקנה של מערכת סקורל...";
inline const wchar_t kCopyingSystemFile1[] = L"מעתיק קובץ מערכת 1...";
inline const wchar_t kCopyingSystemFile2[] = L"מעתיק קובץ מערכת 2...";
inline const wchar_t kCopyingSystemFile3[] = L"מעתיק קובץ מערכת 3...";
inline const wchar_t kCopyingSystemFile4[] = L"מעתיק קובץ מערכת 4...";
inline const wchar_t kCopyingSystemFile6[] = L"מעתיק קובץ מערכת 6...";
inline const wchar_t kCopyingReportServer[] = L"מעתיק קובץ שרת דוחות...";
inline const wchar_t kCopyingLauncher[] = L"מעתיק קובץ הפעלה...";
// The search's line: the number of folders walked, then this word.
inline const wchar_t kFoldersWalked[] = L"תיקיות";

// getdirform
inline const wchar_t kFolderCaption[] = L"עדכון מערכת";
inline const wchar_t kFolderPrompt[] = L"ציין את המחיצה בה מותקנת מערכת סקורל:";
inline const wchar_t kClose[] = L"סגור";

// The box for a folder entry left empty.
inline const wchar_t kNoFolderGiven[] = L"לא צוינה מחיצה. לא בוצע כל שינוי.";

// OKBottomDlg
inline const wchar_t kCompletionCaption[] = L"סיום התקנה";
inline const wchar_t kOk[] = L"אישור";
inline const wchar_t kCancel[] = L"ביטול";
// Line 8 ends in a three-digit code of the product's own, then a blank.
inline const wchar_t kCodeLineStart[] = L"2. הקלד - ";
inline const wchar_t* const kMemoLines[] = {
    L"תוכנית ההתקנה סיימה את תהליך העתקת הקבצים.",
    L"מערכת סקורל תופעל באופן אוטומטי לאחר לחיצה על ",
    L"כפתור אישור במסך זה.",
    L"על מנת לסיים את תהליך העדכון עליך לבצע את ",
    L"הפעולות הבאות במערכת סקורל (לאחר הפעלתה האוטומטית):",
    L"",
    L"1. עבור למסך 1.7.8",
    nullptr,  // the code line
    L"3. הקלד - ENTER",
    L"",
    L"שים לב,",
    L"תוכנית ההתקנה הוסיפה קיצור דרך לשולחן העבודה. יש ",
    L"להפעיל את מערכת סקורל מקיצור דרך זה בלבד!",
};

// The box of a failed copy
inline const wchar_t kCopyFailedCaption[] = L"שגיאה בהעתקת קובץ";
inline const wchar_t kCopyFailedText[] = L"לא ניתן להעתיק את הקובץ:";
inline const wchar_t kFileInUse[] =
    L"הקובץ תפוס על ידי תוכנית אחרת. סגור את מערכת סקורל ואת שרת הדוחות ונסה שוב.";
inline const wchar_t kNoRightToWrite[] = L"אין הרשאה לכתוב את הקובץ. הפעל את העדכון כמנהל מערכת.";
inline const wchar_t kSourceMissing[] = L"קובץ העדכון חסר במחיצת העדכון.";
inline const wchar_t kFolderInTheWay[] = L"במקום הקובץ עומדת תיקייה.";
inline const wchar_t kRetry[] = L"נסה שוב";
inline const wchar_t kSkip[] = L"דלג";
inline const wchar_t kAtRestart[] = L"בהפעלה מחדש";
// The last line of a list of holders cut short: how many more there are.
inline const wchar_t kMoreHolders[] = L"ועוד %u תוכניות";
inline const wchar_t kRestartPending[] =
    L"העדכון יושלם כאשר Windows יופעל מחדש. בצע את הפעולות שבמסך הבא לאחר ההפעלה מחדש.";

// The box of a bound program whose update folder holds a file it was not made with
inline const wchar_t kNotTheUpdatesFilesCaption[] = L"קבצי העדכון אינם תקינים";
inline const wchar_t kNotTheUpdatesFilesText[] = L"קובץ זה של העדכון חסר או שונה:";
inline const wchar_t kGetTheUpdateAgain[] =
    L"מחיצת העדכון אינה שלמה או ששונתה. השג את העדכון מחדש.";
inline const wchar_t kNothingChanged[] = L"לא בוצע כל שינוי.";

// The box of a failed launch
inline const wchar_t kLaunchFailedCaption[] = L"שגיאה בהפעלת מערכת סקורל";
inline const wchar_t kLaunchFailedText[] = L"לא ניתן להפעיל את התוכנית:";
inline const wchar_t kProgramNotFound[] = L"התוכנית לא נמצאה.";

// The error box's caption: the program file's name up to its first full stop, every letter
// after the first in lower case ("update.exe").
inline const wchar_t kProgramTitle[] = L"update";

}  // namespace expected
