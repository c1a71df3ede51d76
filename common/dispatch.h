// Dispatch tables: what a number does (a gadget, a window, a menu item, a message sub-code, a
// worker command), one row per number or range of numbers, each row naming a small handler.
// Rows go in rising order and never overlap, which `dispatch::ordered` lets the compiler check,
// so a table reads like the list of numbers it serves and a number can only mean one thing.
//
//     using GadgetHandler = void (*)(int gadget, int type);
//     constexpr dispatch::Row<GadgetHandler> kGadgets[] = {
//         {kOkKnopf, [](int, int) { uebernehmen(); }},
//         {kFarbKnopfErster, kFarbKnopfLetzter, [](int gadget, int) { FarbeWaehlenPr(gadget); }},
//     };
//     static_assert(dispatch::ordered(kGadgets));
//     ...
//     if (!dispatch::run(kGadgets, gadget, type)) ...;  // no row: what unknown numbers do
#pragma once
#include <cstddef>
#include <utility>

namespace dispatch {

template <typename Handler>
struct Row {
    int first;
    int last;
    Handler handler;

    // One number.
    constexpr Row(int number, Handler h) : first(number), last(number), handler(h) {}
    // The numbers first..last, both included.
    constexpr Row(int firstNumber, int lastNumber, Handler h)
        : first(firstNumber), last(lastNumber), handler(h) {}
};

// Every row's range is not empty and starts above the end of the row before it. Handlers are
// not checked: GCC does not fold the address of a function from another file into a constant.
template <typename Handler, std::size_t N>
constexpr bool ordered(const Row<Handler> (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].first > rows[i].last) return false;
        if (i > 0 && rows[i].first <= rows[i - 1].last) return false;
    }
    return true;
}

// The row whose range holds `number`; null when no row does. The rows must be `ordered`.
template <typename Handler, std::size_t N>
constexpr const Row<Handler>* find(const Row<Handler> (&rows)[N], int number) {
    std::size_t low = 0;
    std::size_t high = N;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (rows[mid].last < number)
            low = mid + 1;
        else
            high = mid;
    }
    return low < N && rows[low].first <= number ? &rows[low] : nullptr;
}

// Calls the handler of `number`'s row with the number and `args`; false when no row holds it.
template <typename Handler, std::size_t N, typename... Args>
bool run(const Row<Handler> (&rows)[N], int number, Args&&... args) {
    const Row<Handler>* row = find(rows, number);
    if (row == nullptr) return false;
    row->handler(number, std::forward<Args>(args)...);
    return true;
}

}  // namespace dispatch
