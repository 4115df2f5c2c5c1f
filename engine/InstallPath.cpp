#include "engine/InstallPath.h"

std::string InstallPath;
