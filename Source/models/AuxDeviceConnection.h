// The connection of a device-source model to its device: opening it (the
// device appears and is attached), connecting to it once attached, each with
// its time-out timer (one of the model's kernel timers), the outcome and the
// device information the bridge reports on connecting. The open and connect
// steps are states of the model's play state machine (AUXS_OPENING,
// AUXS_CONNECTING). User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class AuxModel;

class AuxDeviceConnection {
public:
    explicit AuxDeviceConnection(AuxModel& model) : m_model(model) {}
    AuxDeviceConnection(const AuxDeviceConnection&) = delete;
    AuxDeviceConnection& operator=(const AuxDeviceConnection&) = delete;

    // Opens the device (AUXS_OPENING); interval non-zero replaces the open
    // time-out. 1 when the bridge took it.
    int ActivateDevice(int interval);
    // Connects (AUXS_CONNECTING); a model that connects on its device's
    // attach opens a device the table holds absent instead. 1 when the
    // bridge took it or the connection stands.
    int ConnectDevice();
    // The device's attach: connects at once.
    int DeviceAttached() { return Connect(); }
    BOOL IsDeviceReady() const { return m_nConnection > 0; }
    BOOL IsDeviceFailed() const { return m_nConnection < 0; }
    BOOL IsConnected() const { return m_nConnection == 1; }
    int GetDeviceInfo() const { return m_nDeviceInfo; }

    // ---- Steps of the model ----
    void SetIntervals(int open, int connect)
    {
        m_nOpenInterval = open;
        m_nConnectInterval = connect;
    }
    // The bridge's reports: the device opened, the connection made.
    void Opened();
    void Initialized();
    void Failed();
    // Giving the source up cancels an open under way.
    void CancelOpen();
    // The device went away (or a new one comes): no connection.
    void Detached();
    void Drop() { m_nConnection = 0; }
    // TRUE when the timer is the open's or the connect's (and was handled).
    BOOL OnTimer(UINT_PTR id);

private:
    int DeviceState() const;
    int Connect();

    AuxModel& m_model;
    // The intervals' addresses are their timers' ids.
    int m_nOpenInterval = 0;
    int m_nConnectInterval = 0;
    int m_nConnection = 0;
    int m_nDeviceInfo = -1;
    // The last connection failed and told the table the device went.
    BOOL m_bFailedAway = FALSE;
};
