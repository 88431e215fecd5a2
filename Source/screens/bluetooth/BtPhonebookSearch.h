// The phonebook search: which contacts' numbers or names hold the text the
// user typed, in the order the result list shows them.
//
// A typed character matches a written one when they are equal, or when the
// typed one is a lone Hangul consonant (compatibility jamo, the consonant
// keys of the Korean keyboard) and the written one is a syllable that
// begins with that consonant: "ㄱㅊ" finds "김철수", as does "김ㅊ". Latin
// letters match in their own case only (the keyboard has both cases).
//
// A match may start at any of the first kBtSearchPositions characters of a
// text. Results come ordered by the position of the match, all matches at
// the start first, and within a position in phonebook order; a text that
// holds the search text at two positions is listed twice. Each text is
// compared within its own length, whatever its node's data word says.
#pragma once

#include <string_view>
#include <vector>

class CDataNode;

inline constexpr int kBtSearchPositions = 10;

enum class BtSearchKind {
    Numbers, // the contacts' numbers: the results are number nodes
    Names,   // the contacts' names: the results are contact nodes
};

// TRUE when the typed character matches the written one (see above).
bool BtSearchCharMatches(char16_t typed, char16_t written);
// TRUE when the whole query matches the text from the position on.
bool BtSearchMatchesAt(std::u16string_view text, std::u16string_view query, std::size_t position);
// The matched nodes of the phonebook (the node whose children are the
// contacts) in result order into out (emptied first). An empty query or a
// missing phonebook finds nothing.
void BtSearchPhonebook(const CDataNode* phonebook, std::u16string_view query, BtSearchKind kind,
                       std::vector<CDataNode*>* out);
