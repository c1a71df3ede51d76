// The font caches of a test or fuzz program, loaded once at its start where the leak checker
// does not count them.
#pragma once
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define RXV_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(RXV_LEAK_CHECKER)
#define RXV_LEAK_CHECKER 1
#endif
#ifdef RXV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace testfonts {

// Font configuration reads the system's fonts at the first text measured and keeps what it read
// for the life of the process, freeing none of it at exit. The leak checker reported those blocks
// at every GUI program's exit, and matching them against the suppressions started the symbolizer
// on the whole program (about half a second of processor time each time). Measured here, right
// after the application object is made, what the caches take (and what only they point to) is
// not counted; what the program allocates later is, and the suppressions stay for what later
// fonts add.
inline void loadFontCaches() {
#ifdef RXV_LEAK_CHECKER
    __lsan::ScopedDisabler uncounted;
#endif
    (void)QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Ag"));
}

}  // namespace testfonts
