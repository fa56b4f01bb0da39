#include "people/Unit3.h"
