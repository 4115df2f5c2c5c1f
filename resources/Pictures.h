#pragma once

// Resource names of the logo pictures, as resources/update.rc names them.
constexpr const char kLogoBlackLettering[] = "LOGOBLACK";
constexpr const char kLogoWhiteLettering[] = "LOGOWHITE";
