// What a radio model hears of the station it is tuned to: the signal level
// (polled at an interval the screens set, scaled by the model's SignalLevel),
// the status pair, and the texts and the list the bridge reports. Its poll
// timer is one of the model's kernel timers. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <vector>

class RadioModel;

class RadioReception {
public:
    explicit RadioReception(RadioModel& model) : m_model(model) {}
    RadioReception(const RadioReception&) = delete;
    RadioReception& operator=(const RadioReception&) = delete;

    void SetStatusPoll(int intervalMs);
    void StopStatusPoll();
    // The level; asks the bridge once when none is known while tuned.
    int GetSignal();
    int GetSignalLevel() const { return m_nLevel; }
    const IxString& GetText1() const { return m_strText1; }
    const IxString& GetText2() const { return m_strText2; }
    const std::vector<IxString>& GetListData() const { return m_listData; }

    // ---- Steps of the model ----
    // The tuner stopped: the poll ends, what was heard is forgotten.
    void Clear();
    void StopPollTimer();
    // A tune was confirmed: the poll starts.
    void Tuned();
    // The picture of the tune has settled (the video-ready delay ended):
    // a poll a screen asked for while it settled starts now, and the
    // service's texts are asked again, as a screen that came back (after
    // the ignition was off, say) finds them forgotten and no new tune is
    // confirmed to bring them.
    void VideoSettled();
    // The bridge reports a new text (first: the first) or a new list.
    void TextChanged(BOOL first);
    void ListChanged();
    // TRUE when the timer is the poll's (and was handled).
    BOOL OnTimer(UINT_PTR id);

private:
    void PollStatus();

    RadioModel& m_model;
    int m_nLevel = -1;
    int m_status[2] = {-1, -1};
    // The word whose address is the id of the poll's timer.
    int m_nPollInterval = 0;
    IxString m_strText1;
    IxString m_strText2;
    std::vector<IxString> m_listData;
};
