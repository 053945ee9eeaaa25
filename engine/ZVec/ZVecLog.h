// Library-internal: the error lines the vector library writes, each preceded
// by the source file and line of the code that wrote it.
#pragma once

void ZVecLogError(const char *file, int line, const char *text);

#define ZVEC_LOG_ERROR(text) ZVecLogError(__FILE__, __LINE__, text)
