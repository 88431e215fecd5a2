// The disc title bars (5341 to 5348, one per page of the DVD screen): the
// disc kind's title picture (DVD, VCD, CD or a data disc), the mute
// indicator, and what the disc is at: on a DVD "TITLE:" with the title and
// the title count ("2/12"; a title the deck reports past the count shows
// as 0) and "CHAPTER:" with the chapter; on a VCD or CD "TRACK" with the
// track; on a data disc the file's name. The time played stands at the
// right while the deck reports one.
//
// The skip keys step through the chapters or tracks once let go, short or
// held (the title text in the highlight font while held), the play key
// plays or pauses, and a disc the deck cannot start goes out
// through the tilt. A bar that comes up before the deck has told its play
// state keeps the deck silent (device mute) unless the DVD has the audio;
// the deck's connection hands it the source and the sound back.
//
// The model is the DVD model, taken when the bar is first built and kept
// after. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/SourceSheet.h"

class AuxModel;
class IxDeviceControl;

class COSDDiscView : public COSDSourceView {
public:
    // The model (null: the DVD model, taken when the bar is first built)
    // is held until the bar goes.
    explicit COSDDiscView(AuxModel* deck = nullptr);

    void BuildChildren() override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ShowPosition(int seconds) override;

    // The title picture of a disc kind (the deck's status 87, 1): 0 DVD,
    // 1 VCD, 2 CD, 3 a data disc.
    static int TitleFrame(int disc);
    int GetTitleFrame() const { return m_nTitleFrame; }
    // The counter "current/count"; a current value past the count shows 0.
    static IxString CounterText(int current, int count);

private:
    IxDeviceControl* Deck() const;
    // The deck plays for the second zone and not for the main zone: it was
    // the rear's choice that started it.
    BOOL PlaysForTheSecondZoneOnly() const;
    // The picture, the labels and their places by the disc's kind.
    void ShowDiscKind();
    void ShowTitleCounter();
    // A source key; TRUE when the bar acted on it.
    BOOL OnSourceKey(int code, int kind);
    // The bar's own previous and next commands by their kind.
    int OnSkipCommand(int code, int kind, LPARAM param);

    IxListenScope m_keys;
    int m_nTitleFrame = 0;
};
