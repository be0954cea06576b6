#include "values/date.h"
