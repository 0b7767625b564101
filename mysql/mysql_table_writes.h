#pragma once

// What the server's catalog says of the values a server stores in a
// table's rows whatever a write gives them: the triggers that run before
// its inserts and before its updates (and whether the catalog shows this
// account the table's triggers at all: MySQL lists them only to a holder of
// the TRIGGER privilege on the table), whether the table is a view, and its
// definition, whether it keeps its rows' versions; asked for the table under a view, also which of its columns
// the server numbers (AUTO_INCREMENT), sets at each update (ON UPDATE) or
// computes (generated), which a view's own column list does not say.
//
// One question per table and connection, all of it in one query (a UNION
// of the catalog's tables); the connection keeps the answers until it is
// closed (mysql_connection_table_writes.cpp). A catalog that cannot be read
// gives no answer, and is asked again at the next description.
#include <string>
#include <vector>

struct stMySQLTableWrites
{
    // The catalog shows the table (its columns were asked and listed).
    bool bVisible = false;
    bool bBeforeInsert = false;
    bool bBeforeUpdate = false;
    // The catalog shows this account the table's triggers: a table it
    // lists none of has none.
    bool bTriggersShown = false;
    bool bView = false;
    // The table keeps each row's versions (system-versioned): the server
    // sets the row's period columns at every write.
    bool bRowVersioned = false;
    // The server's form of the view's definition (empty without the SHOW
    // VIEW privilege).
    std::wstring sViewDefinition;
    struct stCOLUMN
    {
        std::wstring sName;
        bool bNumbered = false;
        bool bSetAtUpdate = false;
        bool bComputed = false;
    };
    // Asked for the table under a view only.
    std::vector<stCOLUMN> columns;
};
