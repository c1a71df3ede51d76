// Random-sequence tests: RapidCheck's stateful testing with its GoogleTest binding. Under ctest
// the sequences come from a fixed seed and are bounded in number (RC_PARAMS, set by the build);
// run by hand, a program takes RC_PARAMS from the environment ("seed=... max_success=...", or
// "reproduce=..." as a failure prints it).
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>
