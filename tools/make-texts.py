#!/usr/bin/env python3
"""Writes resources/WindowTexts.h: the windows' Hebrew texts as Windows-1255 byte escapes.

The texts are kept here in readable Hebrew; the program carries them as 8-bit Windows-1255
bytes, as the engine's texts are. Run from the project root: tools/make-texts.py
"""
import pathlib

# Completion dialog line 8 ends in the product's three-digit code for screen 1.7.8.
PRODUCT_CODE = "417"

TEXTS = [
    ("kForm1Caption", "סקורל מערכות - עדכון גרסה", "Skorel Systems - version update"),
    ("kInstallCaption", "התקנה", "Install / Installation"),
    ("kCancelCaption", "ביטול", "Cancel"),
    ("kStatusInitialText", "מאתר התקנה של מערכת סקורל...", "Locating the installation of the Skorel system..."),
    ("kGetdirCaption", "עדכון מערכת", "System update"),
    ("kGetdirPrompt", "ציין את המחיצה בה מותקנת מערכת סקורל:", "State the folder in which the Skorel system is installed:"),
    ("kCloseCaption", "סגור", "Close"),
    ("kOkDlgCaption", "סיום התקנה", "Installation finished"),
    ("kOkCaption", "אישור", "OK"),
    ("kNoFolderGiven", "לא צוינה מחיצה. לא בוצע כל שינוי.", "No folder was given. Nothing was changed."),
    ("kCopyFailedCaption", "שגיאה בהעתקת קובץ", "Error copying a file"),
    ("kCopyFailedText", "לא ניתן להעתיק את הקובץ:", "The file could not be copied:"),
    ("kFileInUse", "הקובץ תפוס על ידי תוכנית אחרת. סגור את מערכת סקורל ואת שרת הדוחות ונסה שוב.", "The file is held by another program. Close the Skorel system and the report server and try again."),
    ("kNoRightToWrite", "אין הרשאה לכתוב את הקובץ. הפעל את העדכון כמנהל מערכת.", "No right to write the file. Start the update as administrator."),
    ("kApprovalNotGiven", "לא ניתן אישור מנהל מערכת לכתיבת הקובץ.", "No administrator approval was given to write the file."),
    ("kSourceMissing", "קובץ העדכון חסר במחיצת העדכון.", "The update's file is missing from the update's folder."),
    ("kDiskFull", "הדיסק מלא: אין בו מקום לקובץ.", "The disk is full: there is no room for the file."),
    ("kFolderInTheWayText", "במקום הקובץ עומדת תיקייה.", "A folder stands where the file goes."),
    ("kLinkOnThePathText", "בנתיב אל הקובץ עומד קישור (junction, קישור סמלי או נקודת עיגון): העדכון אינו כותב דרכו.", "A link stands on the path to the file (a junction, a symbolic link or a mount point): the update does not write through it."),
    ("kRetryCaption", "נסה שוב", "Retry"),
    ("kSkipCaption", "דלג", "Skip"),
    ("kLaunchFailedCaption", "שגיאה בהפעלת מערכת סקורל", "Error starting the Skorel system"),
    ("kLaunchFailedText", "לא ניתן להפעיל את התוכנית:", "The program could not be started:"),
    ("kProgramNotFound", "התוכנית לא נמצאה.", "The program was not found."),
    ("kLaunchAccessDenied", "אין הרשאה להפעיל את התוכנית.", "No right to start the program."),
    ("kErrorNumber", "שגיאה מספר ", "Error number (the code follows)"),
    ("kCommandLineHelp", "אפשרויות שורת הפקודה:\n"
     "/S  עדכון שקט: ללא חלונות, המוצר אינו מופעל\n"
     "/D=מחיצה  מחיצת ההתקנה, ללא חיפוש (האחרונה בשורה)\n"
     "/LOG=קובץ  קובץ היומן, במקום update.log בתיקייה הזמנית\n"
     "/?  הודעה זו\n\n"
     "קודי יציאה:\n"
     "0  הכל בוצע\n"
     "1  לא נמצאה התקנה ולא צוינה מחיצה\n"
     "2  העתקת קובץ אחד או יותר נכשלה\n"
     "3  כתיבה או קריאה במאגר הרישום נכשלה\n"
     "4  שורת פקודה שגויה\n"
     "5  כשל בלתי צפוי\n"
     "6  העדכון כבר פועל\n"
     "7  קבצי העדכון אינם הקבצים שאיתם הוא נוצר",
     "Command-line options: /S unattended update: no windows, the product is not started; "
     "/D=folder the installation folder, no search (last on the line); /LOG=file the log file, "
     "in place of update.log in the temporary folder; /? this message. Exit codes: 0 all done; "
     "1 no installation found and no folder given; 2 copying one or more files failed; "
     "3 writing or reading the registry failed; 4 a bad command line; 5 an unexpected failure; "
     "6 the update is already running; 7 the update's files are not the ones it was made with"),
    ("kBadCommandLine", "שורת הפקודה שגויה:", "The command line is wrong:"),
    ("kUnknownOption", "אפשרות לא מוכרת.", "An unknown option."),
    ("kEmptyFolderOption", "לא צוינה מחיצה אחרי /D=.", "No folder was given after /D=."),
    ("kEmptyLogOption", "לא צוין קובץ אחרי /LOG=.", "No file was given after /LOG=."),
    ("kSeeHelp", "האפשרויות: update /?", "The options: update /?"),
    ("kFolderNotInCodePage", "המחיצה אחרי /D= מכילה תו שדף הקוד של המערכת אינו יכול לבטא.", "The folder after /D= holds a character that the system's code page cannot express."),
    ("kDeviceFolderOption", "התיקייה אחרי /D= היא נתיב של התקן ולא תיקייה.", "The folder after /D= is a device path, not a folder."),
    ("kLogNotInCodePage", "הקובץ אחרי /LOG= מכיל תו שדף הקוד של המערכת אינו יכול לבטא.", "The file after /LOG= holds a character that the system's code page cannot express."),
    ("kAlreadyRunning", "עדכון הגרסה כבר פועל. המתן לסיומו ואז הפעל אותו שוב.", "The version update is already running. Wait for it to end, then start it again."),
    ("kNoProductCaption", "מחיצת ההתקנה שגויה", "Wrong installation folder"),
    ("kDevicePathText", "זהו נתיב של התקן ולא תיקייה:", "This is a device path, not a folder:"),
    ("kNoProductText", "המחיצה שצוינה אינה מכילה את מערכת סקורל (qmx.exe):", "The folder given does not hold the Skorel system (qmx.exe):"),
    ("kNothingChanged", "לא בוצע כל שינוי.", "Nothing was changed."),
    ("kDesktopUnknown", "תיקיית שולחן העבודה אינה רשומה במאגר הרישום: אין לאן להעתיק את הקובץ.", "The desktop folder is not recorded in the registry: there is nowhere to copy the file."),
    ("kAtRestartCaption", "בהפעלה מחדש", "At the restart"),
    ("kHeldBy", "הקובץ פתוח בתוכניות האלה:", "These programs have the file open:"),
    ("kHeldByProcess", " (תהליך ", " (process "),
    ("kCloseThemAndRetry", "סגור אותן ונסה שוב.", "Close them and try again."),
    ("kRestartPendingText", "העדכון יושלם כאשר Windows יופעל מחדש. בצע את הפעולות שבמסך הבא לאחר ההפעלה מחדש.", "The update completes when Windows restarts. Carry out the steps on the next screen after the restart."),
    ("kNotTheUpdatesFilesCaption", "קבצי העדכון אינם תקינים", "The update's files are not right"),
    ("kNotTheUpdatesFilesText", "קובץ זה של העדכון חסר או שונה:", "This file of the update is missing or was changed:"),
    ("kGetTheUpdateAgain", "מחיצת העדכון אינה שלמה או ששונתה. השג את העדכון מחדש.", "The update's folder is incomplete or was changed. Get the update again."),
    ("kNoExclusion", "לא ניתן לדעת אם עדכון אחר פועל: העדכון לא הופעל.", "Whether another update is running cannot be told: the update did not run."),
    ("kFoldersWalked", "תיקיות", "folders (after the number of folders the search has walked)"),
    ("kMakerName", "סקורל מערכות", "Skorel Systems (the maker's name, which the logo shows)"),
    ("kMoreHolders", "ועוד %u תוכניות", "and %u more programs (the holders a box has no room for)"),
]

MEMO_LINES = [
    ("תוכנית ההתקנה סיימה את תהליך העתקת הקבצים.", "The installation program has finished copying files."),
    ("מערכת סקורל תופעל באופן אוטומטי לאחר לחיצה על ", "The Skorel system will start automatically after you press"),
    ("כפתור אישור במסך זה.", "the OK button on this screen."),
    ("על מנת לסיים את תהליך העדכון עליך לבצע את ", "To finish the update you must carry out"),
    ("הפעולות הבאות במערכת סקורל (לאחר הפעלתה האוטומטית):", "the following actions in the Skorel system, after it has started automatically:"),
    ("", ""),
    ("1. עבור למסך 1.7.8", "1. Go to screen 1.7.8"),
    ("2. הקלד - " + PRODUCT_CODE + " ", "2. Type - the code"),
    ("3. הקלד - ENTER", "3. Type - ENTER"),
    ("", ""),
    ("שים לב,", "Note:"),
    ("תוכנית ההתקנה הוסיפה קיצור דרך לשולחן העבודה. יש ", "the installation program has added a shortcut to the desktop. You must"),
    ("להפעיל את מערכת סקורל מקיצור דרך זה בלבד!", "start the Skorel system from this shortcut only!"),
]


def escaped(text):
    out = []
    for byte in text.encode("cp1255"):
        out.append(chr(byte) if 0x20 <= byte < 0x7F and chr(byte) not in '"\\' else "\\x%02x" % byte)
    # A hex escape swallows following hex digits: split the literal where one follows.
    literal, previous_hex = "", False
    for piece in out:
        if previous_hex and len(piece) == 1 and piece in "0123456789abcdefABCDEF":
            literal += '" "'
        literal += piece
        previous_hex = piece.startswith("\\x")
    return '"' + literal + '"'


def main():
    lines = [
        "#pragma once",
        "",
        "// The windows' texts in Windows-1255. Made by tools/make-texts.py from its Hebrew; edit",
        "// them there and run it again.",
        "",
    ]
    for name, hebrew, english in TEXTS:
        lines += [f"// \"{english}\"", f"constexpr const char {name}[] = {escaped(hebrew)};", ""]
    lines.append("// The completion dialog's instructions, one entry a line.")
    lines.append("constexpr const char* const kCompletionMemoLines[] = {")
    for hebrew, english in MEMO_LINES:
        comment = f"  // {english}" if english else ""
        lines.append(f"    {escaped(hebrew)},{comment}")
    lines.append("};")
    path = pathlib.Path(__file__).resolve().parent.parent / "resources" / "WindowTexts.h"
    path.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
