#pragma once

// Moved to the shared test fakes; kept so tests that still include it from here build.
#include "testing/fakes/test_change_stream.h"
