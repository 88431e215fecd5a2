/*
 * Plays a GPS receiver on a serial port: bytes from the unit are gathered into lines, each line is
 * checked as a $...*HH sentence, and valid bodies are recorded and may be answered. Two commands
 * get replies: a dead-reckoning init, which is counted and acknowledged, and a power-down, which
 * is acknowledged and silences replies until the port is opened again. Lines are built and checked
 * under the lock, and replies are transmitted after it is released.
 */
#include "sim/car/GpsReceiver.h"

#include "sim/kit/Install.h"

#include <cstdio>

namespace sim {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

unsigned char Checksum(std::string_view body)
{
    // XOR of every byte between the '$' and the '*'.
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

} // namespace

std::shared_ptr<CGpsReceiver> CGpsReceiver::Install(LPCWSTR port)
{
    auto receiver = std::make_shared<CGpsReceiver>();
    return InstallSerialPeer(std::move(receiver), port);
}

void CGpsReceiver::Uninstall(LPCWSTR port)
{
    UninstallSerialPeer(port);
}

bool CGpsReceiver::ParseSentence(std::string_view line, std::string* body)
{
    // "$*HH" is the shortest sentence at four characters, and the third character from the end
    // must be '*'.
    if (line.size() < 4 || line.size() > kMaxSentence || line[0] != '$' || line[line.size() - 3] != '*')
        return false;
    // Drops the '$' and the trailing "*HH".
    const std::string_view text = line.substr(1, line.size() - 4);
    for (char c : text)
        if (c < 0x20 || c > 0x7E || c == '$' || c == '*')
            return false;
    const int high = HexDigit(line[line.size() - 2]);
    const int low = HexDigit(line[line.size() - 1]);
    // Hex digits of either case are taken; e.g. "$A*41" passes, as 'A' is 0x41.
    if (high < 0 || low < 0 || (high << 4 | low) != Checksum(text))
        return false;
    body->assign(text);
    return true;
}

std::string CGpsReceiver::MakeSentence(std::string_view body)
{
    char checksum[4];
    // Two uppercase hex digits, which the four-byte buffer holds with its terminator; body "A"
    // gives "$A*41\r\n".
    std::snprintf(checksum, sizeof(checksum), "%02X", Checksum(body));
    std::string sentence(1, '$');
    sentence.append(body).append(1, '*').append(checksum).append("\r\n");
    return sentence;
}

void CGpsReceiver::OnOpen()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A new opening clears the power-down and any partial line.
    m_poweredDown = false;
    m_line.clear();
}

void CGpsReceiver::Receive(const BYTE* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // Carriage returns are dropped wherever they appear; only '\n' ends a line.
        if (c == '\r')
            continue;
        std::string line;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (c != '\n') {
                // Only the start of an overlong line is kept: it is rejected
                // whole at its end.
                if (m_line.size() <= kMaxSentence)
                    m_line += c;
                continue;
            }
            line.swap(m_line);
        }
        // TakeLine takes the lock itself, so it is called after release; empty lines are ignored.
        if (!line.empty())
            TakeLine(line);
    }
}

void CGpsReceiver::TakeLine(const std::string& line)
{
    std::string body;
    std::string answer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!ParseSentence(line, &body)) {
            m_rejected.Add(line);
            return;
        }
        // Valid sentences are recorded even while powered down, though no longer answered.
        m_sentences.Add(body);
        if (m_poweredDown)
            return;
        // Any other valid body is recorded but gets no answer.
        if (body == "PSTMDRINIT") {
            ++m_drInits;
            answer = MakeSentence("PSTMDRINITOK");
        } else if (body == "PSTMPWDN") {
            m_poweredDown = true;
            answer = MakeSentence("PSTMPWDNOK");
        }
    }
    if (!answer.empty())
        Transmit(reinterpret_cast<const BYTE*>(answer.data()), answer.size());
}

std::vector<std::string> CGpsReceiver::Sentences() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sentences.Items();
}

std::vector<std::string> CGpsReceiver::Rejected() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rejected.Items();
}

int CGpsReceiver::DrInits() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_drInits;
}

bool CGpsReceiver::PoweredDown() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_poweredDown;
}

} // namespace sim
