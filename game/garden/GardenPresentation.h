#pragma once
// Moved to game/common/Presentation.h; kept while code still includes it here.
#include "game/common/Presentation.h"
