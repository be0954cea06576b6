#include "values/base64.h"
