// Standard error of the process into a file while it exists: for what
// writes there directly (the debug output's own stream, libraries that
// print their errors).
#pragma once

#include "platform/base/Debug.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class StderrCapture {
public:
    StderrCapture()
    {
        platform::FlushDebugOutput();
        std::fflush(stderr);
        m_saved = dup(2);
        char name[] = "/tmp/wren-stderr-XXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture()
    {
        Restore();
        unlink(m_path.c_str());
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written; standard error goes back where it went.
    std::string Text()
    {
        Restore();
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        platform::FlushDebugOutput();
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }

    int m_saved = -1;
    std::string m_path;
};
