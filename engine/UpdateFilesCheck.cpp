#include "engine/UpdateFilesCheck.h"

#include <windows.h>

#include "engine/CopyPlan.h"
#include "platform/JoinedText.h"
#include "platform/ProcessFolders.h"
#include "platform/SystemError.h"

using platform::Joined;

namespace {

// The path a box and the log name: in full, as the user finds the file.
std::string FullPathOf(const UpdateRequest& request, int step) {
    if (!request.sourceFolder.empty()) return SourcePathOf(request, step);
    const std::string folder = platform::CurrentFolder();
    const bool root = !folder.empty() && folder.back() == '\\';
    return Joined({folder, root ? "" : "\\", kCopyPlan[step].source});
}

// A file's size may pass what Decimal holds.
std::string SizeText(ULONGLONG size) {
    char digits[24];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + size % 10);
        size /= 10;
    } while (size);
    return std::string(first, digits + sizeof digits);
}

std::string SizeAndDigest(ULONGLONG size, const platform::Sha256Digest& digest) {
    return Joined({SizeText(size), " bytes, sha256 ", platform::HexOf(digest)});
}

// As bound, a line with its size and digest; else a line with those bound and what was found:
// another size or digest, bytes that cannot be read to their end, or no file to be opened.
void LogFile(RunLog& log, const std::string& path, const SourceFound& found, const BoundFile& bound,
             bool asBound) {
    const std::string foundText =
        found.openError ? std::string("none: it cannot be opened")
        : found.digestTaken
            ? SizeAndDigest(found.size, found.digest)
            : Joined({SizeText(found.size), " bytes that cannot be read to their end"});
    if (asBound)
        return log.Line({"update's file ", QuotedPath(path), ": ", foundText, ": as bound"});
    const DWORD error = found.openError ? found.openError : found.readError;
    log.Line(
        {"update's file ", QuotedPath(path), ": NOT AS BOUND: bound ",
         SizeAndDigest(bound.size, bound.digest), "; found ", foundText, error ? ", error " : "",
         error ? LogText(Decimal(error)) : LogText(""), error ? " " : ""},
        error ? platform::SystemErrorText(error) : std::wstring());
}

// Nothing was written or recorded; the user is told of the first file that is not the one bound.
UpdateResult NotTheUpdatesFiles(UpdateInteraction& ui, RunLog& log, const std::string& first) {
    log.Line(
        {"the update's folder is incomplete or was changed: nothing written, nothing "
         "recorded; get the update again"});
    ui.CloseStatus();
    ui.ReportNotTheUpdatesFiles(first);
    return {UpdateEnd::NotTheUpdatesFiles, 0};
}

}  // namespace

std::string SourcePathOf(const UpdateRequest& request, int step) {
    if (request.sourceFolder.empty()) return kCopyPlan[step].source;
    return Joined({request.sourceFolder, "\\", kCopyPlan[step].source});
}

std::optional<UpdateResult> HoldUpdateFiles(UpdateInteraction& ui, RunLog& log,
                                            const BoundFiles& bound, const UpdateRequest& request,
                                            HeldSources& sources) {
    if (bound.kind != BoundFiles::Bound) {
        log.Line(
            {"the files bound into this program cannot be read: the update's files cannot "
             "be checked"});
        return NotTheUpdatesFiles(ui, log, FullPathOf(request, 0));
    }
    std::string paths[HeldSources::kFiles];
    for (int step = 0; step < HeldSources::kFiles; ++step)
        paths[step] = SourcePathOf(request, step);
    if (sources.Start(bound, paths)) {
        if (!sources.Failed()) {
            log.Line(
                {"update's files held, shared for reading only; their check runs beside the "
                 "update until the first copy"});
            return std::nullopt;
        }
        // Of another size: it is not the update's, whatever its digest.
        return AwaitUpdateFilesCheck(ui, log, bound, request, sources);
    }
    std::string first;
    for (int step = 0; step < HeldSources::kFiles; ++step) {
        const DWORD error = sources.Found(step).openError;
        if (!error) continue;
        const std::string path = FullPathOf(request, step);
        LogFile(log, path, sources.Found(step), bound.files[step], false);
        if (first.empty()) first = path;
    }
    return NotTheUpdatesFiles(ui, log, first);
}

std::optional<UpdateResult> AwaitUpdateFilesCheck(UpdateInteraction& ui, RunLog& log,
                                                  const BoundFiles& bound,
                                                  const UpdateRequest& request,
                                                  HeldSources& sources) {
    const DWORD waitStart = GetTickCount();
    bool ending = false;
    sources.Wait([&] {
        ui.LookAtQueue();
        if (!ending && ui.Ending()) {
            ending = true;
            sources.Stop();
        }
    });
    const DWORD waited = GetTickCount() - waitStart;
    if (ending) {
        log.Line({"the program is ending: stopped in the check of the update's files"});
        ui.CloseStatus();
        return UpdateResult{UpdateEnd::Stopped, 0};
    }
    std::string first;
    for (int step = 0; step < HeldSources::kFiles; ++step) {
        const bool matches = sources.AsBound(step);
        const std::string path = FullPathOf(request, step);
        LogFile(log, path, sources.Found(step), bound.files[step], matches);
        if (!matches && first.empty()) first = path;
    }
    log.Line({"update's files checked in ", Decimal(sources.CheckMilliseconds()),
              " ms, of which the update waited ", Decimal(waited), " ms"});
    if (first.empty()) return std::nullopt;
    return NotTheUpdatesFiles(ui, log, first);
}
