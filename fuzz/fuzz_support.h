// Shared by the fuzz targets: a temporary installation folder to read from, and the fuzz
// bytes put where a reader looks for its file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Copies the shipped data/ into a new temporary folder and makes it the current and base
// folder, as an installed program finds it; the folder goes again at exit. Called once, from
// LLVMFuzzerInitialize with its arguments: the corpus folders, input files and artifact
// paths given relative to the folder the target started in are made absolute, so that they
// still name the same places (artifacts land there too, as without a folder change).
void enterInstallFolder(int* argc, char*** argv);

// For targets that write files: removes every file the last input created in the
// installation folder, so that backups do not pile up, and aborts (a finding) when anything
// appeared beside the installation folder.
void removeNewFiles();

// Makes a plain QGuiApplication (offscreen unless QT_QPA_PLATFORM says otherwise), for the
// fonts of targets whose code draws text; no widget layer.
void startGui();

// Reads the sample layout of data/ with its detector and route files and builds its grid, as
// opening it in the desk does.
void loadSampleLayout();

// Writes the bytes as they are to `path` (relative to the installation folder, slashes).
void writeFile(const std::string& path, const uint8_t* data, size_t size);

}  // namespace fuzz
