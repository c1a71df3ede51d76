// Balloon tooltips on the gadgets of the programs' windows.
#pragma once
#include <cstdint>
#include <string>

// Gives `gadget` (a gadget of the window `ownerHandle` stands for) a balloon tooltip with
// `text`, at most 180 pixels wide; a non-empty `title` heads it with the icon (0 none, 1 info,
// 2 warning, 3 error). Returns 0; a missing gadget gets nothing.
int TooltipSetzenPr(int64_t ownerHandle, int gadget, const std::string& text, const std::string& title = "",
                    int icon = 0);
