// The object tools of texts, graphic symbols, displays, turntables and barriers.
#include "diagram_editor/tools/tools.h"
