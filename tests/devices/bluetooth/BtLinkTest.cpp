// The Bluetooth module's link on a serial port: opening (and failing to),
// the frames written whole, bytes gathered over reads into frames, and the
// stream taken out whole for the phonebook.
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"

#include "platform/base/Debug.h"
#include "platform/io/Serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace devices;

namespace {

// Every byte the link writes to "COM6:" is appended to written, so a test can compare the exact
// frames sent.
class Peer : public platform::SerialPeer {
public:
    void OnReceive(const BYTE* data, std::size_t size) override { written.insert(written.end(), data, data + size); }
    std::vector<BYTE> written;
};

class BtLinkTest : public ::testing::Test {
protected:
    // Only "COM6:" gets a peer, so opening "COM8:" fails; registering nullptr on teardown takes
    // this test's peer off the name.
    void SetUp() override { ASSERT_TRUE(platform::RegisterSerialPeer(u"COM6:", m_peer)); }
    void TearDown() override { platform::RegisterSerialPeer(u"COM6:", nullptr); }

    std::shared_ptr<Peer> m_peer = std::make_shared<Peer>();
};

TEST_F(BtLinkTest, OpensAndLogs)
{
    platform::DebugCapture log;
    XxExDeviceBluetooth link;
    EXPECT_FALSE(link.SendCommand(0x70)); // not open
    EXPECT_FALSE(link.Open(u"COM8:"));
    EXPECT_TRUE(log.Contains("[XxExDeviceBluetooth] comport COM8: open failed"));
    EXPECT_FALSE(link.IsOpen());
    ASSERT_TRUE(link.Open(u"COM6:"));
    EXPECT_TRUE(log.Contains("[XxExDeviceBluetooth] serial initialize success open comport COM6:"));
    EXPECT_TRUE(m_peer->IsOpen());
    link.Close();
    EXPECT_FALSE(m_peer->IsOpen());
}

TEST_F(BtLinkTest, WritesFramesAndGathersReplies)
{
    XxExDeviceBluetooth link;
    ASSERT_TRUE(link.Open(u"COM6:"));
    ASSERT_TRUE(link.SetTimeouts(-2, 0));
    EXPECT_TRUE(link.SendCommand(0x05));
    EXPECT_TRUE(link.SendCommandText(0x30, u"112"));
    EXPECT_FALSE(link.SendCommandText(0x0F, u"no address"));
    // A command frame is 0x01 0xCD 0xFF 0xCD, a length byte, the command and its text. The length
    // counts command plus text: 0x05 alone gives 0x01, and 0x30 with "112" gives 0x04. The refused
    // 0x0F wrote nothing.
    EXPECT_EQ(
        (std::vector<BYTE>{0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x05, 0x01, 0xCD, 0xFF, 0xCD, 0x04, 0x30, '1', '1', '2'}),
        m_peer->written);

    EXPECT_FALSE(link.Receive());
    // A stray 0x00 comes before the 0xCD marker, and this length-2 frame lacks its value byte, so
    // extraction reports Incomplete.
    const BYTE first[] = {0x00, 0xCD, 0x02, 0x90};
    m_peer->Send(first, sizeof first);
    EXPECT_TRUE(link.Receive());
    std::size_t remaining = 0;
    BtReplyRecord record;
    EXPECT_EQ(BtExtract::Incomplete, link.ExtractFrame(&remaining, &record));
    EXPECT_EQ(3u, remaining);
    // 0x03 completes the 0x90 frame with value 3, and 0xCD 0x01 0xAC is a frame of a code alone.
    // With nothing left, the answer is Short.
    const BYTE rest[] = {0x03, 0xCD, 0x01, 0xAC};
    m_peer->Send(rest, sizeof rest);
    link.Receive();
    ASSERT_EQ(BtExtract::Frame, link.ExtractFrame(&remaining, &record));
    EXPECT_EQ(0x90, record.code);
    EXPECT_EQ(3, record.value);
    ASSERT_EQ(BtExtract::Frame, link.ExtractFrame(&remaining, &record));
    EXPECT_EQ(0xAC, record.code);
    EXPECT_EQ(BtExtract::Short, link.ExtractFrame(&remaining, &record));

    // The phonebook stream is taken whole, more than one read's piece.
    std::vector<BYTE> stream(3 * XxExDeviceBluetooth::kReadPiece + 17, 'x');
    m_peer->Send(stream.data(), stream.size());
    link.Receive();
    std::vector<BYTE> taken{'>'};
    // The bytes are appended after the '>' already held, so the size is the stream's plus one. The
    // link's buffer is emptied, so a second take returns false.
    EXPECT_TRUE(link.TakeReceived(&taken));
    EXPECT_EQ(stream.size() + 1, taken.size());
    EXPECT_EQ(0u, link.ReceivedCount());
    EXPECT_FALSE(link.TakeReceived(&taken));
}

} // namespace
