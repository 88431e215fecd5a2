/*
 * Matches typed search text against the names of phonebook nodes, where a lone Hangul
 * compatibility consonant also matches any syllable that begins with it. BtSearchPhonebook loops
 * over match positions outermost, then over contacts, then, for numbers, over each contact's
 * children, so results are grouped by where the match starts. Each position is tested by
 * BtSearchMatchesAt, which compares character by character through BtSearchCharMatches.
 */
#include "Source/screens/bluetooth/BtPhonebookSearch.h"

#include "Source/devices/DataNode.h"

#include <array>

namespace {

// Hangul syllables: 19 initials x 21 vowels x 28 finals from U+AC00.
constexpr char16_t kSyllableFirst = 0xAC00;
constexpr char16_t kSyllableLast = 0xD7A3;
// Each initial owns 21 * 28 = 588 consecutive syllables, so dividing a syllable's offset from
// U+AC00 by this gives its initial's index.
constexpr int kSyllablesPerInitial = 21 * 28;
// The compatibility consonants from U+3131 to U+314E and the initial each
// stands for (-1: a cluster that only ends a syllable).
constexpr char16_t kConsonantFirst = 0x3131;
constexpr std::array<signed char, 30> kInitialOf = {
    0, 1, -1, 2, -1, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, -1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
};

int InitialOfConsonant(char16_t c)
{
    // Characters outside the table's 30 entries are no compatibility consonants and match only an
    // equal character.
    if (c < kConsonantFirst || c >= kConsonantFirst + kInitialOf.size())
        return -1;
    return kInitialOf[c - kConsonantFirst];
}

std::u16string_view BtPhonebookSearchTextOf(const CDataNode* node)
{
    return std::u16string_view(node->GetName().Text());
}

} // namespace

bool BtSearchCharMatches(char16_t typed, char16_t written)
{
    if (typed == written)
        return true;
    const int initial = InitialOfConsonant(typed);
    // Example: a written syllable at 0xAC00 + 1200 gives 1200 / 588 = 2, so it matches a typed
    // consonant whose kInitialOf entry is 2; a -1 entry never matches a syllable.
    return initial >= 0 && written >= kSyllableFirst && written <= kSyllableLast
        && (written - kSyllableFirst) / kSyllablesPerInitial == initial;
}

bool BtSearchMatchesAt(std::u16string_view text, std::u16string_view query, std::size_t position)
{
    // Position is checked first so that text.size() - position cannot wrap, and comparing against
    // that remainder keeps position + query.size() from overflowing; a query longer than the rest
    // of the text fails.
    if (position > text.size() || query.size() > text.size() - position)
        return false;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (!BtSearchCharMatches(query[i], text[position + i]))
            return false;
    }
    return true;
}

void BtSearchPhonebook(const CDataNode* phonebook, std::u16string_view query, BtSearchKind kind,
                       std::vector<CDataNode*>* out)
{
    if (!out)
        return;
    out->clear();
    if (!phonebook || query.empty())
        return;
    // Positions form the outer loop, so every match at position 0 comes before any match at 1; a
    // text is pushed once for each position that matches.
    for (std::size_t position = 0; position < kBtSearchPositions; ++position) {
        for (CDataNode* contact = phonebook->FirstChild(); contact; contact = contact->Next()) {
            if (kind == BtSearchKind::Names) {
                if (BtSearchMatchesAt(BtPhonebookSearchTextOf(contact), query, position))
                    out->push_back(contact);
                continue;
            }
            for (CDataNode* number = contact->FirstChild(); number; number = number->Next()) {
                if (BtSearchMatchesAt(BtPhonebookSearchTextOf(number), query, position))
                    out->push_back(number);
            }
        }
    }
}
