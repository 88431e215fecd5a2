// The DVD deck's picture-in-picture screen (page 5341 of the PIP layer): a
// container of the disc-state page (5342) and one page per kind of disc
// (5343 to 5348), opening on the page of the disc in the deck and moving
// to a new disc's page when the deck knows it (or when the disc-state page
// asks, action 12801). The steering-wheel and panel keys become the
// player's previous and next when let go (a hold is ignored) and play or
// pause; a deck that cannot start has the shell take the disc out.
//
// Built at each activation. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/SourceSheet.h"

class CDVDModel;

class CDVDPIP : public CPIPSourceView {
public:
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;

    CDVDPIP();
    ~CDVDPIP() override;

    // The pages, and the one of the disc in the deck.
    int OnCreate(const IxElementParams* params) override;
    // Attach: the keys; detach: no more.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The keys, the page requests, the deck's new disc; nothing goes on to
    // the base.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    CDVDModel* Dvd() const;
    // The page of a disc type as the container opens on it: 5343 to 5348
    // for types 2 to 7, the disc-state page for any other.
    static int PageOfDiscType(int discType);

private:
    // The deck's disc type again: its page unless it shows (a type above
    // 7 names no page: the page stays).
    void FollowDisc();

    IxListenScope m_keys;
    // The screen's own model, the one the source sheet holds.
    IxRef<CDVDModel> m_pDvd;
};
