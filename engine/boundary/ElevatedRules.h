#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "engine/boundary/HeldFolder.h"

// What the elevated instance will do at all, whoever asks: only what an elevated run of the
// whole program would do with the same installation. No peer check can tell the user's own
// instance from another program of the same user, so each rule holds by itself.

// "X:" or "X:\name\...", shorter than MAX_PATH: no "." or ".." name, no stream, no character a
// name cannot hold, no name ending in a dot or a blank (which Windows drops, so two texts would
// name one folder), no \\?\, \\.\ or share form.
bool IsPlainDrivePath(const std::string& path);

// A plain drive path in the long form a held folder takes: "\\?\X:\..." ("X:" is the root).
std::wstring LongFormOf(const std::string& plainDrivePath);

// A folder as the record may name it: a plain drive path, or \\host\share\... with names as
// plain. Neither is opened by this.
bool IsPlainRecordPath(const std::string& path);

// A drive the elevated session sees as a disk of this PC: not a network drive or share, which
// it may not see at all and whose probing would authenticate to another host.
bool IsLocalDrive(const std::string& path, bool fixedOnly);

// The bytes of an icon file: its header (reserved 0, type 1, at least one entry) and each
// entry's image within the file. A check of sense, not of safety.
bool IsIconFile(const std::string& bytes);

// True when the held folder holds the product as a plain file.
bool HoldsPlainProduct(const HeldFolder& folder);

// The plan's own target of a copy step, as a folder and a name in it: the installation folder
// given, or the folder of the step's fixed path (c:\mark.ico: "c:" and "mark.ico").
void PlannedTarget(int step, const std::string& installation, std::string& folder,
                   std::string& name);

// The steps the elevated instance takes at all, by the text of the request: c:\mark.ico, and a
// file of a plain installation folder on a local fixed disk. Never the launcher: the desktop is
// the user's own. Whether the folder holds the product is for the instance to see in the folder
// it holds.
bool IsStepToHandOver(int step, const std::string& folder);
// The steps the user's instance hands over: those, into a folder that holds the product.
bool ElevatedInstanceMayCopy(int step, const std::string& folder);
// The record's folder, by its text.
bool ElevatedInstanceMayRecord(const std::string& folder);
