// IxListening: an element of the class Base that hears the codes of its
// scope while it is attached: the scope registers on the element's attach
// event and drops on its detach event or when the element goes. The
// element adds its codes to m_heard when it is made.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

template <class Base> class IxListening : public Base {
public:
    using Base::Base;

    LRESULT OnEvent(int code, LPARAM param) override
    {
        m_heard.Follow(this, code);
        return Base::OnEvent(code, param);
    }

protected:
    IxListenScope m_heard;
};
