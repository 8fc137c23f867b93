#include "core/ui/PointerEventDetector.h"
