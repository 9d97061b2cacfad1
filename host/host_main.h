#pragma once

#include "host/platform/engine_api.h"
#include "host/platform/platform.h"

namespace movra::host {

inline constexpr char16_t kMainWindowTitle[] = u"Movra Quarro ";

// The host program from start to end: console, COM, the engine project, the main window and the
// message loop.  Returns 0 after a normal end, 1 when the main window cannot be created.
int RunHost(Platform& platform, EmbeddingApi& embedding);

// Opens a console for debug output and points the standard streams at it.
void OpenDebugConsole(Platform& platform, EmbeddingApi& embedding);

} // namespace movra::host
