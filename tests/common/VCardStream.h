// A generated phonebook download: contacts with Korean and Latin names and
// several numbers each, written as the module streams them (vCard 2.1
// lines, Korean names quoted-printable, their spaces encoded and kept),
// and the contacts the unit should keep. Header-only: the tests and the
// benchmark share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcardgen {

struct Card {
    std::u16string name; // as the unit keeps it
    std::string mobile, home, work;
};

inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Quoted(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += '=';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_state(seed ? seed : 1) {}

    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    // A number as a phone writes it, and its digits.
    std::string Number(std::string* digits)
    {
        *digits = "010";
        for (int i = 0; i < 8; ++i)
            *digits += static_cast<char>('0' + Next() % 10);
        return digits->substr(0, 3) + "-" + digits->substr(3, 4) + " " + digits->substr(7);
    }

    Card Make(int index)
    {
        Card card;
        if (index % 2 == 0) {
            for (int i = 0; i < 3; ++i)
                card.name += static_cast<char16_t>(0xAC00 + Next() % 11172);
        } else {
            static const char* const kFirst[] = {"anna", "Ben", "carla", "David", "eun", "Frank", "gil", "Hana"};
            static const char* const kLast[] = {"Kim", "lee", "Park", "choi", "Jung", "kang", "Cho", "yoon"};
            const std::string name = std::string(kFirst[Next() % 8]) + " " + kLast[Next() % 8];
            card.name.assign(name.begin(), name.end());
        }
        card.name += u' ';
        const std::string tag = std::to_string(Next() % 1000);
        card.name.append(tag.begin(), tag.end());
        return card;
    }

    // The card's lines; the numbers it carries are stored in the card.
    std::string Lines(Card* card)
    {
        std::string text = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        const std::string utf8 = Utf8(card->name);
        if (card->name[0] >= 0xAC00)
            text += "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + Quoted(utf8) + ";;;;\r\n"
                + "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + Quoted(utf8) + "\r\n";
        else
            text += "N;CHARSET=UTF-8:" + utf8 + "\r\nFN;CHARSET=UTF-8:" + utf8 + "\r\n";
        std::string digits;
        text += "TEL;CELL:" + Number(&digits) + "\r\n";
        card->mobile = digits;
        if (Next() % 2) {
            text += "TEL;HOME:" + Number(&digits) + "\r\n";
            card->home = digits;
        }
        if (Next() % 3 == 0) {
            text += "TEL;WORK;VOICE:" + Number(&digits) + "\r\n";
            card->work = digits;
        }
        return text + "END:VCARD\r\n";
    }

    // The whole stream of count cards, ended by the end frame.
    std::string Stream(int count, std::vector<Card>* cards)
    {
        std::string stream;
        for (int i = 0; i < count; ++i) {
            Card card = Make(i);
            stream += Lines(&card);
            cards->push_back(card);
        }
        return stream + "\xCD\x02\xBC\x01\r\n";
    }

private:
    std::uint32_t m_state;
};

} // namespace vcardgen
