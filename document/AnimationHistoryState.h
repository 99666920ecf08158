// The whole-animation history's state, for the document's own operations that record.
#pragma once

#include "AnimationHistory.h"

struct CAnimationHistory::CState {};
