#pragma once

// What the server does to a table's row at a write, decided once per record
// from its table's description and the server's forms of its columns, so
// that an add or a modify asks nothing of each column again:
// - the columns an add leaves to the server whatever it writes (a generated
//   column, an AUTO_INCREMENT that is no automatic identifier, every column
//   of a table with a trigger before its inserts), and those whose default
//   of its own the server applies where the add leaves them NULL;
// - the columns a modify leaves to the server whatever it writes (generated
//   ones, ON UPDATE ones, every column of a table with a trigger before its
//   updates), and those into which NULL written stores a value of the
//   server's own (a column that takes no NULL), so that a modify looks at
//   those only;
// - whether a column that names the row keeps the server's text of it, which
//   after an add only the row the server stored can give;
// - whether the server sets columns of the row the record does not hold
//   (the period columns of a table that keeps its rows' versions);
// - the RETURNING clause of an add on a server that returns the row it
//   stored, and where each naming value and its exact form come back in it.
// The columns are the record's, named without references: the plan goes
// with the record's forms, which go with its columns.
#include <cstdint>
#include <string>
#include <vector>

class CNAColumn;

struct CNAWritePlan
{
    // A naming column's value in RETURNING's row: at its place in the table,
    // its exact form at nCompanion (-1 without one).
    struct stCAPTURE
    {
        CNAColumn* pclColumn;
        int32_t nPhysical;
        int32_t nCompanion;
        uint8_t eForm;
    };

    std::vector<CNAColumn*> filledAtAdd;
    std::vector<CNAColumn*> defaults;
    std::vector<CNAColumn*> filledAtModify;
    std::vector<CNAColumn*> nullStoredOtherwise;
    // What RETURNING gives back into the record: the columns of filledAtAdd
    // and defaults, and an automatic identifier.
    std::vector<CNAColumn*> returned;
    bool bNamedByServerText = false;
    // The table keeps each row's versions: the server sets its rows' period
    // columns, which the record does not hold, at every add and modify, so
    // that a row written is named only where a unique key or the record's
    // columns read back name it alone.
    bool bRowVersioned = false;
    // " RETURNING ...": each column of the table at its place (NULL where
    // nothing is needed of it), then the naming columns' exact forms.
    std::wstring sReturning;
    std::vector<stCAPTURE> captures;
};
