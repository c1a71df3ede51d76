// Free text labels of the diagram.
#include "diagram_editor/tools/tools.h"
