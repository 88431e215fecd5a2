// The profile events against the simulated module and phone on "COM3:":
// the unit's side reads the module's frames through the link and hands
// each to the profile, as the bridge's worker does. Pairing, connecting,
// an incoming call answered and ended with the call list kept, the audio
// player, a disconnect in the middle of a call, the phonebook download
// (whole and cut short by the phone going away), and the faults.
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"
#include "Source/devices/bluetooth/PhonebookDownload.h"
#include "Source/devices/bluetooth/PhonebookStream.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "sim/phone/BluetoothPhone.h"
#include "tests/common/TempUnit.h"
#include "tests/common/VCardStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

using namespace devices;

namespace {

// Records every report, action and call-audio switch the profile makes, so tests can assert on
// them. muted starts true, as the bridge is muted while nothing plays. Tick always returns 4242,
// so a start time taken from the host can be checked exactly.
class Host : public IxBluetoothHost {
public:
    void Report(BtReport report) override { reports.push_back(report); }
    void PostAction(WORD code, WORD kind, DWORD value) override { actions.emplace_back(code, kind, value); }
    bool OwnsMainAudio() override { return true; }
    bool BridgeMuted() override { return muted; }
    void SetBridgeMute(bool on) override { muted = on; }
    void SetCallAudio(bool on) override { callAudio.push_back(on); }
    void StopRecording() override { ++recordingStops; }
    DWORD Tick() override { return 4242; }

    // True if the report came at least once since the last Forget.
    bool Saw(BtReport report) const { return std::count(reports.begin(), reports.end(), report) > 0; }
    // Clears what was recorded but leaves muted, which is state the profile switches rather than a
    // record.
    void Forget()
    {
        reports.clear();
        actions.clear();
        callAudio.clear();
        recordingStops = 0;
    }

    std::vector<BtReport> reports;
    std::vector<std::tuple<WORD, WORD, DWORD>> actions;
    std::vector<bool> callAudio;
    bool muted = true;
    int recordingStops = 0;
};

// The same notice code marks both edges: a connect posts AEV_DEFAULT and a disconnect posts
// AEV_ATTACH.
const std::tuple<WORD, WORD, DWORD> kConnected{IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_BLUETOOTH};
const std::tuple<WORD, WORD, DWORD> kGone{IXA_FORCENOTICE, AEV_ATTACH, DEVNO_BLUETOOTH};

class BtProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data directory must exist under the temporary unit before the tree loads, so that
        // saves and the read-backs in the tests find it.
        std::filesystem::create_directories(m_unit.Host("NAND/DATA"));
        ASSERT_TRUE(m_tree.DoLoadDatas());
        ASSERT_TRUE(m_link.Open(u"COM3:"));
        ASSERT_TRUE(m_link.SetTimeouts(-2, 0)); // reads take what is there: the module answers at once
        // The start-up's status read: nothing connected, nothing registered.
        ASSERT_TRUE(m_link.SendCommand(static_cast<BYTE>(BtCommand::DeviceStatus)));
        // With no phone yet, the status reply leaves the profile in BTS_SLEEP.
        Pump();
        EXPECT_EQ(BTS_SLEEP, m_profile.State().state);
        // The tests then start from BTS_IDLE, set here by hand.
        m_profile.State().state = BTS_IDLE;
    }

    // Every frame the module sent, to the profile.
    std::vector<BYTE> Pump()
    {
        // One Receive per call, then frames are taken until the answer is not Frame. A partial
        // frame stays in the link for the next Pump. The codes come back in arrival order.
        std::vector<BYTE> codes;
        m_link.Receive();
        std::size_t remaining = 0;
        BtReplyRecord record;
        while (m_link.ExtractFrame(&remaining, &record) == BtExtract::Frame) {
            codes.push_back(record.code);
            // A status reply goes to DeviceStatus first and then, like every frame, to
            // DoReceivePacket.
            if (record.code == static_cast<BYTE>(BtReply::DeviceStatus))
                m_profile.DeviceStatus(record);
            m_profile.DoReceivePacket(record);
        }
        return codes;
    }

    void Send(BtCommand command, LPCWSTR text = nullptr)
    {
        // Commands without text pass the default nullptr.
        ASSERT_TRUE(m_link.SendCommandText(static_cast<BYTE>(command), text));
    }

    void PairAndConnect()
    {
        ASSERT_TRUE(m_phone->Pair("Galaxy S"));
        Pump();
        // Forgetting after the pairing leaves each test's assertions with only its own reports and
        // actions.
        m_host.Forget();
    }

    TempUnit m_unit;
    // Members are built in declaration order. The temporary unit and the installed phone come
    // before the link that opens the port in SetUp.
    std::shared_ptr<sim::CBluetoothPhone> m_phone = sim::CBluetoothPhone::Install();
    XxExDeviceBluetooth m_link;
    XxBluetoothTree m_tree;
    Host m_host;
    // The profile holds the host and tree declared above it. m_state is declared after m_profile,
    // so it binds to a state that already exists.
    XxBluetoothProfile m_profile{m_host, m_tree};
    const BtProfileState& m_state = m_profile.State();
};

TEST_F(BtProfileTest, PairingRegistersAndMakesTheDeviceCurrent)
{
    ASSERT_TRUE(m_phone->Pair("Galaxy S"));
    Pump();
    EXPECT_EQ(HFS_CONNECTED, m_state.hf);
    EXPECT_EQ(AADP_CONNECTED, m_state.a2dp);
    EXPECT_EQ(3, m_state.avrcp);
    EXPECT_EQ(2, m_state.pb);
    // Pairing adds one device node, named after the phone. Its stored address text matches
    // BtAddressText of the phone's address bytes.
    ASSERT_EQ(1, m_tree.Devices()->GetChildCount());
    CDataNode* device = m_tree.Devices()->FirstChild();
    EXPECT_EQ(std::u16string(u"Galaxy S"), device->GetName().Text());
    const auto address = sim::CBluetoothPhone::AddressOf("Galaxy S");
    EXPECT_EQ(BtAddressText(address.data()).Text(), std::u16string(XxBluetoothTree::AddressOf(device)));
    EXPECT_EQ(device, m_state.currentDevice);
    EXPECT_EQ(device, m_state.connectedDevice);
    EXPECT_TRUE(m_state.useFirstConnectRoad);
    EXPECT_TRUE(m_host.Saw(BtReport::ProfileChanged));
    EXPECT_TRUE(m_host.Saw(BtReport::DeviceChanged));
    // Exactly one action came, the connect notice.
    EXPECT_EQ(std::vector{kConnected}, m_host.actions);

    // Registered for good: another tree reads it back.
    XxBluetoothTree again;
    ASSERT_TRUE(again.DoLoadDatas());
    EXPECT_EQ(1, again.Devices()->GetChildCount());
}

TEST_F(BtProfileTest, DisconnectAndConnectAgainKeepOneDevice)
{
    PairAndConnect();
    // Disconnecting clears both device pointers, reports the change and posts the disconnect
    // notice.
    ASSERT_TRUE(m_phone->Disconnect());
    Pump();
    EXPECT_EQ(HFS_CONNECTABLE, m_state.hf);
    EXPECT_EQ(AADP_IDLE, m_state.a2dp);
    EXPECT_EQ(nullptr, m_state.currentDevice);
    EXPECT_EQ(nullptr, m_state.connectedDevice);
    EXPECT_TRUE(m_host.Saw(BtReport::ProfileChanged));
    EXPECT_TRUE(m_host.Saw(BtReport::DeviceChanged));
    EXPECT_NE(m_host.actions.end(), std::find(m_host.actions.begin(), m_host.actions.end(), kGone));

    // The unit reconnects by the device's address.
    Send(BtCommand::Connect, XxBluetoothTree::AddressOf(m_tree.Devices()->FirstChild()));
    Pump();
    EXPECT_EQ(HFS_CONNECTED, m_state.hf);
    // Connecting by a stored address finds the existing node and adds no second one.
    EXPECT_EQ(1, m_tree.Devices()->GetChildCount());
    EXPECT_EQ(m_tree.Devices()->FirstChild(), m_state.connectedDevice);
}

TEST_F(BtProfileTest, IncomingCallAnsweredAndEnded)
{
    PairAndConnect();
    ASSERT_TRUE(m_phone->Ring("01012345678"));
    // The ring puts HF and the call status at incoming and unmutes the bridge. It also lists the
    // call at once under the Received id, named with the caller's number.
    Pump();
    EXPECT_EQ(HFS_INCOMING, m_state.hf);
    EXPECT_EQ(CALL_INCOMING, m_state.callStatus);
    EXPECT_FALSE(m_host.muted); // the call is heard
    EXPECT_TRUE(m_host.Saw(BtReport::IncomingCall));
    ASSERT_EQ(1, m_tree.CallList()->GetChildCount());
    EXPECT_EQ(static_cast<int>(BtNode::Received), m_tree.CallList()->FirstChild()->GetId());
    EXPECT_EQ(std::u16string(u"01012345678"), m_tree.CallList()->FirstChild()->GetName().Text());

    m_host.Forget();
    Send(BtCommand::CallAnswer);
    Pump();
    EXPECT_TRUE(m_host.Saw(BtReport::CallAnswered));
    EXPECT_EQ(HFS_ACTIVE, m_state.hf);
    EXPECT_EQ(CALL_ACTIVE, m_state.callStatus);
    // The call's start time is the host's tick at the answer.
    EXPECT_EQ(4242u, m_state.callStartTick);
    // Call audio was switched on exactly once.
    EXPECT_EQ(std::vector<bool>{true}, m_host.callAudio);

    m_host.Forget();
    ASSERT_TRUE(m_phone->Hangup());
    // The hangup returns HF to connected, clears the caller, restores the bridge mute, switches
    // call audio off and stops recording once.
    Pump();
    EXPECT_EQ(HFS_CONNECTED, m_state.hf);
    EXPECT_EQ(CALL_NONE, m_state.callStatus);
    EXPECT_TRUE(m_state.lastCaller.empty());
    EXPECT_TRUE(m_host.muted); // nothing plays: the bridge mute is back
    EXPECT_EQ(std::vector<bool>{false}, m_host.callAudio);
    EXPECT_EQ(1, m_host.recordingStops);
    EXPECT_TRUE(m_host.Saw(BtReport::CallStatus));

    XxBluetoothTree again;
    ASSERT_TRUE(again.DoLoadDatas());
    // The call list entry was saved, so a fresh tree loads it.
    ASSERT_EQ(1, again.CallList()->GetChildCount());
    EXPECT_EQ(static_cast<int>(BtNode::Received), again.CallList()->FirstChild()->GetId());
}

TEST_F(BtProfileTest, AHeldCallKeepsItsStatusWithoutItsAudio)
{
    PairAndConnect();
    ASSERT_TRUE(m_phone->Ring("0107778888"));
    ASSERT_TRUE(m_phone->Answer());
    Pump();
    m_host.Forget();
    // Holding switches the call audio off but leaves the status active.
    ASSERT_TRUE(m_phone->Hold());
    Pump();
    EXPECT_EQ(std::vector<bool>{false}, m_host.callAudio);
    EXPECT_EQ(CALL_ACTIVE, m_state.callStatus);
    EXPECT_TRUE(m_host.Saw(BtReport::CallStatus));
    // A second hold switches the audio back on. With no Forget between, the record reads false
    // then true.
    ASSERT_TRUE(m_phone->Hold());
    Pump();
    EXPECT_EQ((std::vector<bool>{false, true}), m_host.callAudio);
}

TEST_F(BtProfileTest, ARepeatedCallerIsListedOnce)
{
    PairAndConnect();
    // Two rings of one number, each ended, check the listing rule on both passes.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_phone->Ring("0215550100"));
        Pump();
        EXPECT_TRUE(m_host.Saw(BtReport::IncomingCall));
        m_host.Forget();
        // The caller's number is reported again while it rings.
        std::vector<BYTE> again = {0xCD, 0x0D, 0xAF, 0x00, 0x0A, '0', '2', '1', '5', '5', '5', '0', '1', '0', '0'};
        BtReplyRecord record;
        std::size_t remaining = 0;
        // The frame's length byte 0x0D counts the 13 bytes after it: the code, two more bytes and
        // the ten digits. It is fed straight to the profile, bypassing the link.
        ASSERT_EQ(BtExtract::Frame, BtExtractFrame(&again, &remaining, &record));
        m_profile.DoReceivePacket(record);
        EXPECT_TRUE(m_host.Saw(BtReport::IncomingCall));
        EXPECT_FALSE(m_host.Saw(BtReport::CallStatus));
        // The repeat while ringing reports the call again but adds no entry. One entry per ring
        // gives a count of i + 1.
        EXPECT_EQ(i + 1, m_tree.CallList()->GetChildCount());
        ASSERT_TRUE(m_phone->Hangup());
        Pump();
        m_host.Forget();
    }
    // Once a call ended, the same number is a new call.
    EXPECT_EQ(std::u16string(u"0215550100"), m_tree.CallList()->LastChild()->GetName().Text());
}

TEST_F(BtProfileTest, CallsDialledFromTheUnitAndOnThePhone)
{
    PairAndConnect();
    // While unitDialled is set, the outgoing call is reported but not listed by the profile.
    m_profile.State().unitDialled = true; // as the dial operation sets it
    Send(BtCommand::Dial, u"0101234567");
    Pump();
    EXPECT_EQ("0101234567", m_phone->Dialled());
    EXPECT_EQ(CALL_OUTGOING, m_state.callStatus);
    EXPECT_TRUE(m_host.Saw(BtReport::OutgoingCall));
    EXPECT_EQ(0, m_tree.CallList()->GetChildCount()); // the dial operation lists it
    ASSERT_TRUE(m_phone->Answer());                   // the far end answers
    Pump();
    EXPECT_EQ(CALL_ACTIVE, m_state.callStatus);
    Send(BtCommand::CallEnd);
    Pump();
    EXPECT_TRUE(m_host.Saw(BtReport::CallEnded));
    EXPECT_EQ(CALL_NONE, m_state.callStatus);
    // Ending the call clears unitDialled.
    EXPECT_FALSE(m_state.unitDialled);

    // A call started on the phone is listed as such.
    m_host.Forget();
    // unitDialled is false now, so this redial's outgoing call is taken as started on the phone.
    // The call audio stays there, and it is listed as Dialled under kBtPhoneCall.
    Send(BtCommand::Redial);
    Pump();
    EXPECT_TRUE(m_state.audioOnPhone);
    ASSERT_EQ(1, m_tree.CallList()->GetChildCount());
    EXPECT_EQ(std::u16string(kBtPhoneCall), m_tree.CallList()->FirstChild()->GetName().Text());
    EXPECT_EQ(static_cast<int>(BtNode::Dialled), m_tree.CallList()->FirstChild()->GetId());
}

TEST_F(BtProfileTest, AudioPlayerStreamsAndStops)
{
    PairAndConnect();
    Send(BtCommand::PlayerPlay);
    // Pump's returned codes show the module sent a track title along with the stream start.
    const std::vector<BYTE> codes = Pump();
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), static_cast<BYTE>(BtReply::TrackTitle)));
    EXPECT_EQ(AADP_STREAMING, m_state.a2dp);
    EXPECT_EQ(PLAY_PLAYING, m_state.playStatus);
    EXPECT_FALSE(m_host.muted);
    EXPECT_TRUE(m_host.Saw(BtReport::A2dpChanged));

    // A pause from the phone drops A2DP back to connected, stops play and mutes the bridge again.
    ASSERT_TRUE(m_phone->Pause());
    Pump();
    EXPECT_EQ(AADP_CONNECTED, m_state.a2dp);
    EXPECT_EQ(PLAY_STOPPED, m_state.playStatus);
    EXPECT_TRUE(m_host.muted);

    // Play started on the phone is taken as well.
    ASSERT_TRUE(m_phone->Play("Song of the road"));
    Pump();
    EXPECT_EQ(PLAY_PLAYING, m_state.playStatus);
}

TEST_F(BtProfileTest, DisconnectInTheMiddleOfACall)
{
    PairAndConnect();
    ASSERT_TRUE(m_phone->Ring("01099998888"));
    ASSERT_TRUE(m_phone->Answer());
    Pump();
    ASSERT_EQ(CALL_ACTIVE, m_state.callStatus);
    m_host.Forget();
    // Losing the connection mid-call ends the call on both sides. The status goes to none,
    // recording stops once, and the phone's own call state is None.
    ASSERT_TRUE(m_phone->Disconnect());
    Pump();
    EXPECT_EQ(HFS_CONNECTABLE, m_state.hf);
    EXPECT_EQ(CALL_NONE, m_state.callStatus);
    EXPECT_EQ(nullptr, m_state.connectedDevice);
    EXPECT_TRUE(m_host.Saw(BtReport::ProfileChanged));
    EXPECT_NE(m_host.actions.end(), std::find(m_host.actions.begin(), m_host.actions.end(), kGone));
    EXPECT_EQ(1, m_host.recordingStops);
    EXPECT_EQ(sim::CBluetoothPhone::Call::None, m_phone->CallState());
}

// A frame as the module would send it, straight to the profile.
void Feed(XxBluetoothProfile& profile, std::vector<BYTE> frame)
{
    // The frame is taken by value, so callers can pass a braced list. BtExtractFrame gets a
    // pointer to this copy.
    BtReplyRecord record;
    std::size_t remaining = 0;
    ASSERT_EQ(BtExtract::Frame, BtExtractFrame(&frame, &remaining, &record));
    profile.DoReceivePacket(record);
}

TEST_F(BtProfileTest, RegisteredDevicesDeletedLeaveNoPointerBehind)
{
    PairAndConnect();
    ASSERT_NE(nullptr, m_state.currentDevice);
    Feed(m_profile, {0xCD, 0x02, 0x83, 0x00}); // the module holds no pairing
    EXPECT_EQ(0, m_tree.Devices()->GetChildCount());
    EXPECT_EQ(nullptr, m_state.currentDevice);
    EXPECT_EQ(nullptr, m_state.connectedDevice);
    // With no pairing left, the profile drops both device pointers and goes to BTS_SEARCH.
    EXPECT_EQ(BTS_SEARCH, m_state.state);
    EXPECT_TRUE(m_host.Saw(BtReport::DeviceChanged));

    // A second device is made both current and the one to delete, to check that the delete clears
    // every pointer to it.
    m_profile.State().state = BTS_IDLE;
    CDataNode* other = m_tree.FindOrAddDevice(u"Other", u"1 2 3 4 5 6");
    m_profile.State().deviceToDelete = other;
    m_profile.State().currentDevice = other;
    m_host.Forget();
    // After this frame the node is gone and no state pointer still refers to it.
    Feed(m_profile, {0xCD, 0x02, 0x85, 0x00});
    EXPECT_EQ(0, m_tree.Devices()->GetChildCount());
    EXPECT_EQ(nullptr, m_state.currentDevice);
    EXPECT_EQ(nullptr, m_state.deviceToDelete);
    EXPECT_TRUE(m_host.Saw(BtReport::DeviceDeleted));
}

TEST_F(BtProfileTest, LevelsAndTheModuleReset)
{
    // The kept level differs from the 9 the module will report. That difference is what puts the
    // profile in BTS_SET_LEVEL1 and reports LevelChanged.
    m_profile.State().level1 = 7;
    Send(BtCommand::SetLevel1, u"9"); // the module reports another level than kept
    Pump();
    EXPECT_EQ(BTS_SET_LEVEL1, m_state.state);
    EXPECT_TRUE(m_host.Saw(BtReport::LevelChanged));
    EXPECT_EQ(9, m_phone->Levels()[0]);

    // A frame of length 1 carries only its code.
    std::vector<BYTE> reset = {0xCD, 0x01, 0x80};
    BtReplyRecord record;
    std::size_t remaining = 0;
    ASSERT_EQ(BtExtract::Frame, BtExtractFrame(&reset, &remaining, &record));
    m_profile.DoReceivePacket(record);
    // The reset sends the profile to BTS_RESTART and marks the start-up pause as taken.
    EXPECT_EQ(BTS_RESTART, m_state.state);
    EXPECT_TRUE(m_state.startupPauseTaken);
}

// The download as the bridge runs it: the start answer, then every byte
// the port has to the stream until an end line.
class Download : public IxPhonebookSink {
public:
    // Contacts go to the tree. Frames found inside the stream go to the profile, so a state change
    // during the download still reaches it.
    Download(XxBluetoothTree& tree, XxBluetoothProfile& profile) : m_tree(tree), m_profile(profile) {}
    void OnContact(const BtContact& contact) override { m_tree.AddContact(contact); }
    void OnFrame(const BtReplyRecord& record) override { m_profile.DoReceivePacket(record); }

private:
    XxBluetoothTree& m_tree;
    XxBluetoothProfile& m_profile;
};

TEST_F(BtProfileTest, PhonebookDownloadedAndKept)
{
    PairAndConnect();
    vcardgen::Generator generator(11);
    std::vector<vcardgen::Card> cards;
    std::string text = generator.Stream(300, &cards);
    text.resize(text.size() - 6); // the module ends the stream itself
    m_phone->SetContacts(text);
    std::filesystem::create_directories(m_unit.Host("Storage Card/PhoneBook"));

    Send(BtCommand::PhonebookStart);
    // The first reply to the start is the phonebook state frame, with value 1.
    m_link.Receive();
    std::size_t remaining = 0;
    BtReplyRecord record;
    ASSERT_EQ(BtExtract::Frame, m_link.ExtractFrame(&remaining, &record));
    ASSERT_EQ(static_cast<BYTE>(BtReply::PhonebookState), record.code);
    ASSERT_EQ(1, record.value);
    // The old phonebook is cleared only once the start has been answered.
    m_tree.ClearPhonebook();

    XxPhonebookStream stream;
    Download sink(m_tree, m_profile);
    bool ended = false;
    // Each pass reads what the port has and moves it into the stream's buffer, then parses. Parse
    // returns true at the end line. The cap of 1000 passes stops a download that never ends.
    for (int pass = 0; pass < 1000 && !ended; ++pass) {
        m_link.Receive();
        m_link.TakeReceived(stream.Buffer());
        ended = stream.Parse(sink);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(3, m_state.pb); // the state frame before the stream came through it
    EXPECT_EQ(300, m_tree.Phonebook()->GetChildCount());
    const IxString root(u"\\Storage Card");
    // The list is saved under the path derived from the root. A fresh tree then loads the same 300
    // contacts.
    EXPECT_TRUE(m_tree.DoSaveToFileBTPhonebook(XxBluetoothTree::PhonebookPath(root)));
    XxBluetoothTree again;
    ASSERT_TRUE(again.DoLoadDatas());
    ASSERT_TRUE(again.DoLoadPhonebookData(root));
    EXPECT_EQ(300, again.Phonebook()->GetChildCount());
}

TEST_F(BtProfileTest, PhoneGoesAwayInTheMiddleOfTheDownload)
{
    PairAndConnect();
    vcardgen::Generator generator(5);
    std::vector<vcardgen::Card> cards;
    m_phone->SetContacts(generator.Stream(50, &cards));
    // The phone is set to cut the download short, so the stream has no end line.
    m_phone->CutDownloadAfter(2000);
    Send(BtCommand::PhonebookStart);
    m_link.Receive();
    std::size_t remaining = 0;
    BtReplyRecord record;
    ASSERT_EQ(BtExtract::Frame, m_link.ExtractFrame(&remaining, &record));
    m_tree.ClearPhonebook();
    XxPhonebookStream stream;
    Download sink(m_tree, m_profile);
    // Everything received after the start answer goes to the stream in one take.
    m_link.TakeReceived(stream.Buffer());
    EXPECT_FALSE(stream.Parse(sink)); // no end line: the idle limit ends such a download
    // Only the cards that came whole are kept, so there is at least one but fewer than 50.
    EXPECT_GT(m_tree.Phonebook()->GetChildCount(), 0);
    EXPECT_LT(m_tree.Phonebook()->GetChildCount(), 50);
    // The disconnect came inside the unfinished card and was taken.
    EXPECT_EQ(HFS_CONNECTABLE, m_state.hf);
    EXPECT_EQ(nullptr, m_state.connectedDevice);
}

// The download as the bridge's worker runs it, start to end.
class BtDownloadTest : public BtProfileTest {
protected:
    // cutAfter defaults to -1, which these tests use for a download that is not cut.
    void Start(int contacts, long cutAfter = -1)
    {
        PairAndConnect();
        vcardgen::Generator generator(21);
        std::vector<vcardgen::Card> cards;
        std::string text = generator.Stream(contacts, &cards);
        text.resize(text.size() - 6); // the module ends the stream itself
        m_phone->SetContacts(text);
        m_phone->CutDownloadAfter(cutAfter);
        std::filesystem::create_directories(m_unit.Host("Storage Card/PhoneBook"));
        // The download begins with its save path before the start command goes out.
        m_download.Begin(m_path);
        Send(BtCommand::PhonebookStart);
        m_link.Receive();
        std::size_t remaining = 0;
        BtReplyRecord record;
        ASSERT_EQ(BtExtract::Frame, m_link.ExtractFrame(&remaining, &record));
        // Started must accept the start answer. The same frame then goes to the profile, as in the
        // worker.
        ASSERT_TRUE(m_download.Started(record));
        m_profile.DoReceivePacket(record);
    }
    int Passes()
    {
        int passes = 0;
        // Counts the passes while Pass returns true, stopping at 1000 so a download that never
        // ends cannot hang the test.
        while (m_download.Pass(m_link) && passes < 1000)
            ++passes;
        return passes;
    }

    const IxString m_path = XxBluetoothTree::PhonebookPath(IxString(u"\\Storage Card"));
    // Built after the base fixture's members, so the host, tree and profile it holds already
    // exist.
    XxPhonebookDownload m_download{m_host, m_tree, m_profile};
};

TEST_F(BtDownloadTest, EndsAtTheEndLineSavedAndReported)
{
    Start(120);
    Passes();
    EXPECT_FALSE(m_download.IsActive());
    EXPECT_TRUE(m_host.Saw(BtReport::DownloadStarted));
    EXPECT_TRUE(m_host.Saw(BtReport::DownloadFinished));
    EXPECT_EQ(120, m_tree.Phonebook()->GetChildCount());
    // A finished download saves the list to PhonebookList.reg.
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("Storage Card/PhoneBook/PhonebookList.reg")));
}

TEST_F(BtDownloadTest, EndsAfterTheIdleLimitWhenThePhoneGoesAway)
{
    Start(60, 3000);
    const int passes = Passes();
    // Each silent pass counts toward the idle limit, so at least kIdleLimit passes ran before the
    // download gave up.
    EXPECT_GE(passes, XxPhonebookDownload::kIdleLimit); // the silent passes counted up
    EXPECT_FALSE(m_download.IsActive());
    EXPECT_TRUE(m_host.Saw(BtReport::DownloadFinished));
    EXPECT_GT(m_tree.Phonebook()->GetChildCount(), 0); // the whole cards so far, kept
    EXPECT_LT(m_tree.Phonebook()->GetChildCount(), 60);
    EXPECT_EQ(HFS_CONNECTABLE, m_state.hf);
}

TEST_F(BtDownloadTest, ACancelledDownloadKeepsWhatCameAndSavesNothing)
{
    Start(40);
    // Cancelling before any pass makes the next Pass return false without a finish report or a
    // save.
    m_download.Cancel();
    Send(BtCommand::PhonebookStop);
    EXPECT_FALSE(m_download.Pass(m_link));
    EXPECT_TRUE(m_download.IsCancelled());
    EXPECT_FALSE(m_host.Saw(BtReport::DownloadFinished));
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("Storage Card/PhoneBook/PhonebookList.reg")));
}

TEST_F(BtProfileTest, DroppedGarbledAndSilentModule)
{
    PairAndConnect();
    // A Silence rule on the caller-number frame makes the phone leave that frame out.
    sim::FaultRule drop;
    drop.when = sim::FaultWhen::Frame;
    drop.key = static_cast<DWORD>(BtReply::CallerNumber);
    drop.what = sim::FaultWhat::Silence;
    m_phone->Faults().Add(drop);
    ASSERT_TRUE(m_phone->Ring("0101112222"));
    Pump();
    EXPECT_EQ(HFS_INCOMING, m_state.hf);
    // The call still rings, but no number arrived, so nothing was listed.
    EXPECT_EQ(0, m_tree.CallList()->GetChildCount()); // the number never came
    ASSERT_TRUE(m_phone->Hangup());
    Pump();

    // The garble rule starts as a copy of the drop rule and changes only its key and effect.
    sim::FaultRule garble = drop;
    garble.key = static_cast<DWORD>(BtReply::HfState);
    garble.what = sim::FaultWhat::Garble;
    m_phone->Faults().Add(garble);
    ASSERT_TRUE(m_phone->Ring("0103334444"));
    Pump();
    // HF stays connected because the damaged state frame was dropped.
    EXPECT_EQ(HFS_CONNECTED, m_state.hf);             // the damaged state frame was dropped
    EXPECT_EQ(1, m_tree.CallList()->GetChildCount()); // the frames after it stand
    ASSERT_TRUE(m_phone->Hangup());
    Pump();

    // A silent phone answers nothing, so Pump finds no frame.
    m_phone->SetSilent(true);
    Send(BtCommand::DeviceStatus);
    EXPECT_TRUE(Pump().empty());
}

} // namespace
