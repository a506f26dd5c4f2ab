#include "load/pgbench.h"
