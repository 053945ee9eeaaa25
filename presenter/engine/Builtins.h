// The 24 built-in functions of the expression language: texts, random
// numbers and trigonometry, dates, the desktop, the registry, ini files,
// files, windows, message boxes and shortcuts. They report failures only
// through their results; none shows a box of its own.
#pragma once

class CGenArray;

// Files the built-ins into the table (the global variables) in their order:
// sin, strlen, getchar, WallPaper, IsEqual, GetArraySize, FindFile,
// TestWallPaper, ScreenSaver, TestScreenSaver, SetKeyRegistryRoot,
// TestKeyRegistryRoot, TestCDFile, TestLanguage, GetDiffDay, GetIniValue,
// GetPathFromName, GetIntFromString, IsDirectShowInstalled, sqrt, mod,
// FindWindow, MessageBox, ReadShortcut.
void RegisterBuiltins(CGenArray& table);
