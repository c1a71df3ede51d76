// The desk's part of the settings window (common/settings_window.h).
#pragma once

// Connects the desk's gadget numbers and its steps around the window. Called at start.
void connectSettingsWindow();
