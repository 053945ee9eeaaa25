// Helpers shared by the kernel's sources; not part of the public headers.
#pragma once

// Makes a drive the current one, for names that start with "\".
void ZwinSetCurrentDrive(char letter);
