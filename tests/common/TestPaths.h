// The build's own files the suites run and read: the unit's programs, the
// drawn pictures, the fixtures. Their folders are only known when the build
// is configured, so they live in one source generated then (TestPaths.cpp in
// the build folder, compiled once): every test object stays the same in any
// checkout and build folder, and a compiler cache shares it between them.
#pragma once

namespace testpaths {
extern const char* const kTestData;       // tests/data
extern const char* const kScreenshotOut;  // where differing screenshots go by default
extern const char* const kSourceDir;      // the checkout
extern const char* const kFuzzDir;        // fuzz/: its kept inputs
extern const char* const kAssetsUnit;     // the unit's drawn pictures and sounds
extern const char* const kAssetsManifest; // their manifest
extern const char* const kDemoCard;       // the demo card's files
extern const char* const kWrenExe;        // the unit's program
extern const char* const kWrenctlExe;     // its console
extern const char* const kWrenpackExe;    // the update packer
extern const char* const kWrenUpdaterExe; // the updater
extern const char* const kTagLibModule;   // the tag reader's module
} // namespace testpaths

#define WREN_TEST_DATA ::testpaths::kTestData
#define WREN_SCREENSHOT_OUT_DEFAULT ::testpaths::kScreenshotOut
#define WREN_SOURCE_DIR ::testpaths::kSourceDir
#define WREN_FUZZ_DIR ::testpaths::kFuzzDir
#define WREN_ASSETS_UNIT ::testpaths::kAssetsUnit
#define WREN_ASSETS_MANIFEST ::testpaths::kAssetsManifest
#define WREN_DEMO_CARD ::testpaths::kDemoCard
#define WREN_EXE ::testpaths::kWrenExe
#define WRENCTL_EXE ::testpaths::kWrenctlExe
#define WRENPACK_EXE ::testpaths::kWrenpackExe
#define WRENUPDATER_EXE ::testpaths::kWrenUpdaterExe
#define WREN_TAGLIB_MODULE ::testpaths::kTagLibModule
