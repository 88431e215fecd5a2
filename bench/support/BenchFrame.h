// A full-screen frame window for the benchmarks that paint through the
// kernel frame, over a temporary unit root; NanumGothic is row 0 of its
// font table. Everything goes when the object goes.
#pragma once

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

class BenchFrame {
public:
    BenchFrame()
    {
        root = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
        if (!mkdtemp(root.data()) || !platform::OpenUnit(root))
            return;
        std::filesystem::create_directories(root + "/NAND");
        WNDCLASSW wc{};
        wc.lpfnWndProc = IxWndProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        window = new IxFrameWnd;
        window->Create(0, kClass, u"", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr);
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        if (frame)
            frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -22, &kFace, RGB(255, 255, 255), nullptr});
    }
    ~BenchFrame()
    {
        if (window) {
            // The window object of an application's main window (a benchmark
            // with an IxApp: the frame window became its main window) goes
            // with the window; any other is ours.
            const IxApp* app = IxGetApp();
            const bool ours = !app || app->GetMainWindow() != hwnd;
            DestroyWindow(hwnd);
            if (ours)
                delete window;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
            UnregisterClassW(kClass, nullptr);
        }
        platform::CloseUnit();
        std::filesystem::remove_all(root);
    }
    BenchFrame(const BenchFrame&) = delete;
    BenchFrame& operator=(const BenchFrame&) = delete;

    bool Ready() const { return frame != nullptr; }
    // Paints the whole window now.
    void Repaint() const
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    // The unit's pictures under the root, as the unit keeps them: the
    // named folders of NAND/Wren/Images, or all of NAND when none is named.
    void TakeUnitPictures(std::initializer_list<const char*> folders = {}) const
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND";
        const fs::path to = fs::path(root) / "NAND";
        constexpr auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        if (folders.size() == 0)
            fs::copy(from, to, options);
        for (const char* folder : folders) {
            const fs::path images = fs::path("Wren") / "Images" / folder;
            fs::create_directories(to / images);
            fs::copy(from / images, to / images, options);
        }
    }
    // Runs what the kernel and the window have queued until nothing is left.
    static void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            if (IxKernel* kernel = IxGetKernel())
                kernel->DrainQueue();
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
    }
    // A screen of class T made as the shell makes it: view id over the
    // rectangle (the whole screen by default).
    template <class T> static T* MakeScreen(int id, int x = 0, int y = 0, int width = 800, int height = 480)
    {
        auto* screen = new T;
        IxElementParams params{};
        params.Clear();
        params.Set(x, y, width, height, id, 0);
        screen->Create(&params);
        return screen;
    }
    // Pushes the screen as the screen layer and paints the window; the
    // seconds from start (taken before the screen was made) to the painted
    // window. The screen (its id) is taken down again afterwards.
    double ShowOnce(IxElement* screen, int id, std::chrono::steady_clock::time_point start) const
    {
        frame->PushLayer(screen, nullptr, IXLAYER_SCREEN);
        Repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frame->PopLayer(id);
        Settle();
        return seconds;
    }

    static constexpr const char16_t* kClass = u"BenchFrameClass";
    std::string root;
    IxFrameWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
};
