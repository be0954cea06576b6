#include "values/dateformatters.h"
