#include "values/styledtext.h"
