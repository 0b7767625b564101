#pragma once

// What the driver has asked the server of collations on one connection, so
// that each question is asked once per connection: the collation of each
// column of a table (one question for all the columns of the table, when a
// result's text column of that table is first indexed), the name of a
// collation by its number (for a column the result names no table of), and
// how a collation the driver holds no table of weighs (server_collation.h).
// A refused question is kept as refused: the column then keeps its
// character set's collation, and is not asked about again.
//
// The connection owns it (CNAConnectionDescription::clGetCollationCatalog)
// and it lives as long as the connection object. A table altered on the
// server while the connection is open keeps the collations first asked,
// until a table object of it takes a new description (the driver's table
// registry forgets the table here then). Under the driver-wide lock, as
// the connection.
#include <map>
#include <memory>
#include <string>

#include "native/driver/na_forward.h"

class CNACollation;
class CNAColumnMembers;
class CNAServerCollation;
struct stWeighedRows;

// The collation a text column compares in: the driver's own table, or the
// server's weights (with, in a table cache, the rows weighed so far).
struct stColumnCollation
{
    const CNACollation* pclBuiltIn = nullptr;
    std::shared_ptr<CNAServerCollation> pServer;
    std::shared_ptr<stWeighedRows> pWeighed;
    // An ENUM's or a SET's members: its values compare by their number,
    // never by the text (the collation then weighs nothing).
    std::shared_ptr<const CNAColumnMembers> pMembers;
};

class CNACollationCatalog
{
public:
    // The collation name of a column of a table on the server; empty when
    // the server does not say (no right to read its schema, a derived
    // table, a name the question cannot carry).
    std::wstring sColumnCollation(CNAConnectionDescription* pclConnection, const std::wstring& sDB,
                                  const std::wstring& sTable, const std::wstring& sColumn);
    // The column's type as the server writes it ("enum('x','y')"), asked
    // with its collation; empty when the server does not say.
    std::wstring sColumnType(CNAConnectionDescription* pclConnection, const std::wstring& sDB,
                             const std::wstring& sTable, const std::wstring& sColumn);
    // The name of the collation of that number; empty when the server does
    // not say.
    std::wstring sCollationOfId(CNAConnectionDescription* pclConnection, unsigned nId);
    // The collation a column of that name compares in: the driver's own
    // table when it has one, else the server's weights, else (a server that
    // cannot weigh it) its character set's default table (collation.h).
    // Null binary data ("binary", an empty name) gives neither. By the
    // server: its weights even where the driver has a table (a text whose
    // 8-bit item holds less than the server sent weighs as the server's text
    // of its rows, which only the server's weights take).
    stColumnCollation Collation(CNAConnectionDescription* pclConnection, const std::wstring& sName,
                                bool bByServer = false);
    // The columns of a table forgotten, in any database: the name as the
    // host writes it (`d.t`, db.t, t).
    void ForgetTable(const wchar_t* pszName);

private:
    struct stColumn
    {
        std::wstring sCollation;
        std::wstring sType;
    };
    // The column of the table, its table asked once; null when unknown.
    const stColumn* _pColumn(CNAConnectionDescription* pclConnection, const std::wstring& sDB,
                             const std::wstring& sTable, const std::wstring& sColumn);

    std::map<std::wstring, std::map<std::wstring, stColumn>> m_tables;
    std::map<unsigned, std::wstring> m_ids;
    std::map<std::wstring, std::shared_ptr<CNAServerCollation>> m_server;
};
