// The base of the music and movie picture-in-picture screens (pages 5103
// and 5102 of the PIP layer): the media view of a PIP window over the file
// model that plays, with what both screens add to it:
// - the key mapping: the next and previous keys become the player's next
//   and previous with their kind, the play and pause key's click pause or
//   play, the end of a call play, a call's arrival ends the trick play;
//   the keys of the repaint range mark the screen for repaint;
// - the previous and next buttons in the auto-repeat wrapper: held, the
//   name lines turn yellow; the bound commands step or skip;
// - the name lines' colour by the model's state: red while a file is
//   prepared, white again when it plays or pauses;
// - the failure of a file: the two message lines in yellow, the next file
//   5 s later (one timer), the empty state when there is none;
// - the storage messages (the media removed, which media to play) in the
//   place of the name lines.
// The contents are built at each activation (the layer's pages are built
// when shown); the model, taken at the first build, stays with the screen.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/MediaSheet.h"

class CMediaFilePIP : public CMediaPIPView {
public:
    // Attach: the key listener; detach: it goes with the failure's timer;
    // the failure's timer skips.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's states, the keys and the held buttons; then the media
    // view's handling.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // A file that cannot be played shows the failure; the messages that
    // keep the play list go to the sheet.
    void ChangeMode(int message, LPARAM parameter) override;
    // The storage messages show in the place of the name lines.
    void ShowPanel(int key, BOOL on) override;

    // The failure message, then the next file 5 s later.
    void ShowPlayFailure();
    // The failure's end: the next file, or the empty state.
    void SkipFailed();
    BOOL IsFailureShown() const { return m_bFailure; }

protected:
    // normal, preparing: the name lines' fonts; held: a held button's.
    CMediaFilePIP(int normalFont, int preparingFont, int heldFont);

    // Takes the screen's model (at the first build).
    void TakeModel(MMediaModel* model);
    // One more action the screen listens to while attached (any kind);
    // called before the first attach. The screen takes it before the keys.
    void ListenAlso(int code);
    // Before the storage messages show or go.
    virtual void StorageMessageShown(BOOL on) = 0;
    // A state notification of the model: the name lines' colour.
    virtual void ShowModelState(int kind, LPARAM param);
    void SetLineFont(int fontSlot);

    int m_nNormalFont;
    int m_nPreparingFont;
    int m_nHeldFont;
    BOOL m_bFailure = FALSE;

private:
    // A key of the mapping: the player's action posted; TRUE when taken.
    BOOL OnMappedKey(int code, int kind);
    // A notice of the next or previous button or key beside the press.
    int OnSkipNotice(BOOL next, int kind);

    IxListenScope m_keys;
};
