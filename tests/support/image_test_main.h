// Shared by the drawing tests that run without the widget layer: a plain QGuiApplication for
// fonts, so that nothing takes the images' changed rectangles but the test itself.
#pragma once
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/font_caches.h"

#define RXV_IMAGE_TEST_MAIN                                                                          \
    extern "C" const char* __lsan_default_suppressions() {                                           \
        return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libQt6Gui\nleak:libQt6Core\n"   \
               "leak:libxkbcommon\n";                                                                \
    }                                                                                                \
    int main(int argc, char** argv) {                                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QGuiApplication app(argc, argv);                                                             \
        testfonts::loadFontCaches();                                                                 \
        ::testing::InitGoogleTest(&argc, argv);                                                      \
        return RUN_ALL_TESTS();                                                                      \
    }
