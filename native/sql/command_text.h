#pragma once

// Bounded readers of SQL text that the command's rewritings share: every
// position is checked against the text's length before it is read.
#include <cstdint>

class CTStringConcatAW;

// Whether nWord characters at nAt equal the word, letters compared by their
// ASCII upper case; false when they do not all lie inside the text.
bool NA_bMatchWord(const wchar_t* pszText, long nText, long nAt, const wchar_t* pszWord, long nWord);
// The first position at or after nAt that is not an SQL blank (nText at
// most).
long NA_nSkipBlanks(const wchar_t* pszText, long nText, long nAt);
// The decimal digits at *pnAt as a number, *pnAt moved behind them; false,
// nothing changed, when no digit stands there or the number passes 64 bits.
bool NA_bReadNumber(const wchar_t* pszText, long nText, long* pnAt, int64_t* pllValue);
// The end of one element of a list that runs from nFrom: the first comma
// of code outside parentheses before nTo (else nTo), read as the server
// reads the text under the sql_mode given (sql_lexis.h), the blanks before
// it left out.
unsigned long NA_nElementEnd(const wchar_t* pszText, unsigned long nFrom, unsigned long nTo, unsigned nSqlMode);
// The 8-bit text of a builder whose master it is, where its code page keeps
// ASCII as it is (UTF-8, one byte a character) and every byte is ASCII: the
// wide text would hold the same characters one for one. Null otherwise.
const char* NA_pszAsciiMaster(const CTStringConcatAW& clText, long* pnLength);
