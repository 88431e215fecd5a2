// The numbers of the Bluetooth popups and lists: the call popup's labels
// and buttons, the message popup's labels, the phonebook list's row parts,
// the list properties and queries, and the fonts they write with.
#pragma once

// The call popup's children.
enum : int {
    BTC_STATE = 12471,      // "전화가 왔습니다." ... or the call time
    BTC_NUMBERONLY = 12472, // the caller's number when no contact has it
    BTC_BLUETOOTH = 12473,  // opens the Bluetooth screen
    BTC_ANSWER = 12474,     // answers a ringing call
    BTC_END = 12475,        // ends, or rejects a ringing call
    BTC_HANDSFREE = 12476,  // the voice to the unit
    BTC_PRIVATE = 12477,    // the voice to the phone
    BTC_CLOSE = 12478,      // the panel gives way to the compact icon
    BTC_CLOSEICON = 12479,  // the compact icon opens the panel again
    BTC_NUMBER = 12480,     // the caller's number under the name
    BTC_NAME = 12481,       // the contact's name
};

// The message popup's labels (body line i is BTM_BODY1 + i).
enum : int {
    BTM_BACKGROUND = 12490,
    BTM_TITLE = 12491,
    BTM_BODY1 = 12492,
};

// The phonebook list: the list control's id in the list view, the row's
// icon and label, the list's properties and query.
enum : int {
    BTL_LIST = 4008,
    BTL_ICON = -4030,
    BTL_LABEL = -4020,
    BTL_SETLIST = 31,    // property: the list node, rebuilt
    BTL_SETCURRENT = 60, // property: the selected item (row: its marked state)
    BTL_REFRESH = 61,    // property: the list node, recounted
    BTL_ITEMAT = 2,      // query: the item node at an index
};

// Bluetooth model statuses and commands the popups and lists use.
enum : int {
    BTQ_CONNECTEDDEVICE = 1, // the connected device's node
    BTQ_CALLSTATE = 3,       // -1 unknown, 0 none, 1 dialling, 2 ringing, 3 talking
    BTQ_CALLSTART = 7,       // the tick count the call began at
    BTQ_VOICEONPHONE = 18,   // the call's voice is on the phone
    BTQ_UNITDIALLED = 19,    // the unit dialled the call
    BTO_ANSWER = 94,
    BTO_REJECT = 95,
    BTO_ENDCALL = 96,
    BTO_VOICETOPHONE = 97,
    BTO_VOICETOUNIT = 98,
};

// The call states of status BTQ_CALLSTATE.
enum : int {
    CALLSTATE_UNKNOWN = -1,
    CALLSTATE_NONE = 0,
    CALLSTATE_DIALLING = 1,
    CALLSTATE_RINGING = 2,
    CALLSTATE_TALKING = 3,
};

// The Bluetooth model's notices the popups and lists follow.
enum : int {
    BTNT_CALLSTATUS = 92,
    BTNT_INCOMING = 93,
    BTNT_CALLANSWERED = 94,
    BTNT_CALLREJECTED = 95,
    BTNT_CALLENDED = 96,
    BTNT_VOICEONPHONE = 97,
    BTNT_VOICEONUNIT = 98,
    BTNT_DEVICEDELETED = 91,
    BTNT_DEVICECHANGED = 12,
    BTNT_LISTCHANGED = 101,
};

// Font slots of the unit's font index array.
enum : int {
    BTF_TITLE = 48,  // 20 px white
    BTF_BODY = 29,   // 14 px white
    BTF_NAME = 70,   // 30 px white
    BTF_NUMBER = 58, // 22 px grey
};
