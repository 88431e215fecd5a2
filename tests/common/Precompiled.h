// Compiled once per test program and put before each of its files: the test
// framework and the standard headers nearly every test file includes (they
// are most of a test file's compile time), and the build's paths.
#pragma once

#include "tests/common/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
