// The search against the plain walk: every entry searched like a folder, its file test first and
// then its listing, as many calls as that takes. On generated trees of real folders both must
// find the same folder, or none, after reading the same listings.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/InstallSearch.h"
#include "platform/FileSearch.h"
#include "platform/SystemText.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnixCommand.h"

using unixcommand::Quoted;
using unixcommand::UnixPathOf;

namespace {

constexpr size_t kPathLimit = 259;  // of the 8-bit file functions

// Wine converts years after 2107 to an MS-DOS date all the same: the range is checked too.
bool HasDosDateAndTime(const FILETIME& time) {
    FILETIME local;
    SYSTEMTIME fields;
    WORD date, clock;
    return FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &fields) &&
           fields.wYear >= 1980 && fields.wYear <= 2107 &&
           FileTimeToDosDateTime(&local, &date, &clock);
}

// The plain walk's calls: each as the walk defines it, none left out. The walk goes by the
// entries' own names, whatever letters they hold, through the wide calls.
bool PlainFileTest(const std::wstring& path) {
    if (path.size() > kPathLimit) return false;
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(path.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FindClose(handle);
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           HasDosDateAndTime(found.ftLastWriteTime);
}

// The program's own cut of cycles: a folder link to a folder on the walk's current path is not
// followed.
bool LeadsBack(const std::wstring& link, const std::vector<std::wstring>& walkPath) {
    const auto target = platform::IdentifyFolder(link);
    if (!target) return false;
    for (const std::wstring& folder : walkPath)
        if (platform::IdentifyFolder(folder) == target) return true;
    return false;
}

// The name exactly as the system's code page gives it, with no near match; none when it cannot.
std::optional<std::string> Exactly(const wchar_t* name) {
    const int size = static_cast<int>(wcslen(name));
    if (size == 0) return std::string();
    char converted[4 * MAX_PATH];
    BOOL defaultUsed = FALSE;
    const bool utf8 = GetACP() == CP_UTF8;
    const int length =
        WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, name, size,
                            converted, sizeof converted, nullptr, utf8 ? nullptr : &defaultUsed);
    if (length <= 0 || defaultUsed) return std::nullopt;
    wchar_t back[MAX_PATH + 1];
    const int backLength = MultiByteToWideChar(CP_ACP, 0, converted, length, back, MAX_PATH + 1);
    if (std::wstring(back, backLength) != name) return std::nullopt;
    return std::string(converted, length);
}

// The entry as the 8-bit functions reach it: by its name, or where the code page cannot give
// that, by its short alias as the listing reports it; none when neither converts.
std::optional<std::string> EightBitName(const WIN32_FIND_DATAW& entry) {
    if (auto name = Exactly(entry.cFileName)) return name;
    if (!entry.cAlternateFileName[0]) return std::nullopt;
    return Exactly(entry.cAlternateFileName);
}

// A folder on the walk: its wide path, and the path the 8-bit functions can open, if any.
struct PlainFolder {
    std::wstring path;
    std::optional<std::string> eightBit;
};

void PlainWalk(const PlainFolder& folder, std::vector<std::wstring>& walkPath, SearchResult& result,
               unsigned& foldersWalked) {
    result.reset();
    if (PlainFileTest(folder.path + L"\\qmx.exe")) {
        result = folder.eightBit;  // out of reach without one: the walk goes on past it
        return;
    }
    const std::wstring pattern = folder.path + L"\\*";
    if (pattern.size() > kPathLimit) return;
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    ++foldersWalked;
    walkPath.push_back(folder.path);
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8))
            continue;
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        PlainFolder inner{folder.path + L"\\" + name, std::nullopt};
        const auto eightBitName = EightBitName(entry);
        if (folder.eightBit && eightBitName)
            inner.eightBit = *folder.eightBit + "\\" + *eightBitName;
        const DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((entry.dwFileAttributes & link) == link && LeadsBack(inner.path, walkPath)) continue;
        PlainWalk(inner, walkPath, result, foldersWalked);
    } while (!result && FindNextFileW(listing, &entry));
    walkPath.pop_back();
    FindClose(listing);
}

// A tree is made by one shell script (folders, files, dates, links, names the Windows side
// cannot make, paths beyond the limit), then the hidden, system and read-only marks are set.
class TreeMaker {
public:
    // Seeds above kLastSeedOfPlainNames add names of other alphabets and look-alikes; those up
    // to it make the trees they always made.
    static constexpr unsigned kLastSeedOfPlainNames = 300;

    TreeMaker(unsigned seed, std::string base, std::string outside)
        : random_(seed),
          base_(std::move(base)),
          outside_(std::move(outside)),
          foreignNames_(seed > kLastSeedOfPlainNames) {}

    void Make() {
        unixBase_ = UnixPathOf(base_ + "\\");
        unixOutside_ = UnixPathOf(outside_.substr(0, 3)) + outside_.substr(3);
        ASSERT_FALSE(unixBase_.empty() || unixOutside_.size() <= outside_.size() - 3);
        script_ = "cd " + Quoted(unixBase_) + " && rm -rf ./* ./.[!.]* " + Quoted(unixOutside_) +
                  " && mkdir -p " + Quoted(unixOutside_);
        // One tree in four holds nothing the file test accepts, only entries that come near.
        decoysOnly_ = Chance(4);
        if (!decoysOnly_) {
            const std::string folder = Chance(2) ? unixOutside_ : unixOutside_ + "/o1/o2";
            Line("mkdir -p " + Quoted(folder) + " && : > " + Quoted(folder + "/qmx.exe"));
        }
        productOdds_ = 1 + Below(40);
        GrowFolder("", 0);
        if (Chance(3)) DeepPath();
        const DWORD rootMarks =
            Chance(3) ? FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM : FILE_ATTRIBUTE_NORMAL;
        marks_.push_back({base_ + "\\", rootMarks});

        const std::string file =
            "c:\\windows\\temp\\tree-" + std::to_string(GetCurrentProcessId()) + ".sh";
        testfiles::WriteFile(file, script_ + "\n");
        unixcommand::Run("sh " + Quoted(UnixPathOf(file)));
        DeleteFileA(file.c_str());
        for (const auto& [path, attributes] : marks_)
            if (path.size() <= kPathLimit) SetFileAttributesA(path.c_str(), attributes);
    }

private:
    struct Mark {
        std::string path;
        DWORD attributes;
    };

    unsigned Below(unsigned bound) { return random_() % bound; }
    bool Chance(unsigned oneIn) { return Below(oneIn) == 0; }
    void Line(const std::string& command) { script_ += "\n" + command; }

    std::string UnixPath(const std::string& relative) const {
        std::string path = unixBase_ + "/" + relative;
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    std::string Unix(const std::string& relative) const { return Quoted(UnixPath(relative)); }
    std::string Windows(const std::string& relative) const {
        return relative.empty() ? base_ : base_ + "\\" + relative;
    }
    static std::string Join(const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder + "\\" + name;
    }

    void Folder(const std::string& relative) { Line("mkdir -p " + Unix(relative)); }
    static std::string Parent(const std::string& relative) {
        const size_t slash = relative.rfind('\\');
        return slash == std::string::npos ? "" : relative.substr(0, slash);
    }
    void File(const std::string& relative, const char* date = nullptr) {
        if (!Parent(relative).empty()) Folder(Parent(relative));
        Line(": > " + Unix(relative));
        if (date) Line("touch -d '" + std::string(date) + "' " + Unix(relative));
    }
    void MarkSometimes(const std::string& relative) {
        static const DWORD kMarks[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                                       FILE_ATTRIBUTE_READONLY};
        if (Chance(8)) marks_.push_back({Windows(relative), kMarks[Below(4)]});
    }

    std::string Name(unsigned index, bool wide) {
        static const char* const kStems[] = {
            "data", "Program Files", "lib", "x", "Sys", "a-much-longer-name-of-a-folder"};
        std::string name = std::string(kStems[Below(6)]) + std::to_string(index);
        if (wide) name += "-in-a-wide-folder";
        static const char* const kEndings[] = {"", "", ".txt", ".exe", ".dll", ".qmx"};
        return name + kEndings[Below(6)];
    }

    void Product(const std::string& folder) {
        static const unsigned kDecoys[] = {4, 5, 7, 10, 11, 12};
        const std::string product = Join(folder, "qmx.exe");
        switch (decoysOnly_ ? kDecoys[Below(6)] : Below(15)) {
            case 0:
                File(Join(folder, "QMX.EXE"));
                break;
            case 1:
                File(product);
                marks_.push_back({Windows(product), FILE_ATTRIBUTE_HIDDEN});
                break;
            case 2:
                File(product);
                marks_.push_back({Windows(product), FILE_ATTRIBUTE_SYSTEM});
                break;
            case 3:
                File(product);
                marks_.push_back({Windows(product), FILE_ATTRIBUTE_READONLY});
                break;
            case 4:
                File(product, "1975-07-01 12:00 UTC");
                break;
            case 5:
                File(product, "2108-07-01 12:00 UTC");
                break;
            case 6:
                File(product, "1980-07-01 12:00 UTC");
                break;
            case 7:
                Folder(product);
                if (!decoysOnly_ && Chance(2)) File(Join(product, "qmx.exe"));
                break;
            case 8:  // a link to a file, dated or not
                File(Join(folder, "target.bin"), Chance(2) ? "1975-01-01 12:00 UTC" : nullptr);
                Line("ln -s target.bin " + Unix(product));
                break;
            case 9:  // two names alike but for case, as a case-sensitive folder can hold
                Folder(Join(folder, "QMX.EXE"));
                File(product, Chance(2) ? "1975-01-01 12:00 UTC" : nullptr);
                break;
            case 10:
                Line("ln -s nowhere " + Unix(product));
                break;
            case 11:  // names that a path would give without their ends
                File(product + ".");
                break;
            case 12:
                File(product + " ");
                break;
            default:
                File(product);
                break;
        }
    }

    // A link to the folder itself, to the one above, to the tree's top (each a cycle), out of
    // the tree, or to nothing.
    void Link(const std::string& folder, unsigned index) {
        const std::string targets[] = {UnixPath(folder), UnixPath(Parent(folder)), unixBase_,
                                       unixOutside_, "/nowhere"};
        Line("ln -s " + Quoted(targets[Below(5)]) + " " +
             Unix(Join(folder, "link" + std::to_string(index))));
    }

    // Names that a path turns into another entry, or that the system's code page cannot give;
    // the trees with foreign names have names of other alphabets and look-alikes too.
    void OddEntry(const std::string& folder, unsigned index) {
        const std::string stem = "odd" + std::to_string(index);
        switch (Below(foreignNames_ ? 12 : 6)) {
            case 0:  // "odd1." reaches the folder "odd1" in a path
                File(Join(folder, stem + "."));
                Folder(Join(folder, stem));
                if (!decoysOnly_ && Chance(2)) File(Join(folder, stem + "\\qmx.exe"));
                break;
            case 1:
                File(Join(folder, stem + " "));
                Folder(Join(folder, stem));
                if (!decoysOnly_ && Chance(2)) File(Join(folder, stem + "\\qmx.exe"));
                break;
            case 2:
                File(Join(folder, stem + "\xe6\x97\xa5\xe6\x9c\xac"));
                break;
            case 3:
                File(Join(folder, stem + "\xe6\x97\xa5\\qmx.exe"));
                break;
            case 4:
                File(Join(folder, stem + "?q\\qmx.exe"));
                break;
            case 5:
                File(Join(folder, "." + stem + "\\qmx.exe"));
                break;
            case 6:  // Şirket
                Folder(Join(folder, stem + "\xc5\x9eirket\\sys"));
                if (!decoysOnly_ && Chance(2))
                    File(Join(folder, stem + "\xc5\x9eirket\\sys\\qmx.exe"));
                break;
            case 7:  // Дмитрий
                Folder(Join(folder,
                            stem + "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"));
                if (!decoysOnly_ && Chance(2))
                    File(Join(
                        folder,
                        stem +
                            "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9\\qmx.exe"));
                break;
            case 8:  // fullwidth ａｐｐ
                Folder(Join(folder, stem + "\xef\xbd\x81\xef\xbd\x90\xef\xbd\x90"));
                if (!decoysOnly_ && Chance(2))
                    File(Join(folder, stem + "\xef\xbd\x81\xef\xbd\x90\xef\xbd\x90\\qmx.exe"));
                break;
            case 9:  // a visible "ā" beside a hidden "a", its near match, that holds the product
                Folder(Join(folder, stem + "\xc4\x81"));
                File(Join(folder, stem + "a\\qmx.exe"));
                marks_.push_back({Windows(Join(folder, stem + "a")), FILE_ATTRIBUTE_HIDDEN});
                break;
            case 10:  // a file "ā" likewise
                File(Join(folder, stem + "\xc4\x81"));
                File(Join(folder, stem + "a\\qmx.exe"));
                marks_.push_back({Windows(Join(folder, stem + "a")), FILE_ATTRIBUTE_HIDDEN});
                break;
            default:  // fullwidth ｑｍｘ.ｅｘｅ
                File(Join(folder, stem + "\\\xef\xbd\x91\xef\xbd\x8d\xef\xbd\x98."
                                         "\xef\xbd\x85\xef\xbd\x98\xef\xbd\x85"));
                break;
        }
    }

    void GrowFolder(const std::string& folder, int depth) {
        const bool wide = depth > 0 && depth < 4 && Chance(15);
        const unsigned entries = wide ? 60 + Below(240) : depth < 3 ? 2 + Below(6) : Below(4);
        const bool foldersMostly = Chance(2);
        bool productHere = false;
        for (unsigned i = 0; i < entries; ++i) {
            const unsigned roll = Below(100);
            if (roll < 100 / productOdds_ && !productHere) {
                Product(folder);
                productHere = true;
            } else if (roll < 4 && links_ < 4) {
                Link(folder, i);
                ++links_;
            } else if (roll < (foreignNames_ ? 14u : 7u)) {
                OddEntry(folder, i);
            } else if (roll < (foldersMostly ? 60 : 30) && depth < 5) {
                const std::string sub = Join(folder, Name(i, wide));
                Folder(sub);
                MarkSometimes(sub);
                GrowFolder(sub, wide ? 4 : depth + 1);  // a few entries each
            } else {
                const std::string file = Join(folder, Name(i, wide));
                File(file);
                MarkSometimes(file);
            }
        }
    }

    // Folders nested until the last is near the limit: at 251 characters and less its file test
    // fits, above 257 its listing does not.
    void DeepPath() {
        const size_t length = 244 + Below(20);
        std::string folder;
        while (base_.size() + 1 + folder.size() < length) {
            const size_t room =
                length - base_.size() - 1 - folder.size() - (folder.empty() ? 0 : 1);
            folder =
                Join(folder, room > 30 ? "deep" + std::to_string(room) : std::string(room, 'd'));
            Folder(folder);
            if (Chance(2)) File(Join(folder, "f.txt"));
        }
        if (!decoysOnly_ && Chance(2)) File(Join(folder, "qmx.exe"));
        if (!decoysOnly_ && Chance(2)) File(Join(folder, "q\\qmx.exe"));
    }

    std::mt19937 random_;
    std::string base_, outside_, unixBase_, unixOutside_, script_;
    std::vector<Mark> marks_;
    bool decoysOnly_ = false;
    const bool foreignNames_;
    unsigned productOdds_ = 1;
    unsigned links_ = 0;
};

struct SeedRange {
    unsigned first, last;
};

void PrintTo(const SeedRange& seeds, std::ostream* out) {
    *out << "seeds " << seeds.first << " to " << seeds.last;
}

class SearchAgainstPlainWalk : public testing::TestWithParam<SeedRange> {};

TEST_P(SearchAgainstPlainWalk, SameFolderAfterTheSameListings) {
    unsigned found = 0, foundByShortName = 0;
    for (unsigned seed = GetParam().first; seed <= GetParam().last; ++seed) {
        // Every fourth tree fills a drive, whose root the search always tests and lists.
        const std::string base = seed % 4 == 0 ? "e:" : "d:\\t" + std::to_string(seed);
        if (base != "e:") testfiles::MakeFolders(base);
        ASSERT_NO_FATAL_FAILURE(TreeMaker(seed, base, "f:\\outside").Make()) << "seed " << seed;

        SearchResult plain;
        unsigned plainFolders = 0;
        std::vector<std::wstring> walkPath;
        PlainWalk({platform::FromSystemCodePage(base), base}, walkPath, plain, plainFolders);
        SearchResult search = std::string("stale");
        unsigned searchFolders = 0;
        SearchFolder(base, search, searchFolders);

        EXPECT_EQ(search, plain) << "seed " << seed << ", tree " << base;
        EXPECT_EQ(searchFolders, plainFolders) << "seed " << seed << ", tree " << base;
        if (plain) ++found;
        if (plain && plain->find('~') != std::string::npos) ++foundByShortName;
    }
    // Trees with foreign names hold products found by a short name, where the code page lacks
    // letters of them.
    if (GetParam().first > TreeMaker::kLastSeedOfPlainNames && GetACP() != CP_UTF8) {
        EXPECT_GT(foundByShortName, 0u);
    }
    // Trees where the product is found and trees where it is not, both.
    const unsigned trees = GetParam().last - GetParam().first + 1;
    EXPECT_GT(found, trees / 5);
    EXPECT_LT(found, trees - trees / 5);
}

INSTANTIATE_TEST_SUITE_P(GeneratedTrees, SearchAgainstPlainWalk,
                         testing::Values(SeedRange{1, 50}, SeedRange{51, 100}, SeedRange{101, 150},
                                         SeedRange{151, 200}, SeedRange{201, 250},
                                         SeedRange{251, 300}, SeedRange{301, 350},
                                         SeedRange{351, 400}),
                         [](const testing::TestParamInfo<SeedRange>& info) {
                             return "Seeds" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

}  // namespace
