#include "tests/controls/script/script_fixture.h"
