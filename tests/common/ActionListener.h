// A listener of the kernel that records every action of one id it hears:
// how the tests read the notices that elements post.
#pragma once

#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/kernel/Kernel.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace frametest {

class ActionListener : public IxElement {
public:
    explicit ActionListener(int id) : filter{IxActionWord(id, 0), 0} { IxGetKernel()->AddListener(filter, this); }
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        heard.push_back({code, kind, value});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

    DWORD filter[2];
    struct Heard {
        int code, kind;
        LPARAM value;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
};

// A listener that writes every action of the listed codes (at most 15) it
// hears as "code/kind ", in the order they came.
class PostedActions : public IxElement {
public:
    explicit PostedActions(std::initializer_list<int> codes)
    {
        std::size_t n = 0;
        for (int code : codes)
            if (n + 1 < std::size(filter))
                filter[n++] = IxActionWord(code, 0);
        IxGetKernel()->AddListener(filter, this);
    }
    ~PostedActions() override { IxGetKernel()->RemoveListener(filter, this); }
    PostedActions(const PostedActions&) = delete;
    PostedActions& operator=(const PostedActions&) = delete;
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        text += std::to_string(code) + "/" + std::to_string(kind) + " ";
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

    DWORD filter[16] = {};
    std::string text;
};

} // namespace frametest
