#include "values/stringconversions.h"
