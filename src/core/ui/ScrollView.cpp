#include "core/ui/ScrollView.h"
