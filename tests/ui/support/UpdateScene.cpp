/*
 * Sets up the files and registry values for a run of the update and reads back the install path
 * from the registry. RecordedInstallPath and ForgetInstallPath work on the same value, so it must
 * be forgotten before a run if a later reading is to tell of that run.
 */
#include "tests/ui/support/UpdateScene.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/UpdateFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/ui/support/RunningUpdate.h"

namespace scene {

void PlaceUpdateFiles(size_t size) {
    for (const char* name : testfiles::kUpdateFiles)
        testfiles::PlaceFile(std::string(kUpdateFolder) + "\\" + name, std::string(size, 'u'));
}

void InstallProduct(const std::string& folder) {
    testfiles::MakeFolders(folder);
    const std::string product = testfiles::BuildFile(FAKE_PRODUCT);
    ASSERT_TRUE(CopyFileA(product.c_str(), (folder + "\\qmx.exe").c_str(), FALSE)) << product;
}

void SetDesktopFolder(const std::string& folder) {
    testfiles::MakeFolders(kDesktop);
    testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_SZ,
                           folder + '\0');
}

std::string RecordedInstallPath() {
    auto value = testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
    if (!value) return "(none)";
    // Going through c_str() cuts the data at its first null, so the stored terminator does not end
    // up in the result.
    return std::string(value->data.c_str());
}

void ForgetInstallPath() {
    testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
}

}  // namespace scene
