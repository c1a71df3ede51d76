// The check after every step of a random-sequence test that does not rest on the list of views
// it checks: it reads which windows are open and what they hold from the screen, and names
// every list and combo that no added view fills (and that was not declared to show no table),
// and every window title that is not a fixed text and that no view writes. A view whose
// registration is lost is found the first time its window is open.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace viewcheck {

// One line per gadget or title found; empty when every one belongs to a view.
// `fixedTitle` tells a title that shows no table (a text of the program's language file).
std::vector<std::string> unviewed(const std::function<bool(const std::string& title)>& fixedTitle);

// A fixed title as most programs have them: empty, or one of the texts in `texts` (the
// language tables the program fills its titles from, each given by its first and count).
struct TextTable {
    const std::string* texts;
    int count;
};
bool isTextOf(const std::string& title, const std::vector<TextTable>& tables);

}  // namespace viewcheck
