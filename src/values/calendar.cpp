#include "values/calendar.h"
