#pragma once

// A host's text compared with a text column whose character set may lack
// some of its characters (cp1251 lacks 'ä', a CJK set most letters): the
// server refuses to compare such a text with the column ("Illegal mix of
// collations", error 1267), where a write stores it with '?' for each
// character the set lacks. A search's value and a filter's bounds are taken
// so: the server converts the text to the column's set and the condition
// compares with what it made, as the rows held in memory are compared (the
// server weighs the text in the column's set).
#include "common/text/any.h"

class CNAColumn;
class CNAConnectionDescription;

// The value as the column's character set holds it, into *pclOut, asked of
// the server where the set may lack one of the text's characters. False
// leaves the value as it is: not a wide text, a set that holds every
// character (the Unicode ones, binary) or every character of it (ASCII in
// any set), a column of no known set, or no answer.
bool NA_bTextAsColumnSetHoldsIt(CNAConnectionDescription* pclConnection, const CNAColumn* pclColumn,
                                const CAny* pclValue, CAny* pclOut);
