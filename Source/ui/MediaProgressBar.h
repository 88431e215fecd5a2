// The play-position slider of the media screens: its range is the model's
// length (0 while the model is not started: no thumb), its thumb follows the
// position, and its two markers stand at the A and B points of an A-B
// repeat. Dragging seeks: a move seeks to the value, the end of the drag
// leaves the trick modes first, a press seeks and plays on.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/SliderView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"

class MMediaModel;
class IxMediaViewServices;

class CMediaProgressBar : public IxImageSliderView {
public:
    // The model is held (one reference) until the bar goes.
    explicit CMediaProgressBar(MMediaModel* model);
    ~CMediaProgressBar() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Length and thumb from the model (no thumb beyond the length).
    void Refresh();
    void ShowPosition(int seconds);
    // The markers at the A and B points (seconds, -1 none).
    void SetMarks(int first, int second);
    int GetLength() const { return m_nLength; }
    int GetFirstMark() const { return m_nFirstMark; }
    int GetSecondMark() const { return m_nSecondMark; }

protected:
    void ReportValue(int value) override;
    void Dragged(int mode, int value) override;
    void DragEnded(int mode, int value) override;

private:
    IxRef<MMediaModel> m_pModel;
    IxMediaViewServices* m_pServices;
    int m_nLength = 0;
    int m_nFirstMark = -1;
    int m_nSecondMark = -1;
    IxListenScope m_listen; // the model, from attach to detach
};
