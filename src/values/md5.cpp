#include "values/md5.h"
