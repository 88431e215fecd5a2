// ActionRouter: one table of the actions a listener takes. Each row names
// the code, the kind the listener's filter lets through (0: any kind), an
// optional guard and the handler. The same rows make the filter the
// listener registers with the kernel and route each heard action to its
// handler, so a code cannot be listened to without a handler, or handled
// without being listened to.
#pragma once

#include "platform/base/Types.h"

#include <span>
#include <vector>

// The result of a handler that does not take the action: the caller goes
// on with its other steps.
inline constexpr int kActionNotTaken = -1;

template <class Owner> struct ActionRoute {
    int code;
    int kind; // the filter's kind: 0 any kind, else the only kind heard
    // When set and false, the row does not take the action.
    bool (*guard)(int kind, LPARAM param);
    int (Owner::*handler)(int code, int kind, LPARAM param);
};

// A filter row: the code in the low word, the kind in the high word.
constexpr DWORD ActionFilterWord(int code, int kind)
{
    return static_cast<DWORD>(code & 0xFFFF) | (static_cast<DWORD>(kind) << 16);
}

// The filter of the rows, in their order, zero-ended.
template <class Owner> std::vector<DWORD> BuildActionFilter(std::span<const ActionRoute<Owner>> routes)
{
    std::vector<DWORD> filter;
    filter.reserve(routes.size() + 1);
    for (const ActionRoute<Owner>& route : routes)
        filter.push_back(ActionFilterWord(route.code, route.kind));
    filter.push_back(0);
    return filter;
}

// The row of the code; null when the table has none.
template <class Owner> const ActionRoute<Owner>* FindActionRoute(std::span<const ActionRoute<Owner>> routes, int code)
{
    for (const ActionRoute<Owner>& route : routes) {
        if (route.code == code)
            return &route;
    }
    return nullptr;
}

// Runs the code's row: its handler's result, or kActionNotTaken when no
// row holds the code, its guard refuses or its handler does not take it.
template <class Owner>
int RouteAction(Owner& owner, std::span<const ActionRoute<Owner>> routes, int code, int kind, LPARAM param)
{
    const ActionRoute<Owner>* route = FindActionRoute(routes, code);
    if (!route || (route->guard && !route->guard(kind, param)))
        return kActionNotTaken;
    return (owner.*route->handler)(code, kind, param);
}
