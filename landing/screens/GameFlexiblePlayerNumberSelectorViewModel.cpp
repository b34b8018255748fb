#include "landing/screens/GameFlexiblePlayerNumberSelectorViewModel.h"
