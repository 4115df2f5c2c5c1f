#pragma once
#include <string>

// The world the update runs in during a window test: an update folder with the update's
// files, perhaps an installation of the product, and the current user's desktop folder.
namespace scene {

constexpr char kUpdateFolder[] = "d:\\update";
constexpr char kInstallation[] = "e:\\apps\\sys";
constexpr char kDesktop[] = "f:\\desktop";

// The update's eight source files in the update folder, each of the given size.
void PlaceUpdateFiles(size_t size = 16);
// The product's stand-in as folder\qmx.exe; it records its start in folder\launch.txt.
void InstallProduct(const std::string& folder = kInstallation);
// The desktop folder entry that the update reads, as a string value.
void SetDesktopFolder(const std::string& folder = kDesktop);
// The installation record the update writes, or "(none)".
std::string RecordedInstallPath();
void ForgetInstallPath();

}  // namespace scene
