// The phone's kept files in the board's state folder (BluetoothPhone.h):
//
//   phone.vcf       its phone book as it was given: whole vCards
//                   ("BEGIN:VCARD" ... "END:VCARD", blank lines between),
//                   in whatever character set the cards name
//   phone.tracks    its player's titles (or WAV files), one a line
//   phone.pairings  the phone in reach on its first line (empty when none
//                   is), then the registered phones (at most
//                   CBluetoothPhone::kMaxPairings)
//
// Each line of titles or phones ends with a line end; a title or a name is
// one line of UTF-8 text. No contacts or no titles: no file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr const char* kPhoneContactsFile = "phone.vcf";
inline constexpr const char* kPhoneTracksFile = "phone.tracks";
inline constexpr const char* kPhonePairingsFile = "phone.pairings";

// The text's lines that are not empty, a '\r' before the line end dropped.
std::vector<std::string> PhoneFileLines(std::string_view text);
// The text that reads back as the lines.
std::string PhoneFileText(const std::vector<std::string>& lines);

// Null when the text is what the phone keeps in the file, else what is
// wrong with it: a cut (a last line without its end, a card without its
// "END:VCARD"), a line outside a card, a title or a name that is not one
// line of UTF-8 text, more phones than the module keeps or one twice.
const char* PhoneContactsFault(std::string_view text);
const char* PhoneTracksFault(std::string_view text);
const char* PhonePairingsFault(std::string_view text);

} // namespace sim
